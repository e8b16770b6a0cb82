#pragma once

#include "server/game/Expected.h"
#include "server/game/TarrowindHand.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::game {

inline constexpr std::string_view ROUND_DONE = "roundDone";
inline constexpr std::string_view GAME_DONE = "gameDone";
inline constexpr std::string_view TIE = "TIE";

// The game record of one round as the server keeps it (the `gameData` text). The stored form holds
// everything; `viewFor` (PlayerView.h) makes what one player may see. Fields are named as their JSON
// keys; absent values are left out of the JSON.
struct Game {
    std::optional<std::string> m_id;
    std::optional<std::vector<std::string>> m_players; // creator first, then the invited player
    std::optional<std::string> m_whoStartsRound;
    std::optional<std::string> m_whosTurn; // absent until the invitation is accepted
    std::optional<int> m_round;
    std::optional<std::map<std::string, long long>> m_currentTotalScore;
    // Player id -> round-number text -> the player's hand of the next round is dealt in fantasy land.
    std::optional<std::map<std::string, std::map<std::string, bool>>> m_fantasyLand;
    std::optional<int> m_turns { 0 };
    std::optional<std::string> m_winner;
    std::map<std::string, TarrowindHand> m_playerHands;
    std::optional<std::string> m_gameState;
    std::optional<nlohmann::json> m_quit;

    int round() const { return m_round.value_or(1); }
    std::string state() const { return m_gameState.value_or(""); }
    bool isPlaying() const { return state().empty(); }
    bool isAccepted() const { return m_whosTurn.has_value(); }
    bool hasQuit() const { return m_quit && !m_quit->is_null() && *m_quit != false; }
    // The player id to play while the round is played, else the state text.
    std::string whoseTurn() const;
    bool isPlayer(const std::string& id) const;
    // The other player of the game, or "" for an id that is not a player.
    std::string otherPlayer(const std::string& id) const;
    long long total(const std::string& id) const;
    // The hand of this round is dealt in fantasy land: the flag stored under the previous round.
    bool isInFantasyLand(const std::string& id) const;
    const TarrowindHand* hand(const std::string& id) const;
    TarrowindHand* hand(const std::string& id);

    // The JSON form: totals and fantasy flags as JSON texts, each hand as its own JSON text.
    nlohmann::json toJson() const;
    std::string serialize() const;
    static Expected<Game> unserialize(std::string_view text);
};

}
