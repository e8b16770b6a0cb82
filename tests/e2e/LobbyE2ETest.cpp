// Two players' apps offscreen against the real game server on loopback: invitations through the
// opponent choice and the game creation, accepting and declining them in the games list, a random
// opponent, and the list's polling and pull.
#include "BuildSettings.h"
#include "app/config/AppConfig.h"
#include "app/scripts/lobby/CreateGame3.h"
#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "app/scripts/lobby/ListOfGames.h"
#include "app/scripts/shell/SaveToFile.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/CurlHttpClient.h"
#include "platform/Digest.h"
#include "platform/Runtime.h"
#include "platform/TestDriver.h"
#include "platform/TextEntry.h"
#include "server/http/GameServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using Json = nlohmann::json;

// The game server in this process on a free port, with a database in a folder of its own.
class LobbyServer {
public:
    LobbyServer()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarrowind-lobby-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_folder = pattern;
        http::ServerSetup setup;
        setup.config.requestKey = buildsettings::REQUEST_KEY;
        setup.config.passwordSalt = buildsettings::PASSWORD_SALT;
        setup.config.mailFolder = (m_folder / "mail").string();
        setup.config.pbkdf2Iterations = 2;
        setup.databasePath = (m_folder / "tarrowind.db").string();
        setup.log = &m_log;
        setup.threads = 8;
        m_server = std::make_unique<http::GameServer>(setup);
        m_port = m_server->bind("127.0.0.1", 0);
        if (m_port <= 0)
            throw std::runtime_error("the lobby server cannot bind a port");
        m_thread = std::thread([this] { m_server->listen(); });
        while (!m_server->isRunning())
            std::this_thread::yield();
    }
    ~LobbyServer()
    {
        m_server->stop();
        m_thread.join();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/tarrowind"; }

    // A guest with its alias, made as the app makes one; its id and session.
    std::pair<std::string, std::string> createGuest(const std::string& alias) const
    {
        std::string id = platform::md5Hex(platform::secureRandomHex(16));
        httplib::Client client("127.0.0.1", m_port);
        httplib::Params form { { "playerID", id }, { "password", platform::secureRandomHex(16) }, { "location", "" },
            { "avatarID", "-1" }, { "alias", alias }, { "email", id }, { "guest", "1" },
            { "key", buildsettings::REQUEST_KEY }, { "version", "217" } };
        auto reply = client.Post("/tarrowind/createLogin.php", form);
        if (!reply || reply->status != 200)
            throw std::runtime_error("guest creation failed");
        Json body = Json::parse(reply->body);
        if (body.value("result", false) != true)
            throw std::runtime_error("guest creation refused: " + reply->body);
        return { id, body.at("session").get<std::string>() };
    }

private:
    std::filesystem::path m_folder;
    std::ostringstream m_log;
    std::unique_ptr<http::GameServer> m_server;
    std::thread m_thread;
    int m_port { 0 };
};

// One player's app on the real HTTP client, logged in as a new guest and showing the games list.
class PlayerApp {
public:
    PlayerApp(const LobbyServer& server, const std::string& alias)
    {
        auto [id, session] = server.createGuest(alias);
        m_playerID = id;
        platform::DriverOptions options;
        options.http = std::make_shared<platform::CurlHttpClient>(std::make_shared<platform::Logger>(false));
        std::string base = server.baseUrl();
        options.startUp = [this, base](platform::Runtime& runtime) {
            app::AppConfig config = app::defaultConfig();
            config.m_baseUrl = base;
            m_startUp = std::make_unique<app::StartUp>(runtime, config);
            m_startUp->run();
        };
        m_driver = std::make_unique<platform::TestDriver>(options);
        m_driver->idle();
        app::State& state = m_startUp->context().state();
        state.m_playerID = id;
        state.m_session = session;
        state.m_settings = app::SaveToFile::forPlayer(m_driver->runtime().documents(), id);
        go(app::LIST_OF_GAMES_SCENE);
    }

    platform::TestDriver& driver() { return *m_driver; }
    const std::string& id() const { return m_playerID; }

    void go(const std::string& scene, Json params = nullptr)
    {
        m_driver->runtime().gotoScene(scene, { .params = std::move(params) });
        m_driver->idle();
    }
    bool tap(const std::string& text)
    {
        bool tapped = m_driver->tap(text);
        m_driver->idle();
        return tapped;
    }
    bool shows(const std::string& text) const { return m_driver->isShowing(text); }
    size_t sentTo(const std::string& script) const
    {
        size_t count = 0;
        for (const auto& request : m_driver->requests())
            count += request.url.size() >= script.size() && request.url.ends_with("/" + script) ? 1 : 0;
        return count;
    }
    app::ListOfGames& lobby()
    {
        return dynamic_cast<app::ListOfGames&>(*m_driver->runtime().scenes().getScene(app::LIST_OF_GAMES_SCENE));
    }

private:
    std::string m_playerID;
    std::unique_ptr<app::StartUp> m_startUp;
    std::unique_ptr<platform::TestDriver> m_driver;
};

