#pragma once
// The games the Next arrow visits, in order: from the games list, or reloaded from the server.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace app {

struct NextGameEntry {
    std::string gameID;
    nlohmann::json roundID;
    bool shown { false };
};

class NextGameQueue {
public:
    // The games list's queue as handed over; entries without a game id are left out.
    static NextGameQueue fromParams(const nlohmann::json& list);
    // One entry per listed game ("game_id", "current_round"); a reply that is no list gives none.
    static NextGameQueue fromListReply(const std::string& body);

    void markShown(const std::string& gameID);
    // The first entry not yet shown, marked shown.
    std::optional<NextGameEntry> getNextGame();

    const std::vector<NextGameEntry>& entries() const { return m_entries; }

private:
    std::vector<NextGameEntry> m_entries;
};

// A game id as scenes and replies carry it: a text, or a number written in decimal.
std::optional<std::string> gameIDOf(const nlohmann::json& value);

}
