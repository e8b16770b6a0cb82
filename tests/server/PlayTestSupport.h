#pragma once
// Two people (or one and the computer) playing games by the protocol alone, on the real server.

#include "tests/server/ServerFixture.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace servertest {

// A built-in rules text by its name, with `m_rounds` set to `rounds` (and the other edits given).
std::string builtInRules(const std::string& name, int rounds, bool fantasyLand = true);

// A hand as a player's view shows it.
struct SeenHand {
    std::array<std::vector<std::string>, 3> rows;
    std::vector<std::string> dealt;
    std::optional<std::string> discard;
    nlohmann::json cardOrders; // null when absent
    nlohmann::json raw;
};

SeenHand handIn(const nlohmann::json& roundState, const std::string& player);
nlohmann::json gameDataOf(const nlohmann::json& roundState);

// The turn a player makes with the cards dealt: bottom row first, then middle, then top; in a
// turn with a discard the first card dealt is discarded; a completed board's joker is `jokerCard`.
struct Turn {
    std::array<std::vector<std::string>, 3> added;
    std::optional<std::string> discard;
    std::optional<std::string> jokerCard;
};
Turn plainTurn(const SeenHand& hand, bool withDiscard, const std::string& jokerCard = "AS");
// The whole `gameData` to send: the view received with the player's hand as after the turn.
std::string submittedGameData(const nlohmann::json& roundState, const std::string& player, const Turn& turn);

class PlayTable {
public:
    explicit PlayTable(TestServer& server) : m_server(server) { }

    std::string newGameID(const Login& creator) const;
    nlohmann::json createGame(const Login& creator, const std::string& opponentID, const std::string& rules,
        const std::string& gameID) const;
    // Creates and accepts a game; its id.
    std::string startGame(const Login& creator, const Login& invited, const std::string& rules) const;

    nlohmann::json state(const Login& who, const std::string& gameID, int round) const;
    nlohmann::json sendTurn(const Login& who, const std::string& gameID, int round, const std::string& gameData) const;
    // Plays the turn the player was dealt, as `plainTurn` makes it.
    nlohmann::json playTurn(const Login& who, const std::string& gameID, bool pineapple, const std::string& jokerCard = "AS") const;
    nlohmann::json deal(const Login& who, const std::string& gameID, int scoredRound) const;
    // Both players play until the round is scored; every reply is checked for the opponent's hidden cards.
    nlohmann::json playRound(const Login& a, const Login& b, const std::string& gameID, bool pineapple) const;

private:
    TestServer& m_server;
};

// The viewer's reply shows nothing of the other player's that the viewer may not see.
void expectOpponentHidden(const nlohmann::json& roundState, const std::string& viewer, const std::string& opponent);

std::string whoseTurn(const nlohmann::json& roundState);
std::string gameState(const nlohmann::json& roundState);
int roundOf(const nlohmann::json& roundState);

// A deck seed whose first `cards` cards hold the joker.
std::uint64_t seedDealingJokerWithin(std::size_t cards);
bool dealsJokerWithin(std::uint64_t seed, std::size_t cards);

// Games played in memory by the server's own rules, every round dealt from the deck of `seed`, both
// players placing as `plainTurn` does. Whether the game's creator enters fantasy land in round 1:
bool entersFantasyLand(const std::string& rules, std::uint64_t seed);
// ... and, dealt the whole hand at once in round 2, ends that round below zero with a board that is not
// mis-set, so that the punishment multiplier applies and its chip shows.
bool punishesFantasyLand(const std::string& rules, std::uint64_t seed);

}
