/*
 * Forwards the platform calls to a DefaultManager held by value, and answers only getPlatformID
 * itself, with 2.
 */
#pragma once
// iPads: everything as the default manager, which it hands every call to.

#include "app/scripts/shell/DefaultManager.h"

namespace app {

class iPadManager final : public PlatformManager {
public:
    explicit iPadManager(platform::Runtime& runtime);

    void exitApp() override { m_defaultManager.exitApp(); }
    // Adding and removing must both reach the same wrapped manager, or removeBack would not act
    // where addBack did.
    void addBack(std::function<void()> fn) override { m_defaultManager.addBack(std::move(fn)); }
    void removeBack() override { m_defaultManager.removeBack(); }
    // The position is passed on by reference, so a change the default manager makes to it reaches
    // the caller.
    double addEulaButton(Point& pos, double width, double height, const std::shared_ptr<platform::Group>& group) override
    {
        return m_defaultManager.addEulaButton(pos, width, height, group);
    }
    TextBoxBox getTextBoxMeasurements(const ButtonBox& button) const override
    {
        return m_defaultManager.getTextBoxMeasurements(button);
    }
    double getRowHeight() const override { return m_defaultManager.getRowHeight(); }
    int getPlatformID() const override { return 2; }

private:
    DefaultManager m_defaultManager;
};

}
