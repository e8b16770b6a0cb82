/*
 * Builds the platform object that matches the device profile and hands its ownership to the
 * caller. A model matches wherever "iPad" stands in it; `eulaUrl` reaches only the Android object.
 */
#include "app/scripts/shell/PlatformManager.h"

#include "app/scripts/shell/AndroidManager.h"
#include "app/scripts/shell/iPadManager.h"

namespace app {

std::unique_ptr<PlatformManager> choosePlatformManager(platform::Runtime& runtime, const std::string& eulaUrl)
{
    const platform::DeviceProfile& device = runtime.device();
    if (device.platformName == "Android")
        return std::make_unique<AndroidManager>(runtime, eulaUrl);
    if (device.model.find("iPad") != std::string::npos)
        return std::make_unique<iPadManager>(runtime);
    return std::make_unique<DefaultManager>(runtime);
}

}
