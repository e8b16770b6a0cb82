/*
 * Builds the games lists of one player and the map of names that goes with them. gameSummaries
 * reads the rows, asks the given RecordViews for the view of each started game, and passes a
 * callback that makes one through ViewMaker. belongsTo then decides what is listed, and summaryOf
 * turns an entry into its reply object. The same belongsTo test also decides whether a view gets
 * its text, so the two uses must stay in step.
 */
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
    std::shared_ptr<const RecordView> view; // the current round's, absent while the invitation is open
    bool movedOn { false };
};

// An empty state means the round is in play, so the turn decides. A finished round awaits both
// players, and a finished game awaits each one until that player moves on.
bool awaitsPlayer(const Summarised& entry, const RecordView* view, const std::string& playerID)
{
    if (!view)
        return false;
    if (view->state.empty())
        return view->whosTurn == playerID;
    if (view->state == server::game::ROUND_DONE)
        return true;
    return view->state == server::game::GAME_DONE && !entry.movedOn;
}

// `view`: the entry's record, if it has one.
bool belongsTo(ListKind kind, const Summarised& entry, const RecordView* view, const std::string& playerID)
{
    if (kind == ListKind::ALL)
        return true;
    // An open invitation has no view, so awaitsPlayer says no to it; the row itself has to tell,
    // and only for the invited side.
    const bool invitationToPlayer = entry.game.status == GameStatus::INVITED && entry.game.invitedID == playerID;
    return awaitsPlayer(entry, view, playerID) || (kind == ListKind::YOUR_TURN && invitationToPlayer);
}

http::Reply summaryOf(Summarised&& entry, const std::string& playerID)
{
    GameRow& game = entry.game;
    // For a game of 3 rounds this is 4 once the player has moved on, the same number
    // incrementRound asks for.
    const int roundID = entry.movedOn ? game.rounds + 1 : game.currentRound;
    http::Reply summary;
    summary["game_id"] = game.gameID;
    summary["finished"] = game.status == GameStatus::FINISHED ? 1 : 0;
    summary["date_last_played"] = dateText(game.lastPlayedAt);
    summary["player_id"] = game.opponentOf(playerID);
    summary["creator_id"] = game.creatorID;
    summary["scoring_data"] = std::move(game.scoringData);
    summary["current_round"] = game.currentRound;
    summary["rounds"] = game.rounds;
    summary["round_id"] = roundID;
    summary["game_data"] = entry.view ? *entry.view->text : "";
    return summary;
}

// Makes the views of one request's records; games of one rules text share one reading of it.
class ViewMaker {
public:
    // Keeps a reference to the id, so the string must outlive the maker.
    explicit ViewMaker(const std::string& playerID) : m_playerID(playerID) { }

    // The record's view, with its text when `wantsText` asks for it.
    template <typename WantsText>
    RecordView make(const GameRow& game, const std::string& gameData, const WantsText& wantsText)
    {
        // The list query brings no seed or score columns, so the row carries 0 and empty values in
        // their place.
        const Game record = recordOf(RoundRow { game.currentRound, 0, gameData, {}, {} });
        RecordView view { record.state(), record.m_whosTurn, std::nullopt };
        // State and turn are set before this because the test reads them; the text is made only
        // for a view that passes.
        if (wantsText(view))
            view.text = server::game::viewFor(record, rulesFor(game), m_playerID).serialize();
        return view;
    }

private:
    // The returned reference stays good while more rules are added, since a std::map does not move
    // its elements.
    const server::game::ScoringRules& rulesFor(const GameRow& game)
    {
        auto known = m_rulesByText.find(game.scoringData);
        if (known == m_rulesByText.end())
            known = m_rulesByText.emplace(game.scoringData, rulesOf(game)).first;
        return known->second;
    }

    const std::string& m_playerID;
    std::map<std::string, server::game::ScoringRules> m_rulesByText;
};

}

std::string dateText(std::int64_t unixSeconds)
{
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm parts {};
    // Converts to UTC in a local struct, not in the buffer gmtime shares between calls. 86400
    // gives "1970-01-02 00:00:00".
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

http::Reply gameSummaries(store::Database& db, RecordViews& views, const std::string& playerID, ListKind kind)
{
    GameStore games(db);
    ViewMaker maker(playerID);
    http::Reply list = http::Reply::array();
    // For the two narrower kinds the query already drops games the player moved on from, so their
    // records are not read.
    for (ListedGame& listed : games.listedGamesOf(playerID, kind != ListKind::ALL)) {
        Summarised entry { std::move(listed.game), nullptr, listed.movedOn };
        // Only a listed game's record is shown.
        const auto shown = [&](const RecordView& view) { return belongsTo(kind, entry, &view, playerID); };
        if (entry.game.status != GameStatus::INVITED)
            entry.view = views.viewOf(entry.game.gameID, playerID, listed.gameData, entry.game.scoringData, shown,
                [&] { return maker.make(entry.game, listed.gameData, shown); });
        // Tested for each game, as an invitation never went through `shown`.
        if (belongsTo(kind, entry, entry.view.get(), playerID))
            list.push_back(summaryOf(std::move(entry), playerID));
    }
    return list;
}

http::Reply aliasMap(store::Database& db, const std::string& playerID)
{
    // Starts as an object so that no players gives an empty map, not a null.
    http::Reply map = http::Reply::object();
    for (const PlayerAlias& player : GameStore(db).aliasesAround(playerID))
        map[player.playerID] = { { "alias", player.alias }, { "avatar", player.avatar } };
    return map;
}

}
