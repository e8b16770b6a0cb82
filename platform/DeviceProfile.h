#pragma once
// What the system tells the app about the device it runs on.

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DeviceProfile {
    std::string name {}; // "phone", "tablet", "android"
    std::string platformName {}; // "iPhone OS", "Android"
    std::string model {}; // "iPhone", "iPad", "Nexus 5"
    std::string architecture {}; // hardware identifier text, e.g. "iPhone5,2", "iPad3,4"
    std::string osVersion {};
    std::string hardwareId {}; // the device identifier, 40 hex digits
    double androidXdpi { 0 }; // reported display density; 0 off Android
    double androidYdpi { 0 };
    int contentWidth { 0 }; // content units are device pixels
    int contentHeight { 0 };
    int statusBarHeight { 0 };
    int pixelWidth { 0 };
    std::string pushToken {}; // what the push stand-in registers with

    static std::optional<DeviceProfile> byName(const std::string& name);
    static std::vector<std::string> names();
};

}
