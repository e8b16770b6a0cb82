#include "server/play/GameSummaries.h"

#include "server/game/PlayerView.h"
#include "server/play/GameFlow.h"

#include <ctime>
#include <map>

namespace play {

namespace {

using server::game::Game;

struct Summarised {
    GameRow game;
    std::optional<Game> record; // the current round's, absent while the invitation is open
    bool movedOn { false };
};

bool awaitsPlayer(const Summarised& entry, const std::string& playerID)
{
    if (!entry.record)
        return false;
    const std::string state = entry.record->state();
    if (state.empty())
        return entry.record->m_whosTurn == playerID;
    if (state == server::game::ROUND_DONE)
        return true;
    return state == server::game::GAME_DONE && !entry.movedOn;
}

bool belongsTo(ListKind kind, const Summarised& entry, const std::string& playerID)
{
    if (kind == ListKind::ALL)
        return true;
    const bool invitationToPlayer = entry.game.status == GameStatus::INVITED && entry.game.invitedID == playerID;
    return awaitsPlayer(entry, playerID) || (kind == ListKind::YOUR_TURN && invitationToPlayer);
}

// `rules` is read only when there is a record to show.
http::Reply summaryOf(const Summarised& entry, const server::game::ScoringRules* rules, const std::string& playerID)
{
    const GameRow& game = entry.game;
    const int roundID = entry.movedOn ? game.rounds + 1 : game.currentRound;
    http::Reply summary;
    summary["game_id"] = game.gameID;
    summary["finished"] = game.status == GameStatus::FINISHED ? 1 : 0;
    summary["date_last_played"] = dateText(game.lastPlayedAt);
    summary["player_id"] = game.opponentOf(playerID);
    summary["creator_id"] = game.creatorID;
    summary["scoring_data"] = game.scoringData;
    summary["current_round"] = game.currentRound;
    summary["rounds"] = game.rounds;
    summary["round_id"] = roundID;
    summary["game_data"] = entry.record ? server::game::viewFor(*entry.record, *rules, playerID).serialize() : "";
    return summary;
}

}

std::string dateText(std::int64_t unixSeconds)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm parts {};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

http::Reply gameSummaries(store::Database& db, const std::string& playerID, ListKind kind)
{
    GameStore games(db);
    // Games of one rules text share one reading of it.
    std::map<std::string, server::game::ScoringRules> rulesByText;
    http::Reply list = http::Reply::array();
    for (ListedGame& listed : games.listedGamesOf(playerID, kind != ListKind::ALL)) {
        Summarised entry { std::move(listed.game), std::nullopt, listed.movedOn };
        if (entry.game.status != GameStatus::INVITED)
            entry.record = recordOf(RoundRow { entry.game.currentRound, 0, std::move(listed.gameData), {}, {} });
        if (!belongsTo(kind, entry, playerID))
            continue;
        const server::game::ScoringRules* rules = nullptr;
        if (entry.record) {
            auto known = rulesByText.find(entry.game.scoringData);
            if (known == rulesByText.end())
                known = rulesByText.emplace(entry.game.scoringData, rulesOf(entry.game)).first;
            rules = &known->second;
        }
        list.push_back(summaryOf(entry, rules, playerID));
    }
    return list;
}

http::Reply aliasMap(store::Database& db, const std::string& playerID)
{
    http::Reply map = http::Reply::object();
    for (const PlayerAlias& player : GameStore(db).aliasesAround(playerID))
        map[player.playerID] = { { "alias", player.alias }, { "avatar", player.avatar } };
    return map;
}

}
