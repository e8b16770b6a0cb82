#pragma once
// The five-page help tour, one scene per page ("scripts.Help" .. "scripts.Help5"), each a Help of its page:
// a title bar, a grey background and the page's picture. The tour hands on the parameters it was entered
// with, unread, wherever it goes.

#include "app/scripts/shell/Screen.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
}

namespace app {

inline constexpr const char* HELP_SCENE = "scripts.Help";
inline constexpr const char* HELP2_SCENE = "scripts.Help2";
inline constexpr const char* HELP3_SCENE = "scripts.Help3";
inline constexpr const char* HELP4_SCENE = "scripts.Help4";
inline constexpr const char* HELP5_SCENE = "scripts.Help5";
inline constexpr int HELP_PAGES = 5;

// The size of a help picture, drawn 362 by 640, in a content area below a title bar.
platform::Size helpPictureSize(double contentWidth, double contentHeight, double toolbarHeight);
std::string helpSceneName(int page);
std::string helpPicture(int page);

class Help final : public Screen {
public:
    Help(AppContext& context, int page);

    void enter(platform::SceneEvent& event) override;

    void drawScreen(const std::shared_ptr<platform::Group>& view);
    void onBack();
    void onNext();
    void cleanup();

private:
    void leaveTo(const std::string& scene);
    std::string endOfTour() const;

    int m_page;
    nlohmann::json m_values;
};

}
