/*
 * Turns the game summaries of a server reply into list entries, sorts them by what they ask of the
 * player and words what each row shows. createDataObjectForList builds one entry, sortEntries
 * orders them through compare and listTier, and makeGameIDList takes the sorted entries to queue
 * the games that await the player. The rest reads chat counts, scores and values for display.
 * Nothing is kept between calls, and JSON of an unexpected type mostly becomes an empty result
 * instead of an error.
 */
#include "app/scripts/lobby/GameListEntry.h"

#include "app/scripts/shell/NumberText.h"
#include "app/scripts/shell/Reply.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace app {

namespace {

using Json = nlohmann::json;

// These are compared with optional texts, and an empty optional equals none of them, so a missing
// state needs no test of its own.
constexpr const char* ROUND_DONE = "roundDone";
constexpr const char* GAME_DONE = "gameDone";
constexpr const char* TIE = "TIE";

// Ids are compared as texts; a whole number that stands for one is read as its digits.
std::optional<std::string> idText(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    // The number 42 and the text "42" both become "42". Fractions, booleans and null give no id.
    if (value.is_number_integer())
        return value.dump();
    return std::nullopt;
}

std::optional<std::string> idField(const Json& object, const char* key)
{
    auto found = object.find(key);
    return found == object.end() ? std::nullopt : idText(*found);
}

// The four fields the lobby reads from the game record; the record stays undecoded otherwise.
void readGameData(GameListEntry& entry, const std::string& gameData)
{
    // A text that does not parse yields a discarded value, which is no object, so the entry keeps
    // its unset fields.
    Json record = Json::parse(gameData, nullptr, false);
    if (!record.is_object())
        return;
    entry.whoseTurn = idField(record, "m_whosTurn");
    // listTier asks only whether a turn is present, so an empty one has to count as none.
    if (entry.whoseTurn && entry.whoseTurn->empty())
        entry.whoseTurn.reset();
    entry.gameState = idField(record, "m_gameState");
    entry.winner = idField(record, "m_winner");
    // The score is kept as JSON text whether it came as text or as an object, so playerTotal has
    // one form to parse.
    Json score = fieldOf(record, "m_currentTotalScore");
    if (score.is_string())
        entry.currentScore = score.get<std::string>();
    else if (score.is_object())
        entry.currentScore = score.dump();
}

// Dates order by value within a kind; numbers before texts, a missing date last.
int dateKind(const Json& date)
{
    if (date.is_number())
        return 1;
    if (date.is_string())
        return 2;
    return 0;
}

bool isLater(const Json& a, const Json& b)
{
    // The higher kind counts as later. As compare puts later dates first, the list shows texts,
    // then numbers, then entries without a date.
    int kindA = dateKind(a), kindB = dateKind(b);
    if (kindA != kindB)
        return kindA > kindB;
    if (kindA == 1)
        return a.get<double>() > b.get<double>();
    // Texts are compared character by character, which follows time for forms such as "2024-01-02"
    // against "2023-12-31", with the year first and fixed widths.
    if (kindA == 2)
        return a.get<std::string>() > b.get<std::string>();
    return false;
}

}

bool GameListEntry::isFinished() const
{
    return gameState == GAME_DONE;
}

std::optional<GameListEntry> createDataObjectForList(const Json& summary, const std::optional<AliasMap>& aliases)
{
    if (!summary.is_object())
        return std::nullopt;
    std::optional<std::string> gameID = idField(summary, "game_id");
    // A summary without an id is dropped, since nothing could open or queue the game later.
    if (!gameID || gameID->empty())
        return std::nullopt;
    GameListEntry entry;
    entry.gameID = gameID;
    entry.dateLastPlayed = fieldOf(summary, "date_last_played");
    entry.opponentID = idField(summary, "player_id").value_or("");
    // Without an alias map the names stay unset, and statusText falls back on UNKNOWN_PLAYER.
    if (aliases) {
        entry.opponent = aliases->alias(entry.opponentID);
        entry.avatar = aliases->avatar(entry.opponentID);
    }
    entry.creator = idField(summary, "creator_id").value_or("");
    Json scoring = fieldOf(summary, "scoring_data");
    entry.scoringData = scoring.is_string() ? scoring.get<std::string>() : std::string();
    entry.currentRound = fieldOf(summary, "current_round");
    entry.roundID = fieldOf(summary, "round_id");
    Json gameData = fieldOf(summary, "game_data");
    // Only game data that is present and empty marks a game as awaiting confirmation; missing data
    // does not. Such an entry has no turn, state or winner, because readGameData is skipped.
    entry.confirm = gameData.is_string() && gameData.get<std::string>().empty();
    if (gameData.is_string() && !entry.confirm)
        readGameData(entry, gameData.get<std::string>());
    return entry;
}

