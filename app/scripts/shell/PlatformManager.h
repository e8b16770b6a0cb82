#pragma once
// What differs between platforms: quitting, the Android back key, the "EULA" button and the platform id.

#include "app/scripts/shell/Measurements.h"

#include <functional>
#include <memory>

namespace platform {
class Group;
class Runtime;
}

namespace app {

class PlatformManager {
public:
    virtual ~PlatformManager() = default;

    virtual void exitApp() = 0;
    virtual void addBack(std::function<void()> fn) = 0;
    virtual void removeBack() = 0;
    // Draws the "EULA" button where a platform has one; moves `pos` down past it and gives its height.
    virtual double addEulaButton(Point& pos, double width, double height, const std::shared_ptr<platform::Group>& group) = 0;
    virtual TextBoxBox getTextBoxMeasurements(const ButtonBox& button) const = 0;
    virtual double getRowHeight() const = 0;
    virtual int getPlatformID() const = 0;
};

// Chosen once at start-up: "Android" first, then a model containing "iPad", then the default.
std::unique_ptr<PlatformManager> choosePlatformManager(platform::Runtime& runtime, const std::string& eulaUrl);

}
