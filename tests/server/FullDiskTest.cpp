// The built program with its SQLite database on a disk that fills up while it serves.

#include "tests/server/ServerFixture.h"
#include "tests/server/SmallDisk.h"

#include "server/accounts/Crypto.h"
#include "server/store/Database.h"

#include <csignal>
#include <fstream>

namespace servertest {
namespace {

namespace fs = std::filesystem;

nlohmann::json createGuest(const ServerClient& client, const std::string& playerID)
{
    return client.post("createLogin.php",
        { { "playerID", playerID }, { "password", accounts::randomHex(16) }, { "location", "" }, { "avatarID", "-1" },
            { "alias", "Guest123456" }, { "email", playerID }, { "guest", "1" } });
}

TEST(FullDisk, WritesAreRefusedWhileItIsFullAndServedAgainOnceThereIsRoom)
{
    TemporaryFolder folder;
    SmallDisk disk(folder.path() / "disk", "2m");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const std::string database = (folder.path() / "disk" / "t.db").string();
    std::vector<std::string> acknowledged;
    {
        ServerProcess server(folder.path(), database);
        const ServerClient& client = server.client();
        for (int i = 0; i < 3; ++i) {
            acknowledged.push_back(newPlayerID());
            ASSERT_EQ(createGuest(client, acknowledged.back())["result"], true);
        }
        disk.fill();
        bool refused = false;
        for (int i = 0; i < 200 && !refused; ++i) {
            const std::string playerID = newPlayerID();
            auto reply = createGuest(client, playerID);
            if (reply.value("result", false) == true)
                acknowledged.push_back(playerID);
            else
                refused = true;
        }
        EXPECT_TRUE(refused) << "the full disk never refused a write";
        // Reading goes on while the disk is full.
        EXPECT_EQ(client.post("", {})["result"], true);

        disk.free();
        for (int i = 0; i < 3; ++i) {
            acknowledged.push_back(newPlayerID());
            EXPECT_EQ(createGuest(client, acknowledged.back())["result"], true) << "still refused with room again";
        }
        EXPECT_EQ(server.stop(SIGTERM), 0);
    }
    std::ifstream log(folder.path() / "server.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("full"), std::string::npos) << "the log does not say the disk is full:\n" << text.str();

    store::Database db(database);
    auto check = db.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
    for (const auto& playerID : acknowledged) {
        auto found = db.prepare("SELECT COUNT(*) FROM accounts WHERE player_id = ?");
        found.bind(1, playerID);
        ASSERT_TRUE(found.step());
        EXPECT_EQ(found.integer(0), 1) << playerID;
    }
}

}
}
