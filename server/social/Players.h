#pragma once
// The players that opponent lists and leaderboards show, and their `OpponentRecord` form.

#include "server/social/Records.h"
#include "server/store/Database.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace social {

inline constexpr int MAX_LIST_ROWS = 100;
inline constexpr size_t MAX_SEARCH = 40;
inline constexpr std::int64_t BROWSE_WINDOW = 30 * 86400;

struct PlayerRow {
    std::string playerID;
    std::string alias;
    std::string avatar;
    std::string location;
};

// A player of an opponent list with the records it shows.
struct ListedPlayer {
    PlayerRow player;
    WinLossRecord overall;
    WinLossRecord against; // the asker's record against the player, points included
};

// Reads player_id, alias, avatar and location from the first four columns.
PlayerRow readPlayer(const store::Statement& statement);

// player_id, alias, avatar_id and location (only when there is one).
nlohmann::ordered_json playerJson(const PlayerRow& player);

// With `overallRecord`, and `vsRecord` counted from the asker's side when there is an asker other
// than the player.
nlohmann::ordered_json opponentRecord(const ListedPlayer& listed, const std::optional<std::string>& askerID);

// Each list is one query that brings the records along, so it costs what it shows.
class Players {
public:
    explicit Players(store::Database& db) : m_db(db) { }

    // Everyone the player has had a game with (declined invitations aside), the latest game first.
    std::vector<ListedPlayer> opponentsOf(const std::string& playerID);
    // Players who played a turn or logged in since `since`, and the computer; the latest first.
    std::vector<ListedPlayer> activeSince(std::int64_t since, const std::optional<std::string>& askerID);
    // Players who can log in whose aliases hold the text, ignoring the case of ASCII letters; "%"
    // and "_" match themselves.
    std::vector<ListedPlayer> withAliasContaining(const std::string& text, const std::optional<std::string>& askerID);

private:
    std::vector<ListedPlayer> readAll(store::Statement statement);

    store::Database& m_db;
};

// The text as a LIKE pattern that matches it anywhere, with "\" as the escape character.
std::string containsPattern(const std::string& text);

}
