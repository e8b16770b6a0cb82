/*
 * Checks how a device profile becomes a dpi value, and how that dpi and the content size become
 * the shell's layout measurements. The dpi tests drive a bare Measurer: calculateDPI must run
 * first, since the dpi is unset until then, and getPixels multiplies inches by it. The last test
 * goes through ListHelper on the harness's phone, so it covers the path from profile to finished
 * layout and the clearing by cleanup.
 */
#include "ShellHarness.h"

#include "app/scripts/shell/ListHelper.h"
#include "app/scripts/shell/Measurer.h"
#include "platform/DeviceProfile.h"

#include <gtest/gtest.h>

namespace {

platform::DeviceProfile profile(const char* platformName, const char* model, const char* architecture, int pixelWidth)
{
    platform::DeviceProfile device;
    device.platformName = platformName;
    device.model = model;
    device.architecture = architecture;
    device.pixelWidth = pixelWidth;
    return device;
}

TEST(Measure, DensityTable)
{
    struct Case {
        platform::DeviceProfile device;
        double dpi;
    };
    // Android stays out of the table because its two axes differ. The model holds "iPad" on
    // purpose: the device's own dpi figures must win over the model name.
    platform::DeviceProfile android = profile("Android", "iPad lookalike", "", 1080);
    android.androidXdpi = 445.1;
    android.androidYdpi = 443.3;
    // The rows sit on the edges of the rules. iPad2,5 to iPad2,7 give 163 at either width, while
    // the other iPads change from 132 to 264 between 1535 and 1536 pixels. Phones give 163 below
    // 640, 326 from 640 and 401 from 1080.
    const Case cases[] = {
        { profile("iPhone OS", "iPad", "iPad2,5", 768), 163 },
        { profile("iPhone OS", "iPad", "iPad2,6", 768), 163 },
        { profile("iPhone OS", "iPad", "iPad2,7", 1536), 163 },
        { profile("iPhone OS", "iPad", "iPad3,4", 1536), 264 },
        { profile("iPhone OS", "iPad", "iPad3,4", 1535), 132 },
        { profile("iPhone OS", "iPad mini", "iPad2,8", 768), 132 },
        { profile("iPhone OS", "iPhone", "iPhone5,2", 1080), 401 },
        { profile("iPhone OS", "iPhone", "iPhone5,2", 1079), 326 },
        { profile("iPhone OS", "iPhone", "iPhone5,2", 640), 326 },
        { profile("iPhone OS", "iPhone", "iPhone5,2", 639), 163 },
        { profile("Win", "ipad", "iPad2,6", 639), 163 },
        { profile("Mac OS X", "iPhone", "x86_64", 2000), 401 },
    };
    for (const Case& c : cases) {
        app::Measurer measurer;
        EXPECT_FALSE(measurer.xdpi().has_value());
        measurer.calculateDPI(c.device);
        EXPECT_EQ(measurer.xdpi(), c.dpi) << c.device.model << " " << c.device.architecture << " " << c.device.pixelWidth;
        EXPECT_EQ(measurer.ydpi(), c.dpi);
    }
    app::Measurer onAndroid;
    onAndroid.calculateDPI(android);
    EXPECT_EQ(onAndroid.xdpi(), 445.1);
    EXPECT_EQ(onAndroid.ydpi(), 443.3);
    // Each axis uses its own dpi: 2 x 445.1 = 890.2 across and 2 x 443.3 = 886.6 down.
    EXPECT_DOUBLE_EQ(onAndroid.getPixels(2).width, 890.2);
    EXPECT_DOUBLE_EQ(onAndroid.getPixels(2).height, 886.6);
}

TEST(Measure, PixelsAreNotRounded)
{
    app::Measurer measurer;
    measurer.calculateDPI(profile("iPhone OS", "iPhone", "", 640));
    // 0.4 x 326 = 130.4, and the fraction must survive because the layout values below are built
    // from such products.
    EXPECT_DOUBLE_EQ(measurer.getPixels(0.4).height, 130.4);
    EXPECT_DOUBLE_EQ(measurer.getPixels(0.4).width, 130.4);
}

// The phone profile: 640 x 1136 content pixels, a 40-pixel status bar and 326 dpi.
TEST(Measure, PhoneMeasurements)
{
    shelltest::ShellHarness h;
    app::ListHelper helper(h.context());
    EXPECT_TRUE(helper.getMeasurements().isEmpty());
    helper.calculateMeasurements();
    const app::Measurements& m = helper.getMeasurements();
    EXPECT_FALSE(m.isEmpty());
    // Some values follow the dpi and others the screen: 130.4 is 0.4 x 326, while the button's x
    // of 544 is 0.85 x 640 and the font size of 24.992 is 0.022 x 1136.
    EXPECT_DOUBLE_EQ(m.toolbarHeight, 130.4);
    EXPECT_DOUBLE_EQ(m.rowHeight, 228.2);
    EXPECT_DOUBLE_EQ(m.button.width, 78.24);
    EXPECT_DOUBLE_EQ(m.button.height, 78.24);
    EXPECT_DOUBLE_EQ(m.button.x, 544);
    EXPECT_DOUBLE_EQ(m.button.y, 65.2);
    EXPECT_DOUBLE_EQ(m.fontSize, 24.992);
    EXPECT_DOUBLE_EQ(m.m_leftPadding, 12.8);
    EXPECT_DOUBLE_EQ(m.textField, 224);
    EXPECT_DOUBLE_EQ(m.arrow.width, 19.2);
    EXPECT_DOUBLE_EQ(m.arrow.height, 27.648);
    EXPECT_DOUBLE_EQ(m.menuWidth, 312.96);
    EXPECT_EQ(m.fontName, "Copperplate Gothic Bold");
    EXPECT_DOUBLE_EQ(m.verticalPadding, 40.75);
    EXPECT_DOUBLE_EQ(m.topLeft.x, 12.8);
    // The content starts below both bars: 40 for the status bar plus 130.4 for the toolbar.
    EXPECT_DOUBLE_EQ(m.topLeft.y, 170.4);
    EXPECT_DOUBLE_EQ(m.radioSize, 65.2);
    EXPECT_DOUBLE_EQ(m.textBox.width, 576);
    EXPECT_DOUBLE_EQ(m.textBox.fontSize, 12);
    EXPECT_DOUBLE_EQ(m.textBox.height, 78.24);
    EXPECT_DOUBLE_EQ(m.switchSize.width, 65.2);
    EXPECT_DOUBLE_EQ(m.switchSize.height, 65.2 / 0.72);
    EXPECT_DOUBLE_EQ(m.stepperSize.width, 105.624);
    EXPECT_DOUBLE_EQ(m.stepperSize.height, 65.2);
    // The manager's row height is a share of the screen height, 181.76 here, and is separate from
    // the 228.2 in the measurements.
    EXPECT_DOUBLE_EQ(h.state().m_manager->getRowHeight(), 0.16 * 1136);

    // getMeasurements hands out the helper's own object, so an entry written through it is there
    // at the next call and goes with cleanup.
    helper.getMeasurements().m_screenEntries["avatarSize"] = 40;
    EXPECT_EQ(helper.getMeasurements().m_screenEntries.at("avatarSize"), 40);
    helper.cleanup();
    EXPECT_TRUE(helper.getMeasurements().isEmpty());
    EXPECT_TRUE(helper.getMeasurements().m_screenEntries.empty());
}

}
