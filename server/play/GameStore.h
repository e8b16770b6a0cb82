#pragma once
// The games tables: one row per game, its two players, and each round's record as the server keeps it.

#include "server/store/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace play {

enum class GameStatus { INVITED, PLAYING, FINISHED, DECLINED };

struct GameRow {
    std::string gameID;
    std::string creatorID;
    std::string invitedID;
    std::string scoringData; // the rules text exactly as the creator sent it
    int rounds { 1 };
    GameStatus status { GameStatus::INVITED };
    int currentRound { 1 };
    std::optional<std::string> winner; // a player id or "TIE"; none for a withdrawn game
    std::optional<std::string> quitBy;
    std::int64_t createdAt { 0 };
    std::int64_t lastPlayedAt { 0 };
    std::optional<std::int64_t> finishedAt;

    bool operator==(const GameRow&) const = default;
    bool hasPlayer(const std::string& playerID) const { return playerID == creatorID || playerID == invitedID; }
    std::string opponentOf(const std::string& playerID) const { return playerID == creatorID ? invitedID : creatorID; }
};

struct RoundRow {
    int round { 1 };
    std::uint64_t seed { 0 };
    std::string gameData; // the whole record of the round
    std::optional<std::string> scoreDetail;
    std::optional<std::int64_t> scoredAt;

    bool operator==(const RoundRow&) const = default;
};

// A game with one of its rounds and its players' aliases, as one read brings them.
struct TableRow {
    GameRow game;
    std::optional<RoundRow> round; // none when the round asked for does not exist
    std::string creatorAlias; // empty when the account is gone
    std::string invitedAlias;
};

// A game of a games list: the row, whether the player moved on from it, and its current round's record.
struct ListedGame {
    GameRow game;
    bool movedOn { false };
    std::string gameData;
};

struct PlayerAlias {
    std::string playerID;
    std::string alias;
    std::string avatar;
};

class GameStore {
public:
    explicit GameStore(store::Database& db) : m_db(db) { }

    store::Database& database() { return m_db; }

    std::optional<GameRow> findGame(const std::string& gameID);
    // A new game with its players and its first round's record.
    void insertGame(const GameRow& game, const RoundRow& first);
    // Writes the status, round, winner and times of a game row.
    void updateGame(const GameRow& game);

    std::optional<RoundRow> findRound(const std::string& gameID, int round);
    // The game with its round `round`, or with its current round when `round` is above it. Inside a
    // write transaction it locks the game's row first, as findGame does.
    std::optional<TableRow> findTable(const std::string& gameID, int round);
    // Whether a round of the game was ever scored (a round cut short by a give-up is not).
    bool hasScoredRound(const std::string& gameID);
    void saveRound(const std::string& gameID, const RoundRow& round);

    void setMovedOn(const std::string& gameID, const std::string& playerID);
    void recordTurn(const std::string& gameID, const std::string& playerID, std::int64_t now);

    // Every game of the player but declined and withdrawn invitations, the latest played first.
    std::vector<GameRow> gamesOf(const std::string& playerID);
    // The same with each game's current record; with `waitingOnly`, only the games the player has
    // not moved on from, so a list costs what it may show, not every game ever finished.
    std::vector<ListedGame> listedGamesOf(const std::string& playerID, bool waitingOnly);
    // The player and everyone the player has had a game with (declined invitations aside), by id.
    std::vector<PlayerAlias> aliasesAround(const std::string& playerID);
    // People other than the player and the computer who played a turn since `since` and have no
    // open game with the player.
    std::vector<std::string> randomOpponentsFor(const std::string& playerID, std::int64_t since);

private:
    std::vector<GameRow> readGames(store::Statement statement);

    store::Database& m_db;
};

std::string statusText(GameStatus status);

}
