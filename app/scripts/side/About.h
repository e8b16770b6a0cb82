#pragma once
// The about screen: who makes the app, its version, thanks, the artwork credits and the website.

#include "BuildSettings.h"
#include "app/scripts/shell/Screen.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
}

namespace app {

inline constexpr const char* ABOUT_SCENE = "scripts.About";

// The parts of the text block that are settings of the build; only the version comes from `state`.
struct AboutTexts {
    std::string m_makerName { buildsettings::MAKER_NAME };
    std::string m_productName { buildsettings::PRODUCT_NAME };
    std::string m_copyright { buildsettings::COPYRIGHT };
    std::string m_supportEmail { buildsettings::SUPPORT_EMAIL };
    std::vector<std::string> m_credits { buildsettings::CREDIT_CHIPS, buildsettings::CREDIT_ICONS,
        buildsettings::CREDIT_BUTTONS };
};

// The whole block, its parts on their own lines; the website comes last.
std::string aboutText(const AboutTexts& texts, int version, const std::string& websiteUrl);

class About final : public Screen {
public:
    explicit About(AppContext& context, AboutTexts texts = {});

    void enter(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void goToWebsite();
    void onBack();
    void cleanUp();

private:
    AboutTexts m_texts;
};

}
