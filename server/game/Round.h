#pragma once

#include "server/game/Expected.h"
#include "server/game/Game.h"
#include "server/game/RoundScore.h"
#include "server/game/ScoringRules.h"

#include <cstdint>
#include <optional>
#include <string>

namespace server::game {

// How many cards a hand's next turn deals, and how many of them are discarded.
struct TurnShape {
    std::size_t cards { 0 };
    std::size_t discards { 0 };
};

// The first turn deals 5, later turns 1 (pineapple: 3, one discarded); fantasy land deals 13 (pineapple:
// 14, one discarded) at once. A complete board gets nothing.
TurnShape nextTurnShape(const TarrowindHand& hand, bool fantasy, bool pineapple);
// The shape of the turn a hand is now playing (its dealt, unplaced cards).
TurnShape currentTurnShape(const TarrowindHand& hand, bool fantasy, bool pineapple);

// The creator starts odd rounds, the invited player even ones.
std::string starterOfRound(const Game& game, int round);
// Cards both hands have drawn from the round's deck: the next card's position.
std::size_t cardsDealt(const Game& game);

// A record before acceptance: players, round 1, totals 0, no hands and no `m_whosTurn`.
Game newInvitation(const std::string& gameID, const std::string& creator, const std::string& invited);
// Round 1 dealt: the creator is to play with five cards (or a whole fantasy-land hand).
Expected<Game> startGame(const Game& invitation, const ScoringRules& rules, std::uint64_t seed);
// The round after a scored one ("roundDone"), dealt from a new deck; the starter alternates.
Expected<Game> dealNextRound(const Game& scored, const ScoringRules& rules, std::uint64_t seed);

// A record moved on after `player` placed a turn: the next player (skipping a complete board) is
// dealt, or, both boards complete, the round is scored ("roundDone", or "gameDone" with the winner
// after the last round; `m_whosTurn` then names the next round's starter).
struct RoundProgress {
    Game game;
    std::optional<RoundScores> scores;
};
Expected<RoundProgress> passTurn(Game game, const ScoringRules& rules, std::uint64_t seed, const std::string& player);

// Giving up a running game: "gameDone", `m_quit` true, the other player wins. A round not yet scored
// gets zero scores so the table has something to show.
Expected<RoundProgress> giveUp(const Game& game, const std::string& quitter);

}
