// A rules set edited and saved in the real app, sent to the real server on loopback by the game creation,
// and shown again from what the server lists, as the invited player's viewer shows it.

#include "app/config/AppConfig.h"
#include "app/scripts/lobby/CreateGame1.h"
#include "app/scripts/lobby/CreateGame2.h"
#include "app/scripts/lobby/SaveScoringRules.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/StartUp.h"
#include "platform/CurlHttpClient.h"
#include "platform/TestDriver.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Stepper.h"
#include "platform/controls/Switch.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

using Json = nlohmann::json;
using servertest::Login;
using servertest::TestServer;

std::string baseUrl(const TestServer& server)
{
    return "http://127.0.0.1:" + std::to_string(server.port()) + "/tarrowind";
}

// Replaces a real screen and keeps the parameters of its latest entry, so a test can check what
// the screen being left passed on.
class StandIn final : public platform::Scene {
public:
    void enter(platform::SceneEvent& event) override { m_params = event.params; }
    Json m_params;
};

// One guest's app on the real HTTP client. The start-up callback captures `this` and fills
// `m_startUp` and `m_standIns`, so the object has to stay at its address while the driver can call
// back.
class PlayerApp {
public:
    PlayerApp(const TestServer& server, const Login& guest)
    {
        platform::DriverOptions options;
        options.http = std::make_shared<platform::CurlHttpClient>(std::make_shared<platform::Logger>(false));
        options.startUp = [this, url = baseUrl(server)](platform::Runtime& runtime) {
            app::AppConfig config = app::defaultConfig();
            config.m_baseUrl = url;
            m_startUp = std::make_unique<app::StartUp>(runtime, config);
            m_startUp->run();
            for (const char* name : { app::LIST_OF_GAMES_SCENE }) {
                // The factory returns this same instance each time it is asked, and the map keeps
                // a second reference; that is how `paramsOf` can read what the scene was entered
                // with.
                auto scene = std::make_shared<StandIn>();
                m_standIns[name] = scene;
                runtime.scenes().registerScene(name, [scene] { return scene; });
            }
        };
        m_driver = std::make_unique<platform::TestDriver>(options);
        m_driver->idle();
        // No login screen is used: once start-up has settled, the guest's identity goes straight
        // into the state. The settings are opened under the same player ID, and the test later
        // reads the saved rules set from them.
        app::State& state = m_startUp->context().state();
        state.m_playerID = guest.playerID;
        state.m_session = guest.session;
        state.m_settings = app::SaveToFile::forPlayer(m_driver->runtime().documents(), guest.playerID);
    }

    platform::TestDriver& driver() { return *m_driver; }
    app::State& state() { return m_startUp->context().state(); }
    const Json& paramsOf(const std::string& scene) { return m_standIns.at(scene)->m_params; }

    // Null when no rules list is found or the object has another type. `reveal` uses the result
    // unchecked, so the list has to be on screen first.
    std::shared_ptr<platform::ListView> list()
    {
        auto found = m_driver->find("rules list");
        return found ? std::dynamic_pointer_cast<platform::ListView>(found->object) : nullptr;
    }

    // Scrolls the row to the top and lets the driver go idle before asking for its view, so that
    // callers work on the row as it is shown after the scroll.
    std::shared_ptr<platform::Group> reveal(size_t index)
    {
        list()->scrollTo(list()->row(index)->top);
        m_driver->idle();
        return list()->rowView(index);
    }

    // `across` is a fraction of the object's width, while the height is fixed at the middle. On a
    // box from 100 to 200, 0.8 taps at 180, the raising side of a stepper, and 0.2 at 120, the
    // lowering side.
    void tapCentre(const std::shared_ptr<platform::DisplayObject>& object, double across = 0.5)
    {
        platform::Bounds box = object->contentBounds();
        ASSERT_TRUE(m_driver->tapAt(box.left + across * (box.right - box.left), 0.5 * (box.top + box.bottom)));
        m_driver->idle();
    }

    template <typename Control> std::shared_ptr<Control> control(size_t index)
    {
        for (const auto& child : reveal(index)->children())
            if (auto found = std::dynamic_pointer_cast<Control>(child))
                return found;
        return nullptr;
    }

    std::string shownValue(size_t index)
    {
        for (const auto& child : reveal(index)->children())
            if (auto text = std::dynamic_pointer_cast<platform::Text>(child); text && child->name().rfind("value ", 0) == 0)
                return text->text();
        return "<none>";
    }

private:
    std::unique_ptr<app::StartUp> m_startUp;
    std::map<std::string, std::shared_ptr<StandIn>> m_standIns;
    std::unique_ptr<platform::TestDriver> m_driver;
};

