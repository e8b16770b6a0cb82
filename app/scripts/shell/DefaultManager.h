/*
 * Fills the PlatformManager interface with empty bodies where this platform has no such feature,
 * so shared code can call it without a check.
 */
#pragma once
// iPhones and the desktop: no back key, no "EULA" button, platform id 2.

#include "app/scripts/shell/PlatformManager.h"

namespace app {

class DefaultManager final : public PlatformManager {
public:
    explicit DefaultManager(platform::Runtime& runtime);

    void exitApp() override;
    // The handler is dropped, so removeBack() has nothing to undo.
    void addBack(std::function<void()>) override { }
    void removeBack() override { }
    // The point stays unchanged.
    double addEulaButton(Point&, double, double, const std::shared_ptr<platform::Group>&) override { return 0; }
    TextBoxBox getTextBoxMeasurements(const ButtonBox& button) const override;
    double getRowHeight() const override;
    int getPlatformID() const override { return 2; }

private:
    // Not owned: the runtime must outlive this manager.
    platform::Runtime& m_runtime;
};

}
