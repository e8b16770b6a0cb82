#pragma once
// One player of the opponent lists ("getOpponents.php", "browseOpponents.php", "searchOpponents.php"),
// with the records of won, lost and tied games shown beside the name.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr const char* RANDOM_OPPONENT = "Random Opponent";

struct WinLossRecord {
    std::string won;
    std::string loss;
    std::string tie;

    // "won/loss/tie " as the rows show it, with the closing blank.
    std::string text() const;
    // The first element of an array, when it is an object with `won`.
    static std::optional<WinLossRecord> first(const nlohmann::json& records);
};

struct OpponentRecord {
    // The random row: `playerID` -1 marks it; ordinary records carry `player_id` instead.
    static constexpr int RANDOM = -1;

    nlohmann::json record;
    std::string playerID;
    std::string alias;
    nlohmann::json avatarID;
    std::optional<std::string> location;
    std::optional<WinLossRecord> overall;
    std::optional<WinLossRecord> versus;

    bool isRandom() const;
    static OpponentRecord fromJson(const nlohmann::json& record);
    static nlohmann::json randomRecord();
};

// The records of a reply in the order received; a reply that is no JSON array holds none, and elements
// that are not objects are left out.
std::vector<OpponentRecord> opponentsFromReply(const std::string& body);

}