class LobbyE2ETest : public ::testing::Test {
protected:
    // Ann picks Bob from a search and the "Default" rules, and creates the game.
    void annInvitesBob()
    {
        ASSERT_TRUE(m_ann.tap("add"));
        ASSERT_EQ(m_ann.driver().scene(), app::CREATE_GAME_SELECT_OPPONENT_SCENE);
        auto buttons = m_ann.driver().findAll("Search");
        ASSERT_FALSE(buttons.empty());
        ASSERT_TRUE(m_ann.driver().tapAt(buttons.back().bounds.centerX(), buttons.back().bounds.centerY()));
        m_ann.driver().idle();
        auto field = m_ann.driver().find("Search Field");
        ASSERT_TRUE(field.has_value());
        field->object->textEntry()->typeText("Bobby");
        for (const auto& button : m_ann.driver().findAll("Search")) {
            if (button.kind == "group" && button.isVisible && button.bounds.top < field->bounds.bottom + 5) {
                m_ann.driver().tapAt(button.bounds.centerX(), button.bounds.centerY());
                break;
            }
        }
        m_ann.driver().idle();
        ASSERT_TRUE(m_ann.shows("Bobby Tables"));
        ASSERT_TRUE(m_ann.tap("Bobby Tables"));
        ASSERT_EQ(m_ann.driver().scene(), "scripts.CreateGame1");
        ASSERT_TRUE(m_ann.tap("Default"));
        ASSERT_EQ(m_ann.driver().scene(), app::CREATE_GAME3_SCENE);
        ASSERT_TRUE(m_ann.shows("Bobby Tables"));
        ASSERT_TRUE(m_ann.tap("Create Game"));
        ASSERT_EQ(m_ann.driver().scene(), app::LIST_OF_GAMES_SCENE);
    }

    LobbyServer m_server;
    PlayerApp m_ann { m_server, "Ann" };
    PlayerApp m_bob { m_server, "Bobby Tables" };
};

TEST_F(LobbyE2ETest, AnInvitationIsSentAcceptedAndPlayedFromTheList)
{
    annInvitesBob();
    EXPECT_EQ(m_ann.lobby().mode(), app::ListOfGames::ALLGAMES);
    EXPECT_TRUE(m_ann.shows("Waiting for\nBobby Tables\nto accept."));

    m_bob.go(app::LIST_OF_GAMES_SCENE);
    EXPECT_TRUE(m_bob.shows("vs Ann"));
    ASSERT_TRUE(m_bob.tap("Accept"));
    EXPECT_FALSE(m_bob.shows("Accept"));
    EXPECT_FALSE(m_bob.shows("vs Ann")) << "the creator starts the first round";
    ASSERT_TRUE(m_bob.tap("See all of your games"));
    EXPECT_TRUE(m_bob.shows("vs Ann"));
    EXPECT_TRUE(m_bob.shows("Ann's turn"));

    // Ann's your-turn list learns of it on the next poll and queues it for the table.
    m_ann.go(app::LIST_OF_GAMES_SCENE);
    size_t polls = m_ann.sentTo("getYourTurnGames.php");
    m_ann.driver().advance(30000);
    m_ann.driver().idle();
    EXPECT_EQ(m_ann.sentTo("getYourTurnGames.php"), polls + 1);
    EXPECT_TRUE(m_ann.shows("Your Turn"));
    ASSERT_EQ(m_ann.lobby().gameIDList().size(), 1u);
    EXPECT_EQ(m_ann.lobby().gameIDList()[0]["roundID"], 1);
    EXPECT_EQ(m_ann.lobby().gameIDList()[0]["gameID"].get<std::string>().substr(10), m_ann.id());
}

TEST_F(LobbyE2ETest, ADeclinedInvitationLeavesBothLists)
{
    annInvitesBob();
    m_bob.go(app::LIST_OF_GAMES_SCENE);
    ASSERT_TRUE(m_bob.tap("Decline"));
    EXPECT_FALSE(m_bob.shows("vs Ann"));
    EXPECT_TRUE(m_bob.shows("See all of your games"));
    m_ann.go(app::LIST_OF_GAMES_SCENE, { { "mode", 2 } });
    EXPECT_FALSE(m_ann.shows("Waiting for\nBobby Tables\nto accept."));
}

TEST_F(LobbyE2ETest, ARandomOpponentGivesAGameAtOnce)
{
    ASSERT_TRUE(m_ann.tap("add"));
    ASSERT_TRUE(m_ann.tap("Random Opponent"));
    ASSERT_EQ(m_ann.driver().scene(), app::CREATE_GAME3_SCENE);
    EXPECT_TRUE(m_ann.shows("Fantasy Land"));
    ASSERT_TRUE(m_ann.tap("Create Game"));
    ASSERT_EQ(m_ann.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(m_ann.sentTo("requestRandomGame.php"), 1u);
    EXPECT_TRUE(m_ann.shows("vs Computer") || m_ann.shows("Waiting for\nBobby Tables\nto accept."));
}

TEST_F(LobbyE2ETest, APullPastTheTopReloadsTheYourTurnList)
{
    annInvitesBob();
    m_bob.go(app::LIST_OF_GAMES_SCENE);
    size_t before = m_bob.sentTo("getYourTurnGames.php");
    auto row = m_bob.driver().find("vs Ann");
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(m_bob.driver().drag("vs Ann", row->bounds.centerX(), row->bounds.centerY() + 400));
    m_bob.driver().idle();
    EXPECT_EQ(m_bob.sentTo("getYourTurnGames.php"), before + 1);
    EXPECT_FALSE(m_bob.shows("Refresh..."));
    EXPECT_TRUE(m_bob.shows("vs Ann"));
}

}
