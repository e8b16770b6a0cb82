#pragma once
// The app's copy of one game as of one round, read leniently from its JSON form gameData (records/GameForm)
// and kept as read, so what the table sends back holds every value as it came. The server reads the same
// form strictly into its typed record (server/game/Game.h).

#include "records/TarrowindHand.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

using records::TarrowindHand;

class Game {
public:
    std::string serialize() const;
    // rules: the decoded scoring rules, of which only the pineapple switch is used. Returns false when the
    // text is not a JSON object; the record is then read as from an empty object.
    bool unserialize(const std::string& text, const nlohmann::json& rules);

    const std::optional<std::vector<std::string>>& getPlayers() const { return m_players; }
    // The player to play while a round is played, otherwise the state ("roundDone", "gameDone").
    std::optional<std::string> whoseTurn() const;
    bool isItMyTurn(const std::string& id) const;
    TarrowindHand* getPlayerHand(const std::string& id);
    const TarrowindHand* getPlayerHand(const std::string& id) const;
    // A round held as a numeric text counts as its number.
    std::optional<long long> getRound() const;
    std::optional<std::string> getOtherPlayer(const std::string& id) const;
    bool isWinning(const std::string& id) const;

    const std::optional<std::string>& id() const { return m_id; }
    const std::optional<std::string>& whosTurn() const { return m_whosTurn; }
    const std::optional<std::string>& gameState() const { return m_gameState; }
    const std::optional<std::string>& winner() const { return m_winner; }
    bool hasQuit() const;
    std::optional<double> getTotalScore(const std::string& id) const;
    // The players with a hand in the record, in id order.
    std::vector<std::string> getHandPlayers() const;

private:
    bool isInFantasyLand(const std::string& id) const;
    void readHands(const std::map<std::string, std::string>& hands, const nlohmann::json& rules);

    std::optional<std::string> m_id;
    std::optional<std::vector<std::string>> m_players;
    std::optional<std::string> m_whoStartsRound;
    std::optional<std::string> m_whosTurn;
    // Kept as read (a number, or a numeric text) so it goes back unchanged.
    std::optional<nlohmann::json> m_round;
    std::optional<nlohmann::json> m_currentTotalScore;
    std::optional<nlohmann::json> m_fantasyLand;
    std::optional<nlohmann::json> m_turns { 0 };
    std::optional<std::string> m_winner;
    std::optional<std::map<std::string, TarrowindHand>> m_playerHands;
    std::optional<std::string> m_gameState;
    std::optional<nlohmann::json> m_quit;
};

}