TEST(RulesServer, EditedSetTravelsThroughTheServerAndShowsAsEdited)
{
    TestServer server;
    Login ann = server.createGuest();
    Login bob = server.createGuest();
    PlayerApp annApp(server, ann);
    const std::string opponent = Json({ { "player_id", bob.playerID }, { "alias", "Bob" } }).dump();

    platform::TestDriver& driver = annApp.driver();
    driver.runtime().gotoScene(app::CREATE_GAME1_SCENE, { .params = { { "opponent", opponent } } });
    driver.idle();
    ASSERT_TRUE(driver.tap("add"));
    driver.idle();
    ASSERT_EQ(driver.scene(), app::CREATE_GAME2_SCENE);
    // Four edits that Bob's viewer has to show at the end: row 0 raised to 2, rows 4 and 6
    // switched to Yes, row 2 lowered to 9.
    annApp.tapCentre(annApp.control<platform::Stepper>(0), 0.8);
    annApp.tapCentre(annApp.control<platform::Switch>(4));
    annApp.tapCentre(annApp.control<platform::Switch>(6));
    annApp.tapCentre(annApp.control<platform::Stepper>(2), 0.2);
    ASSERT_TRUE(driver.tap("check"));
    driver.idle();
    ASSERT_EQ(driver.scene(), app::SAVE_SCORING_RULES_SCENE);
    ASSERT_TRUE(driver.type("Save As", "House Rules"));
    ASSERT_TRUE(driver.tap("OK"));
    driver.idle();
    ASSERT_EQ(driver.scene(), app::CREATE_GAME1_SCENE);

    annApp.reveal(5);
    ASSERT_TRUE(driver.tap("House Rules"));
    driver.idle();
    ASSERT_TRUE(driver.isShowing("House Rules"));
    ASSERT_TRUE(driver.isShowing("Bob"));
    ASSERT_TRUE(driver.tap("Create Game"));
    driver.idle();
    ASSERT_EQ(driver.scene(), app::LIST_OF_GAMES_SCENE);
    const Json stored = annApp.state().m_settings->get();
    ASSERT_TRUE(stored.contains("scoring_House Rules"));
    const std::string rules = stored["scoring_House Rules"].get<std::string>();

    Json listed = server.postAs(bob, "getGames.php", { { "playerID", bob.playerID } });
    ASSERT_TRUE(listed["games"].is_string()) << listed.dump();
    // `games` is JSON text inside the JSON reply and needs a second parse; `scoring_data` within
    // each game needs a third.
    Json games = Json::parse(listed["games"].get<std::string>());
    ASSERT_EQ(games.size(), 1u) << games.dump();
    const std::string gameID = games[0]["game_id"].get<std::string>();
    EXPECT_EQ(games[0]["rounds"], 9) << games.dump();
    const std::string listedRules = games[0]["scoring_data"].get<std::string>();
    // Compared as parsed values, so spacing and key order in the two texts don't matter.
    EXPECT_EQ(Json::parse(listedRules), Json::parse(rules));

    PlayerApp bobApp(server, bob);
    platform::TestDriver& bobDriver = bobApp.driver();
    bobDriver.runtime().gotoScene(app::CREATE_GAME2_SCENE,
        { .params = { { "scoring", listedRules }, { "name", "Scoring" }, { "back", app::LIST_OF_GAMES_SCENE },
              { "gameID", gameID } } });
    bobDriver.idle();
    EXPECT_FALSE(bobDriver.find("check"));
    EXPECT_EQ(bobApp.shownValue(0), "2");
    EXPECT_EQ(bobApp.shownValue(2), "9");
    EXPECT_EQ(bobApp.shownValue(4), "Yes");
    EXPECT_EQ(bobApp.shownValue(6), "Yes");
    // Row 3 was never touched, which shows that the Yes rows come from the edits and not from a
    // viewer that answers Yes throughout.
    EXPECT_EQ(bobApp.shownValue(3), "No");
    ASSERT_TRUE(bobDriver.tap("Back"));
    bobDriver.idle();
    ASSERT_EQ(bobDriver.scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(bobApp.paramsOf(app::LIST_OF_GAMES_SCENE), Json({ { "gameID", gameID } }));
}

}
