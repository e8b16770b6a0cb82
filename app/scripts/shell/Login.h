#pragma once
// A minimal login scene until the real one is built: it shows who the app is and any message it was sent
// in with, and keeps a ListHelper for its measurements and spinner.

#include "app/scripts/shell/Screen.h"

#include <memory>
#include <vector>

namespace platform {
class DisplayObject;
}

namespace app {

class Login final : public Screen {
public:
    explicit Login(AppContext& context);

    void enter(platform::SceneEvent& event) override;
    void exit(platform::SceneEvent& event) override;

    void drawLogin(const std::shared_ptr<platform::Group>& view, const std::string& message);
    void calculateMeasurements();
    void cleanup();

private:
    std::vector<std::shared_ptr<platform::DisplayObject>> m_displayObjects;
};

}
