/*
 * Boots the shell harness with a responder that looks up each request's body by script name, then
 * writes a player and session straight into the state, so no login has to run. A test sets bodies,
 * enters a scene, lets the app come to rest and reads back the requests, positions or lobby object
 * it needs. A body stays set after use, so it answers later requests to that script until it is
 * replaced. The free functions at the end build list replies whose inner parts are JSON text
 * inside JSON.
 */
#pragma once
// The real app offscreen on the scripted transport, logged in as ME and showing the lobby's screens:
// replies are given per script, scenes of other screens can be swapped for recorders.

#include "ShellHarness.h"
#include "tests/TestArtifacts.h"

#include "app/scripts/lobby/ListOfGames.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/SaveToFile.h"
#include "platform/Scene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lobbytest {

using Json = nlohmann::json;

inline const std::string ME = "0123456789abcdef0123456789abcdef";
inline const std::string SESSION = "feedfacefeedfacefeedfacefeedface";

// Stands in for a screen of another part of the app: it keeps the parameters of every entry.
class RecordingScene final : public platform::Scene {
public:
    void enter(platform::SceneEvent& event) override { m_entries.push_back(event.params); }
    std::vector<Json> m_entries;
};

// The script name of a request's address.
inline std::string scriptOf(const std::string& url)
{
    // A query string would stay part of the name, because the cut is made at the last slash:
    // "base/list.php" gives "list.php", and an address without a slash comes back whole.
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// name=value pairs of a body, values still encoded.
inline std::vector<std::string> fieldNames(const std::string& body)
{
    std::vector<std::string> names;
    size_t start = 0;
    // The <= lets a start equal to the size through, so an empty body gives one empty name and
    // "a=1&" gives "a" and "". For "a=1&b=2" the names are "a" and "b"; a pair without "=" is
    // taken whole as a name.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        std::string pair = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        names.push_back(pair.substr(0, pair.find('=')));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return names;
}

class LobbyApp {
public:
    explicit LobbyApp(std::string device = "phone")
    {
        shelltest::Boot boot;
        boot.device = std::move(device);
        // The lambda keeps a pointer to this object, so a LobbyApp must stay where it was built
        // for as long as the harness can send requests.
        boot.responder = [this](const platform::HttpRequest& request) -> std::optional<platform::HttpReply> {
            if (request.url == shelltest::BASE_URL)
                return shelltest::reply("{\"result\":true}");
            std::string script = scriptOf(request.url);
            // Holding is checked before the replies, so a held script waits even when a body is
            // set for it. A script without a body is left waiting too, not failed.
            if (m_held.count(script))
                return std::nullopt;
            auto found = m_replies.find(script);
            if (found == m_replies.end())
                return std::nullopt;
            return shelltest::reply(found->second);
        };
        m_harness = std::make_unique<shelltest::ShellHarness>(boot);
        m_harness->driver().idle();
        // Written after start-up has come to rest, so that nothing start-up does to the state can
        // overwrite the player set here.
        app::State& state = m_harness->state();
        state.m_playerID = ME;
        state.m_session = SESSION;
        state.m_settings = app::SaveToFile::forPlayer(m_harness->runtime().documents(), ME);
    }

    shelltest::ShellHarness& harness() { return *m_harness; }
    platform::TestDriver& driver() { return m_harness->driver(); }
    app::State& state() { return m_harness->state(); }

    void reply(const std::string& script, std::string body) { m_replies[script] = std::move(body); }
    // Requests to the script wait until answered by hand.
    void hold(const std::string& script) { m_held.insert(script); }
    // Affects later requests; those already waiting still need answer().
    void release(const std::string& script) { m_held.erase(script); }

    std::shared_ptr<RecordingScene> record(const std::string& sceneName)
    {
        auto scene = std::make_shared<RecordingScene>();
        // The factory hands out the same object on each call, so the pointer given to the test
        // sees the parameters of later entries as well.
        m_harness->runtime().scenes().registerScene(sceneName, [scene] { return scene; });
        return scene;
    }

    void go(const std::string& sceneName, Json params = nullptr)
    {
        m_harness->runtime().gotoScene(sceneName, { .params = std::move(params) });
        driver().idle();
    }

    std::vector<platform::HttpRequest> requestsTo(const std::string& script) const
    {
        std::vector<platform::HttpRequest> found;
        for (const auto& request : m_harness->driver().requests()) {
            if (scriptOf(request.url) == script)
                found.push_back(request);
        }
        return found;
    }

    // Answers the oldest unanswered request to the script.
    bool answer(const std::string& script, const std::string& body)
    {
        // The log keeps answered requests too, so a matching index may be refused; the scan then
        // moves on to the next match. Going from the front makes it the oldest first, and false
        // means that no matching request took the body.
        const auto& log = m_harness->http().requests();
        for (size_t index = 0; index < log.size(); ++index) {
            if (scriptOf(log[index].url) == script && m_harness->http().answer(index, body))
                return true;
        }
        return false;
    }

    app::ListOfGames& lobby()
    {
        auto scene = m_harness->runtime().scenes().getScene(app::LIST_OF_GAMES_SCENE);
        // Casting to a reference throws std::bad_cast if another kind of scene is registered under
        // this name. The reference outlives the local pointer, so use it while the runtime still
        // holds the scene.
        return dynamic_cast<app::ListOfGames&>(*scene);
    }

    double topOf(const std::string& text) const
    {
        auto found = m_harness->driver().find(text);
        // -1 stands for a text that was not found, so check for it before comparing two positions.
        return found ? found->bounds.top : -1;
    }

    void screenshot(const std::string& name)
    {
        EXPECT_TRUE(driver().screenshot(testsupport::artifactPath(name)));
    }

private:
    // Both maps are declared before the harness because the responder reads them while the harness
    // is being built, and because the harness is then destroyed first.
    std::map<std::string, std::string> m_replies;
    std::set<std::string> m_held;
    std::unique_ptr<shelltest::ShellHarness> m_harness;
};

// ---- replies of the list scripts

inline Json gameData(const std::string& whosTurn, const std::string& state = "", const std::string& winner = "",
    const Json& totals = nullptr)
{
    Json record { { "m_whosTurn", whosTurn }, { "m_gameState", state } };
    if (!winner.empty())
        record["m_winner"] = winner;
    // The totals go in as JSON text, not as a nested object, so a reader has to parse them a
    // second time. Winner and totals are left out altogether when not given.
    if (!totals.is_null())
        record["m_currentTotalScore"] = totals.dump();
    return record;
}

struct Summary {
    std::string gameID;
    std::string opponent;
    std::string creator { ME };
    Json record = nullptr; // an open invitation
    std::string date { "2024-05-01 10:00:00" };
    // Kept as Json so that a test can also send text or null in place of a number.
    Json currentRound = 1;
    Json roundID = 1;

    Json toJson() const
    {
        Json summary { { "game_id", gameID }, { "finished", 0 }, { "date_last_played", date }, { "player_id", opponent },
            { "creator_id", creator }, { "scoring_data", "{\"m_rounds\":10}" }, { "rounds", 10 },
            { "game_data", record.is_null() ? "" : record.dump() } };
        // Set one by one: a JSON value in a braced list would become an array.
        summary["current_round"] = currentRound;
        summary["round_id"] = roundID;
        return summary;
    }
};

inline Json aliasMap(const std::map<std::string, std::string>& aliases)
{
    // Starting from an explicit object makes an empty map dump as {} and not as null.
    Json map = Json::object();
    for (const auto& [id, alias] : aliases)
        map[id] = { { "alias", alias }, { "avatar", "3" } };
    return map;
}

inline std::string listReply(const std::vector<Summary>& games, const Json& chat = "null",
    const std::optional<Json>& aliases = std::nullopt)
{
    // The games travel as the text of an array, and no games as the text "null". The aliases key
    // is absent unless a map is passed, which differs from passing an empty one.
    Json list = Json::array();
    for (const Summary& game : games)
        list.push_back(game.toJson());
    Json reply { { "games", games.empty() ? std::string("null") : list.dump() }, { "chat", chat } };
    if (aliases)
        reply["aliases"] = aliases->dump();
    return reply.dump();
}

}
