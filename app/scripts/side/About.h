#pragma once
// The about screen: who makes the app, its version, thanks, the artwork credits and the website.

#include "app/scripts/shell/Screen.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
}

namespace app {

inline constexpr const char* ABOUT_SCENE = "scripts.About";

// The parts of the text block that are the maker's to word; only the version comes from `state`.
struct AboutTexts {
    std::string m_makerName { "Halvermoss" };
    std::string m_productName { "Tarrowind" };
    std::string m_copyright { "Copyright (c) Halvermoss.  All rights reserved." };
    std::string m_supportEmail { "support@tarrowind.example" };
    std::vector<std::string> m_credits {
        "Poker chip artwork by the Tarrowind picture studio (https://tarrowind.example/art), used under the "
        "Creative Commons Attribution 3.0 licence.",
        "Icons from the Tarrowind icon pack by the Tarrowind picture studio (https://tarrowind.example/icons).",
        "Button artwork by the Tarrowind picture studio (https://tarrowind.example/buttons).",
    };
};

// The whole block, its parts on their own lines; the website comes last.
std::string aboutText(const AboutTexts& texts, int version, const std::string& websiteUrl);

class About final : public Screen {
public:
    explicit About(AppContext& context, AboutTexts texts = {});

    void enter(platform::SceneEvent& event) override;
    void destroy(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void goToWebsite();
    void onBack();
    void cleanUp();

private:
    AboutTexts m_texts;
    std::vector<std::shared_ptr<platform::DisplayObject>> m_displayObjects;
};

}