int listTier(const GameListEntry& entry, const std::string& me)
{
    // The order of the tests matters: a finished game goes last even if its record still names
    // this player's turn, and the player's own turn wins over a finished round.
    if (entry.isFinished())
        return 6;
    if (entry.whoseTurn == me)
        return 1;
    // An unconfirmed game made by someone else asks the player for an answer and ranks 2; one's
    // own waits for the other side and ranks 5.
    if (entry.confirm)
        return entry.creator != me ? 2 : 5;
    if (!entry.whoseTurn)
        return 5;
    return entry.gameState == ROUND_DONE ? 3 : 4;
}

bool compare(const GameListEntry& a, const GameListEntry& b, const std::string& me)
{
    int tierA = listTier(a, me), tierB = listTier(b, me);
    if (tierA != tierB)
        return tierA < tierB;
    // Entries of this tier count as equal, so the stable sort leaves them in the order in which
    // they came.
    if (tierA == 5)
        return false;
    // Aliases run backwards here, from Z to A, and an entry without one comes last.
    if (tierA == 2)
        return a.opponent.value_or("") > b.opponent.value_or("");
    return isLater(a.dateLastPlayed, b.dateLastPlayed);
}

void sortEntries(std::vector<GameListEntry>& entries, const std::string& me)
{
    std::stable_sort(entries.begin(), entries.end(),
        [&me](const GameListEntry& a, const GameListEntry& b) { return compare(a, b, me); });
}

Json makeGameIDList(const std::vector<GameListEntry>& sorted, const std::string& me)
{
    Json queue = Json::array();
    for (const GameListEntry& entry : sorted) {
        if (!entry.gameID)
            continue;
        // A game queues when it is in play and the player's turn, when a round is done, or when it
        // is finished and its round is the current one. The queue keeps the order of the sorted
        // list.
        bool inPlay = !entry.gameState || entry.gameState->empty();
        bool awaits = (inPlay && entry.whoseTurn == me) || entry.gameState == ROUND_DONE
            || (entry.isFinished() && entry.isCurrentRound());
        if (!awaits)
            continue;
        Json next = Json::object();
        next["gameID"] = *entry.gameID;
        next["roundID"] = entry.roundID;
        next["shown"] = false;
        queue.push_back(std::move(next));
    }
    return queue;
}

std::string aliasOrUnknown(const std::optional<AliasMap>& aliases, const std::string& playerID)
{
    if (aliases) {
        if (std::optional<std::string> alias = aliases->alias(playerID))
            return *alias;
    }
    return UNKNOWN_PLAYER;
}

StatusText statusText(const GameListEntry& entry, const std::string& me, const std::optional<AliasMap>& aliases)
{
    // A round that is done but not current falls through to the turn texts below.
    if (entry.gameState == ROUND_DONE && entry.isCurrentRound())
        return { "Round is done", true };
    // A tie is held in the winner field, so it must be caught before that field is looked up as a
    // player id.
    if (entry.isFinished() && entry.winner == TIE)
        return { "Game ended in tie", entry.isCurrentRound() };
    if (entry.isFinished())
        return { aliasOrUnknown(aliases, entry.winner.value_or("")) + " is the winner.", entry.isCurrentRound() };
    if (entry.whoseTurn == me)
        return { "Your Turn", true };
    return { entry.opponent.value_or(UNKNOWN_PLAYER) + "'s turn", false };
}

Json unreadCountsFrom(const Json& chat)
{
    // Anything but an object becomes null, which unreadSum and unreadCountFor both read as no
    // unread messages.
    return chat.is_object() ? chat : Json();
}

int unreadSum(const Json& counts)
{
    if (!counts.is_object())
        return 0;
    double sum = 0;
    for (const auto& [player, count] : counts.items()) {
        if (std::optional<double> number = numberOf(count))
            sum += *number;
    }
    // The sum is held as a double and limited before the cast, because converting a double beyond
    // the range of int is undefined. A negative sum gives 0.
    constexpr double MOST = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(sum, 0.0, MOST));
}

std::optional<Json> unreadCountFor(const Json& counts, const std::string& playerID)
{
    if (!counts.is_object())
        return std::nullopt;
    auto found = counts.find(playerID);
    if (found == counts.end())
        return std::nullopt;
    std::optional<double> number = numberOf(*found);
    // A count of zero is treated like a missing one, so the caller has a single case for nothing
    // to show.
    if (!number || *number <= 0)
        return std::nullopt;
    return *found;
}

std::optional<Json> playerTotal(const std::optional<std::string>& currentScore, const std::string& me)
{
    if (!currentScore)
        return std::nullopt;
    // Totals are keyed by player id: from {"42": 17}, player "42" gets 17. A total stored as text
    // is not accepted.
    Json totals = Json::parse(*currentScore, nullptr, false);
    if (!totals.is_object())
        return std::nullopt;
    auto found = totals.find(me);
    if (found == totals.end() || !found->is_number())
        return std::nullopt;
    return *found;
}

std::string shownValue(const Json& value)
{
    // A text is returned bare, because dump would put it in quotation marks. Null shows as
    // nothing, and other kinds appear as their JSON text.
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return value.dump();
    if (value.is_number_float())
        return shortestNumber(value.get<double>());
    if (value.is_null())
        return "";
    return value.dump();
}

}
