/*
 * Checks the smaller services around the runtime: digests, random numbers, device profiles, input
 * events, push notifications, URL opening and the command line. Events are queued first and reach
 * their listeners when runOnce is called, so the tests queue, run and then compare what was seen.
 * The services that would act outside the program record the request instead, and the tests read
 * those records.
 */
#include "platform/Digest.h"
#include "platform/Launcher.h"
#include "platform/TestDriver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Digest, Md5HexAndSecureRandom)
{
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // The explicit length keeps the zero byte in the input. This checks the length of the digest,
    // not its value.
    EXPECT_EQ(md5Hex(std::string("a\0b", 3)).size(), 32u);
    // The argument counts bytes, and each byte becomes two hex digits.
    std::string one = secureRandomHex(32);
    EXPECT_EQ(one.size(), 64u);
    EXPECT_EQ(one.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(one, secureRandomHex(32));
}

TEST(Devices, ThreeProfiles)
{
    auto phone = DeviceProfile::byName("phone");
    auto tablet = DeviceProfile::byName("tablet");
    auto android = DeviceProfile::byName("android");
    // The profiles are read through -> below, so a missing one has to stop the test here.
    ASSERT_TRUE(phone && tablet && android);
    EXPECT_EQ(android->platformName, "Android");
    EXPECT_GT(android->androidXdpi, 0);
    EXPECT_NE(tablet->model.find("iPad"), std::string::npos);
    EXPECT_EQ(phone->model.find("iPad"), std::string::npos);
    EXPECT_EQ(tablet->pixelWidth, 1536);
    // An unknown name gives an empty result, not a default profile.
    EXPECT_FALSE(DeviceProfile::byName("watch"));

    TestDriver onTablet({ .device = "tablet" });
    EXPECT_EQ(onTablet.runtime().contentSize().width, 1536);
    EXPECT_EQ(onTablet.runtime().device().statusBarHeight, 40);
}

TEST(Services, EventsKeysShakePushAndRecorders)
{
    TestDriver driver;
    Runtime& rt = driver.runtime();
    std::vector<std::string> seen;
    rt.addSystemListener([&](const SystemEvent& e) { seen.push_back(systemEventName(e.type)); });
    // Key listeners are asked newest first, and one that returns true stops the key there. The
    // newer one takes "back", so the older one sees just "menu".
    rt.addKeyListener([&](const KeyEvent& e) {
        seen.push_back("old:" + e.keyName);
        return true;
    });
    auto newer = rt.addKeyListener([&](const KeyEvent& e) {
        seen.push_back("new:" + e.keyName);
        return e.keyName == "back";
    });
    rt.addShakeListener([&] { seen.push_back("shake"); });
    rt.addNotificationListener([&](const NotificationEvent& e) {
        seen.push_back(e.type == NotificationType::RemoteRegistration ? "token:" + e.token : "note");
    });
    rt.queueSystemEvent({ SystemEventType::Suspend, {} });
    rt.queueKey({ "back", KeyPhase::Up });
    rt.queueKey({ "menu", KeyPhase::Up });
    rt.queueShake();
    EXPECT_FALSE(rt.push().token());
    rt.push().registerForNotifications();
    // The token event comes after the four queued before it, because registering queues its answer
    // too instead of calling the listener at once.
    rt.runOnce();
    EXPECT_EQ(seen,
        (std::vector<std::string> { "applicationSuspend", "new:back", "new:menu", "old:menu", "shake",
            "token:" + rt.device().pushToken }));
    EXPECT_EQ(rt.push().token(), rt.device().pushToken);
    // The second removal of the same listener reports false and does no harm.
    EXPECT_TRUE(rt.removeListener(newer));
    EXPECT_FALSE(rt.removeListener(newer));

    rt.push().setBadge(3);
    rt.queueNotification({ NotificationType::Remote, {}, { { "alert", "Your turn" } } });
    rt.runOnce();
    EXPECT_EQ(seen.back(), "note");
    EXPECT_EQ(rt.push().deliveredNotifications(), 1);
    rt.push().cancelAllNotifications();
    rt.push().setBadge(0);
    EXPECT_EQ(rt.push().badge(), 0);

    // Refused addresses, here a script scheme and one with a space, return false and are not added
    // to the opened list.
    EXPECT_TRUE(rt.urlOpener().open("https://tarrowind.example/"));
    EXPECT_FALSE(rt.urlOpener().open("javascript:alert(1)"));
    EXPECT_FALSE(rt.urlOpener().open("https://x.example/a b"));
    // The cast to a reference throws if the driver's opener is of another type.
    EXPECT_EQ(dynamic_cast<RecordingUrlOpener&>(rt.urlOpener()).opened(),
        (std::vector<std::string> { "https://tarrowind.example/" }));
    rt.storeRate().showRatePopup("100217");
    EXPECT_EQ(rt.storeRate().shown().size(), 1u);
    EXPECT_FALSE(rt.appExit().isRequested());
    // Exiting sets a request that can be read afterwards; the test process itself goes on.
    rt.exitApp();
    EXPECT_TRUE(rt.appExit().isRequested());

    // The same seed must give the same first number again.
    rt.random().seed(7);
    int64_t first = rt.random().between(1, 1000000);
    rt.random().seed(7);
    EXPECT_EQ(rt.random().between(1, 1000000), first);
    // With the bounds reversed, the first one is returned.
    EXPECT_EQ(rt.random().between(5, 2), 5);
}

TEST(Services, PushTokenQueryCanBeAbsent)
{
    TestDriver driver;
    Runtime& rt = driver.runtime();
    // Registration still runs, but the query that would supply the token finds none, so the token
    // stays absent afterwards.
    rt.push().setQueriedToken(std::nullopt);
    rt.push().registerForNotifications();
    rt.runOnce();
    EXPECT_FALSE(rt.push().token());
}

TEST(Launcher, CommandLine)
{
    std::string error;
    auto all = parseCommandLine({ "--offscreen", "--device", "android", "--url", "http://127.0.0.1:8421/tarrowind",
                                    "--documents", "/tmp/d", "--resources", "/tmp/r", "--script", "s.txt" },
        error);
    ASSERT_TRUE(all) << error;
    EXPECT_TRUE(all->offscreen);
    EXPECT_EQ(all->device, "android");
    EXPECT_EQ(all->documents, "/tmp/d");
    EXPECT_EQ(all->script, "s.txt");
    auto none = parseCommandLine({}, error);
    ASSERT_TRUE(none);
    // With no arguments, parsing succeeds and the options keep their defaults.
    EXPECT_EQ(none->device, "phone");
    EXPECT_FALSE(none->offscreen);

    const std::vector<std::vector<std::string>> bad { { "--device", "watch" }, { "--device" }, { "--frobnicate" },
        { "--url", "ftp://x" }, { "--shot-scene", "scripts.Login" } };
    for (const auto& args : bad) {
        // Cleared for each row, so a message left by the row before can't satisfy the check that
        // an error was written.
        error.clear();
        EXPECT_FALSE(parseCommandLine(args, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(Launcher, DocumentsFolderFollowsXdg)
{
    // The value is copied into a string because changing the environment can make the pointer from
    // getenv invalid.
    const char* saved = std::getenv("XDG_DATA_HOME");
    std::string keep = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(defaultDocumentsFolder(), "/tmp/xdg-test/tarrowind");
    ::unsetenv("XDG_DATA_HOME");
    // With the variable unset, the folder falls back to one under .local/share.
    EXPECT_EQ(defaultDocumentsFolder().filename(), "tarrowind");
    EXPECT_NE(defaultDocumentsFolder().string().find(".local/share"), std::string::npos);
    // If the variable was not set at the start, it is simply left unset, so later tests see the
    // same environment as before.
    if (saved)
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

}
