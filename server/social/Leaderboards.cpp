#include "server/social/Leaderboards.h"

#include "server/social/Players.h"
#include "server/social/Records.h"
#include "server/social/Weeks.h"

#include <string>

namespace social {

namespace {

// A board read from its running totals (`totals` as t): the rows rank by t.rate_key, then by
// `second`, then by alias and id, the order of the board's index, so reading stops at the
// hundredth row.
struct Board {
    std::string totals;  // "player_records t"
    std::string wanted;  // a condition on t; may use ?1 to ?3 for the week
    std::string second;  // "t.won"
    std::string columns; // what each row adds after the player's four columns
};

struct WeekBinding {
    const WeekFilter* week { nullptr };

    void bind(store::Statement& statement) const
    {
        if (week)
            statement.bind(1, week->start).bind(2, week->pineapple).bind(3, week->jokers);
    }
};

template <typename Row>
nlohmann::ordered_json readBoard(store::Database& db, const Board& board, const WeekBinding& week, Row addColumns)
{
    auto rows = db.query("SELECT a.player_id, a.alias, a.avatar, a.location, " + board.columns + " FROM " + board.totals
        + " JOIN accounts a ON a.player_id = t.player_id WHERE " + board.wanted + " ORDER BY t.rate_key DESC, "
        + board.second + " DESC, t.alias COLLATE NOCASE, t.player_id LIMIT " + std::to_string(MAX_LIST_ROWS));
    week.bind(rows);
    auto ranked = nlohmann::ordered_json::array();
    while (rows.step()) {
        nlohmann::ordered_json row;
        row["rank"] = int(ranked.size()) + 1;
        const nlohmann::ordered_json player = playerJson(readPlayer(rows));
        for (const auto& [key, value] : player.items())
            row[key] = value;
        addColumns(rows, row);
        ranked.push_back(std::move(row));
    }
    return ranked;
}

// Columns 4 to 6: won, loss, tie.
void addRecord(const store::Statement& statement, nlohmann::ordered_json& row)
{
    const WinLossRecord record { statement.integer(4), statement.integer(5), statement.integer(6), std::nullopt };
    const nlohmann::ordered_json counts = record.toJson();
    for (const auto& [key, value] : counts.items())
        row[key] = value;
}

const std::string WEEK_WANTED = "t.week_start = ?1 AND t.pineapple = ?2 AND t.jokers = ?3";

}

nlohmann::ordered_json lifetimeBoard(store::Database& db)
{
    // The minimum is written into the text so that the board's partial index serves it.
    const Board board { "player_records t", "t.played >= " + std::to_string(LIFETIME_MIN_GAMES), "t.won",
        "t.won, t.loss, t.tie" };
    return readBoard(db, board, {}, addRecord);
}

nlohmann::ordered_json weeklyWinBoard(store::Database& db, const WeekFilter& week)
{
    const Board board { "weekly_records t", WEEK_WANTED, "t.won", "t.won, t.loss, t.tie" };
    return readBoard(db, board, { &week }, addRecord);
}

nlohmann::ordered_json pointsPerRoundBoard(store::Database& db, const WeekFilter& week)
{
    const Board board { "weekly_points t", WEEK_WANTED + " AND t.rounds >= " + std::to_string(WEEKLY_MIN_ROUNDS),
        "t.rounds", "t.rounds, t.points" };
    return readBoard(db, board, { &week }, [](const store::Statement& statement, nlohmann::ordered_json& row) {
        row["total_rounds"] = statement.integer(4);
        row["points_per_round"] = ratio(statement.integer(5), statement.integer(4));
    });
}

}
