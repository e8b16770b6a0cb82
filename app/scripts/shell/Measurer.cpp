/*
 * Finds a screen density, from the device's own figures on Android and otherwise from model and
 * pixel width, and turns inches into pixels with it.
 */
#include "app/scripts/shell/Measurer.h"

#include "platform/DeviceProfile.h"

namespace app {

namespace {

double iPadDensity(const platform::DeviceProfile& device)
{
    const std::string& id = device.architecture;
    // Tested before the width, which alone would give these models 132 or 264.
    if (id == "iPad2,5" || id == "iPad2,6" || id == "iPad2,7")
        return 163;
    if (device.pixelWidth >= 1536)
        return 264;
    return 132;
}

double phoneDensity(const platform::DeviceProfile& device)
{
    // Widest limit first: 750 pixels fails 1080, passes 640 and gives 326, so half an inch is 163
    // pixels.
    if (device.pixelWidth >= 1080)
        return 401;
    if (device.pixelWidth >= 640)
        return 326;
    return 163;
}

}

void Measurer::calculateDPI(const platform::DeviceProfile& device)
{
    if (device.platformName == "Android") {
        m_xdpi = device.androidXdpi;
        m_ydpi = device.androidYdpi;
        return;
    }
    double dpi = device.model.find("iPad") != std::string::npos ? iPadDensity(device) : phoneDensity(device);
    m_xdpi = dpi;
    m_ydpi = dpi;
}

Size Measurer::getPixels(double inches) const
{
    return { m_xdpi.value_or(0) * inches, m_ydpi.value_or(0) * inches };
}

}
