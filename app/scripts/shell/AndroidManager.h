#pragma once
// Android: the hardware back key runs the last Back action handed over, the "EULA" button, platform id 1.

#include "app/scripts/shell/DefaultManager.h"
#include "platform/Runtime.h"

#include <string>

namespace app {

class AndroidManager final : public PlatformManager {
public:
    // Installs the back-key listener at once, for the whole run or until removeBack.
    AndroidManager(platform::Runtime& runtime, std::string eulaUrl);

    void exitApp() override;
    void addBack(std::function<void()> fn) override;
    void removeBack() override;
    double addEulaButton(Point& pos, double width, double height, const std::shared_ptr<platform::Group>& group) override;
    TextBoxBox getTextBoxMeasurements(const ButtonBox& button) const override
    {
        return m_defaultManager.getTextBoxMeasurements(button);
    }
    double getRowHeight() const override { return m_defaultManager.getRowHeight(); }
    int getPlatformID() const override { return 1; }

private:
    bool handleKey(const platform::KeyEvent& event);

    platform::Runtime& m_runtime;
    std::string m_eulaUrl;
    DefaultManager m_defaultManager;
    std::function<void()> m_backFunction;
    platform::ListenerHandle m_backEvent;
};

}
