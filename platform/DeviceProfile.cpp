/*
 * Maps three fixed, case-sensitive names to built-in device profiles; another name gives nullopt.
 */
#include "platform/DeviceProfile.h"

namespace platform {

std::optional<DeviceProfile> DeviceProfile::byName(const std::string& name)
{
    // The values are matched by position, so they must follow the field order of DeviceProfile.
    if (name == "phone")
        return DeviceProfile { "phone", "iPhone OS", "iPhone", "iPhone5,2", "9.3", "5f1a9c0e2b7d4c6e8a3f1b2c4d6e8f0a1b3c5d7e",
            0, 0, 640, 1136, 40, 640, "a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90" };
    if (name == "tablet")
        return DeviceProfile { "tablet", "iPhone OS", "iPad", "iPad3,4", "9.3", "7c2e4a6b8d0f1e3c5a7b9d1f3e5c7a9b0d2f4e6a",
            0, 0, 1536, 2048, 40, 1536, "b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f90a1" };
    if (name == "android")
        return DeviceProfile { "android", "Android", "Nexus 5", "armeabi-v7a", "6.0.1",
            "9e4c6a8b0d2f1e3c5a7b9d1f3e5c7a9b0d2f4e6c", 445.1, 443.3, 1080, 1920, 75, 1080,
            "APA91bF3xR7Ku2nQp9Lw4sT6vY8zA1cE3gI5kM7oQ9sU1wY3aC5eG7iK9mO1qS3uW5yA7cE9gI1kM3oQ5sU7wY9" };
    return std::nullopt;
}

// A separate list from the branches of byName: a profile added there must be added here too, or it
// will not be listed.
std::vector<std::string> DeviceProfile::names() { return { "phone", "tablet", "android" }; }

}
