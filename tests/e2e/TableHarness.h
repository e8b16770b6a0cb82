/*
 * Supplies both ends of a table test. `Server` creates guests and games by posting to the protocol
 * scripts, and `App` runs a player's client, whose state receives the session that the server
 * issued. A test makes players and a game first, then opens the game in an app and plays turns
 * there, while `Server::state` reads the server's own view for comparison. Each app step ends in
 * `settle`, because requests are answered over real HTTP and the screen is meaningful only once
 * they are done.
 */
#pragma once
// The real game server on a free loopback port and real apps offscreen talking to it over HTTP: players
// made through the protocol, games created and accepted, then played on the table as a person would.

#include "Settle.h"
#include "BuildSettings.h"
#include "tests/TestArtifacts.h"
#include "app/config/AppConfig.h"
#include "app/scripts/shell/StartUp.h"
#include "app/scripts/table/GameScreen1.h"
#include "platform/CurlHttpClient.h"
#include "platform/Digest.h"
#include "platform/TestDriver.h"
#include "server/game/Deck.h"
#include "tests/server/ServerFixture.h"
#include "server/play/PlayScripts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {

struct Player {
    std::string playerID;
    std::string session;
    std::string alias;
};

// A built-in rules text with its number of rounds changed.
inline std::string builtInRules(const std::string& name, int rounds)
{
    // The environment variable takes precedence over the source folder fixed at build time.
    const char* source = std::getenv("TARROWIND_SOURCE_DIR");
    std::ifstream file(std::string(source ? source : buildsettings::SOURCE_DIR) + "/data/builtin_scoring_rules.json");
    nlohmann::json sets = nlohmann::json::parse(file);
    for (const auto& set : sets) {
        if (set["name"] != name)
            continue;
        // A set's `data` is JSON text inside the JSON file, so it is parsed, changed and written
        // out as text again.
        nlohmann::json rules = nlohmann::json::parse(set["data"].get<std::string>());
        rules["m_rounds"] = rounds;
        return rules.dump();
    }
    ADD_FAILURE() << "no built-in rules named " << name;
    return "{}";
}

// A deck seed whose first `cards` cards hold the joker.
inline std::uint64_t seedDealingJokerWithin(std::size_t cards)
{
    // Tries seeds 1, 2, 3 and so on until one fits, with no upper bound. `cards` therefore has to
    // be at least 1, and no more than the deck holds, since it also sets the end of the searched
    // range.
    for (std::uint64_t seed = 1;; ++seed) {
        const server::game::Deck shuffled(seed, true);
        const auto& deck = shuffled.cards();
        if (std::find(deck.begin(), deck.begin() + static_cast<long>(cards), "RR") != deck.begin() + static_cast<long>(cards))
            return seed;
    }
}

// The shared test server, with the deck seed fixed when a test needs a known deal.
class Server : public servertest::TestServer {
public:
    explicit Server(std::optional<std::uint64_t> seed = std::nullopt)
        : TestServer([seed](http::ServerSetup& setup) {
            // With a seed, the play scripts get a generator that returns the same value on each
            // call, so a repeated deal starts from the same seed too. Without one, the fixture's
            // own set-up stays as it is.
            if (seed)
                play::addPlayScripts(setup.scripts, [value = *seed] { return value; });
        })
    {
    }

    std::string baseUrl() const { return config().baseUrl; }

    // Takes the fields by value, so adding the session leaves the caller's list alone.
    nlohmann::json postAs(const Player& who, const std::string& script, servertest::Fields fields) const
    {
        fields.emplace_back("session", who.session);
        return post(script, fields);
    }

    Player createGuest(const std::string& alias) const
    {
        // Random IDs keep guests apart even when they share an alias. The password is random too
        // and isn't kept: from here on the guest acts through the session in the reply.
        Player player { platform::secureRandomHex(16), "", alias };
        nlohmann::json reply = post("createLogin.php", { { "playerID", player.playerID }, { "password", platform::secureRandomHex(16) },
            { "location", "" }, { "avatarID", "-1" }, { "alias", alias }, { "email", player.playerID }, { "guest", "1" } });
        // A reply without `result` gives null here, which fails the comparison and prints the
        // reply instead of throwing.
        EXPECT_EQ(reply.value("result", nlohmann::json()), true) << reply.dump();
        player.session = reply.value("session", "");
        return player;
    }

    std::string createGame(const Player& creator, const std::string& opponentID, const std::string& rules)
    {
        // The counter keeps IDs distinct when the clock hasn't moved: at time 1000 the first game
        // starts with 1000 and the second with 1001, each followed by the creator's ID.
        std::string gameID = std::to_string(clock().now() + m_games++) + creator.playerID;
        // The number of rounds is sent twice, inside the rules and as its own field; reading it
        // from the rules keeps the two equal.
        nlohmann::json reply = postAs(creator, "createGame.php", { { "playerID", creator.playerID }, { "gameID", gameID },
            { "numPlayers", "2" }, { "scoringRules", rules }, { "rounds", std::to_string(nlohmann::json::parse(rules)["m_rounds"].get<int>()) },
            { "player2", opponentID }, { "player3", "" }, { "player4", "" } });
        EXPECT_EQ(reply.value("result", nlohmann::json()), true) << reply.dump();
        return gameID;
    }
    // Creates the game and accepts it as the invited player. `createGame` alone leaves the
    // invitation unanswered.
    std::string startGame(const Player& creator, const Player& invited, const std::string& rules)
    {
        std::string gameID = createGame(creator, invited.playerID, rules);
        nlohmann::json reply = postAs(invited, "confirmPlayer.php", { { "playerID", invited.playerID }, { "gameID", gameID } });
        EXPECT_EQ(reply.value("result", nlohmann::json()), true) << reply.dump();
        return gameID;
    }
    // The default round lies far past those of the games played here; callers use it to get the
    // game as it stands now, and pass a round to look at that one.
    nlohmann::json state(const Player& who, const std::string& gameID, int round = 1000) const
    {
        return postAs(who, "isItMyTurn.php", { { "gameID", gameID }, { "playerID", who.playerID }, { "roundID", std::to_string(round) } });
    }

private:
    int m_games { 0 };
};

