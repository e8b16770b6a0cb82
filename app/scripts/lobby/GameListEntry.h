#pragma once
// One row of the games list made from one game summary, the order of the rows, the next-game queue
// handed to the table, the status texts and the unread chat counts.

#include "app/scripts/lobby/AliasMap.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace app {

struct GameListEntry {
    // Absent only on the your-turn list's closing "See all of your games" row.
    std::optional<std::string> gameID {};
    nlohmann::json dateLastPlayed {};
    // Absent while the alias map lacks the opponent.
    std::optional<std::string> opponent {};
    nlohmann::json avatar {};
    std::string opponentID {};
    std::string creator {};
    std::string scoringData {};
    nlohmann::json currentRound {};
    nlohmann::json roundID {};
    bool confirm { false };
    std::optional<std::string> whoseTurn {};
    std::optional<std::string> gameState {};
    std::optional<std::string> winner {};
    // The running totals as a JSON text, decoded only when the score chip is drawn.
    std::optional<std::string> currentScore {};

    bool isFinished() const;
    bool isInvitationTo(const std::string& me) const { return confirm && creator != me; }
    bool isOwnInvitation(const std::string& me) const { return confirm && creator == me; }
    // A finished game the player has not yet moved on from, or a round just scored.
    bool isCurrentRound() const { return currentRound == roundID; }
};

// None for a summary without a text `game_id`: such a game cannot be opened.
std::optional<GameListEntry> createDataObjectForList(const nlohmann::json& summary, const std::optional<AliasMap>& aliases);

// 1 to 6, the order in which the groups of rows are shown.
int listTier(const GameListEntry& entry, const std::string& me);
// True when a is shown above b.
bool compare(const GameListEntry& a, const GameListEntry& b, const std::string& me);
void sortEntries(std::vector<GameListEntry>& entries, const std::string& me);

// Entries {gameID, roundID, shown false} of the sorted games that await the player.
nlohmann::json makeGameIDList(const std::vector<GameListEntry>& sorted, const std::string& me);

struct StatusText {
    std::string text;
    bool attention { false };
};
StatusText statusText(const GameListEntry& entry, const std::string& me, const std::optional<AliasMap>& aliases);

// The name shown for a player the alias map lacks.
inline constexpr const char* UNKNOWN_PLAYER = "Unknown Player";
std::string aliasOrUnknown(const std::optional<AliasMap>& aliases, const std::string& playerID);

// The unread counts of a reply's `chat`: an object, or null when there are none.
nlohmann::json unreadCountsFrom(const nlohmann::json& chat);
int unreadSum(const nlohmann::json& counts);
// A player's count as received, when it is above 0.
std::optional<nlohmann::json> unreadCountFor(const nlohmann::json& counts, const std::string& playerID);

// The player's running total in a score text, when it holds one as a number.
std::optional<nlohmann::json> playerTotal(const std::optional<std::string>& currentScore, const std::string& me);

// A value as a text shows it: texts as sent, whole numbers without a point, others to 14 digits.
std::string shownValue(const nlohmann::json& value);

}
