#pragma once
// The records and boards as running totals: each player's record, each pair's record and points,
// and the weekly records and points. The game scripts bring them up to date in the transaction that
// scores a round or finishes a game, so reading a board never re-reads history.

#include "server/game/RoundScore.h"
#include "server/store/Database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace social {

// The two players of a game and the rules switches its weekly boards are kept under.
struct GameSides {
    std::string creatorID;
    std::string invitedID;
    bool pineapple { false };
    bool jokers { false };
};

class Standings {
public:
    explicit Standings(store::Database& db) : m_db(db) { }

    // A new game (an invitation or a game at once): the two are each other's opponents from now on.
    void gameCreated(const GameSides& game, std::int64_t playedAt);
    // The game was played at `playedAt`; the pair's latest game moves there if it is later.
    void gamePlayed(const GameSides& game, std::int64_t playedAt);
    // An invitation withdrawn or declined: the game no longer makes the two opponents.
    void invitationDeclined(const GameSides& game);
    // Points of a round scored at `scoredAt`.
    void roundScored(const GameSides& game, const server::game::RoundScores& scores, std::int64_t scoredAt);
    // A finished game with its winner (a player id or "TIE"). A game given up before any round was
    // scored counts on no record: call this only for the games that count.
    void gameFinished(const GameSides& game, const std::string& winner, std::int64_t finishedAt);

private:
    void addResult(const std::string& playerID, const std::string& opponentID, const std::string& winner,
        const GameSides& game, std::int64_t weekStart);

    store::Database& m_db;
};

}
