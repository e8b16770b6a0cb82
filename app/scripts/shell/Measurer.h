#pragma once
// The screen's density in dots per inch, estimated from the device information, and inches in pixels.

#include "app/scripts/shell/Measurements.h"

#include <optional>

namespace platform {
struct DeviceProfile;
}

namespace app {

class Measurer {
public:
    Measurer() = default;

    void calculateDPI(const platform::DeviceProfile& device);
    // Not rounded; both components are 0 until calculateDPI ran.
    Size getPixels(double inches) const;

    std::optional<double> xdpi() const { return m_xdpi; }
    std::optional<double> ydpi() const { return m_ydpi; }

private:
    std::optional<double> m_xdpi;
    std::optional<double> m_ydpi;
};

}
