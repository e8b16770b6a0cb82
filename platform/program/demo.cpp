// A small program on the platform alone: one scene with a title and a button that raises an alert. It
// shows the window, the offscreen run and the script command without the app.
#include "platform/Launcher.h"

#include <memory>

namespace {

class DemoScene : public platform::Scene {
public:
    explicit DemoScene(platform::Runtime& runtime)
        : m_runtime(runtime)
    {
    }

    void create(platform::SceneEvent& event) override
    {
        // Sizes and positions are fractions of the content size, so the layout scales with it. At
        // a width of 320 the button is 160 by 32 and its label's font size is 16.
        auto& display = m_runtime.display();
        platform::Size size = m_runtime.contentSize();
        auto background = display.newRect(event.view, size.width, size.height);
        background->setReferencePoint(platform::ReferencePoint::TopLeft);
        background->setFillColour({ 20, 90, 50, 255 });
        auto title = display.newText(event.view,
            { "Tarrowind", platform::APP_FONT, 0.08 * size.width, 0, platform::TextAlign::Center, platform::WHITE });
        title->setPosition(size.width / 2, 0.2 * size.height);
        auto button = display.newRoundedRect(event.view, 0.5 * size.width, 0.1 * size.width, 12);
        button->setPosition(size.width / 2, 0.5 * size.height);
        button->setFillColour({ 240, 200, 60, 255 });
        button->setName("demoButton");
        // The handler keeps a bare pointer to the scene, so the scene has to be alive whenever the
        // button can be tapped.
        button->onTap = [this](const platform::TapEvent&) {
            m_runtime.showAlert("Hello", "The platform layer runs.", { "OK" });
            return true;
        };
        auto label = display.newText(event.view,
            { "Tap me", platform::APP_FONT, 0.05 * size.width, 0, platform::TextAlign::Center, platform::BLACK });
        // The label is an object of its own; reading the button's position keeps the two together
        // if the button is moved above.
        label->setPosition(button->x(), button->y());
    }

private:
    // Held by reference, so the runtime must outlive the scene.
    platform::Runtime& m_runtime;
};

}

int main(int argc, char** argv)
{
    platform::LaunchHooks hooks;
    hooks.startUp = [](platform::Runtime& runtime, const platform::LaunchOptions&) {
        // Registration comes first because the jump below finds the scene by this name. The
        // factory builds a new scene on each call.
        runtime.scenes().registerScene("demo.Hello", [&runtime] { return std::make_shared<DemoScene>(runtime); });
        runtime.gotoScene("demo.Hello", { platform::SceneEffect::None, 0, nullptr });
    };
    return platform::launch(argc, argv, hooks);
}