// Stands in for a screen another part of the app builds, until that screen is registered: it keeps the
// parameters it was entered with.
class StandIn : public platform::Scene {
public:
    void enter(platform::SceneEvent& event) override { params = event.params; }
    nlohmann::json params;
};

inline void registerStandIns(platform::Runtime& runtime)
{
    // Fills in only names that aren't registered yet, so a real screen is never replaced. This has
    // to run after the app's own start-up for that check to mean anything.
    for (const char* name : { app::LIST_OF_GAMES_SCENE, app::GameScreen1::CHAT_SCENE, app::GameScreen1::RULES_SCENE }) {
        if (!runtime.scenes().hasScene(name))
            runtime.scenes().registerScene(name, [] { return std::make_shared<StandIn>(); });
    }
}

// One player's app, offscreen, on the real HTTP client.
class App {
public:
    App(const Server& server, const Player& player, const std::string& device = "phone")
        : m_player(player)
    {
        platform::DriverOptions options;
        options.device = device;
        options.http = std::make_shared<platform::CurlHttpClient>(std::make_shared<platform::Logger>(false));
        options.startUp = [this, url = server.baseUrl()](platform::Runtime& runtime) {
            app::AppConfig config = app::defaultConfig();
            config.m_baseUrl = url;
            m_startUp = std::make_unique<app::StartUp>(runtime, config);
            m_startUp->run();
            registerStandIns(runtime);
        };
        m_driver = std::make_unique<platform::TestDriver>(options);
        settle();
        app::State& state = m_startUp->context().state();
        state.m_playerID = player.playerID;
        state.m_session = player.session;
    }

    platform::TestDriver& driver() { return *m_driver; }
    app::State& state() { return m_startUp->context().state(); }
    const Player& player() const { return m_player; }

    // `extra` is a copy; its `gameID` and `roundID`, if present, are overwritten.
    void openGame(const std::string& gameID, const nlohmann::json& round, nlohmann::json extra = nlohmann::json::object())
    {
        extra["gameID"] = gameID;
        extra["roundID"] = round;
        m_driver->runtime().gotoScene(app::GAME_SCREEN_SCENE, platform::SceneOptions { .params = extra });
        settle();
    }

    // Until no request is under way and nothing moves.
    void settle() { e2etest::settle(*m_driver); }

    std::shared_ptr<app::GameScreen1> table()
    {
        return std::dynamic_pointer_cast<app::GameScreen1>(m_driver->runtime().scenes().getScene(app::GAME_SCREEN_SCENE));
    }

    bool isShown(const std::string& name)
    {
        auto found = m_driver->find(name);
        return found && found->isVisible;
    }

    // Drags every dealt card onto a free place, bottom row first, the first card onto the discard place
    // when the turn needs one; then presses Done.
    void playTurn()
    {
        auto screen = table();
        ASSERT_TRUE(screen && screen->game());
        const app::TarrowindHand* hand = screen->game()->getPlayerHand(m_player.playerID);
        ASSERT_TRUE(hand);
        // The list of dealt cards is copied before the first drag, so the loop doesn't depend on
        // what the drags change.
        std::vector<std::string> dealt = hand->getPlayableCards();
        const app::CardPlacement& placement = screen->dealtCards()->placement();
        size_t from = 0;
        // A deal of five goes entirely into the rows. With a discard place and three cards, the
        // first is discarded and the loop below starts at the second, placing two.
        if (placement.discardPlace() && dealt.size() != 5) {
            const app::TargetLocation& discard = *placement.discardPlace();
            ASSERT_TRUE(m_driver->drag(dealt[0], discard.x + discard.width / 2, discard.y + discard.height / 2)) << m_driver->lastError();
            from = 1;
        }
        for (size_t i = from; i < dealt.size(); ++i) {
            const auto& places = placement.rowPlaces();
            // Searched anew for each card, since the drag before took a place. Going backwards
            // through the list is what fills the bottom row first.
            auto free = std::find_if(places.rbegin(), places.rend(), [](const app::TargetLocation& p) { return p.isFree(); });
            ASSERT_NE(free, places.rend());
            ASSERT_TRUE(m_driver->drag(dealt[i], free->x + free->width / 2, free->y + free->height / 2)) << m_driver->lastError();
        }
        // A failed ASSERT leaves only this method, so callers that go on playing check
        // `HasFatalFailure` themselves.
        ASSERT_TRUE(isShown("Done"));
        ASSERT_TRUE(m_driver->tap("Done"));
        settle();
    }

    // Empty when no table or game is loaded. A finished round or game gives "roundDone" or
    // "gameDone" in place of a player ID.
    std::string whoseTurn()
    {
        auto screen = table();
        return screen && screen->game() ? screen->game()->whoseTurn().value_or("") : "";
    }

private:
    Player m_player;
    // Declared before the driver so that it outlives the driver's runtime, which the start-up was
    // built on.
    std::unique_ptr<app::StartUp> m_startUp;
    std::unique_ptr<platform::TestDriver> m_driver;
};

inline std::filesystem::path artifact(const std::string& name)
{
    return testsupport::artifactPath(name);
}

}
