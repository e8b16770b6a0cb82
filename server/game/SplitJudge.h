#pragma once

#include "server/game/KnownFinish.h"

namespace server::game {

// A judge's score of a finished board split by row: what a row of each strength brings on its own (its
// points against the other board's row, the royalties either side earns there), with the scoop, the
// fantasy-land factor and fantasy land itself put on top. A board whose rows vary in one row only is
// then judged by that row's share alone.
class SplitJudge {
public:
    explicit SplitJudge(const FinishJudge& judge);

    // Left unset when made without braces: tables of them are filled before they are read.
    struct Share {
        double points;
        int wins; // 1 won, 0 tied, -1 lost against the other board's row
        bool entry; // a top row that earns fantasy land, played outside it
    };
    Share share(int row, HandRank rank) const;

    // What a board in order is worth, its rows' shares summed as `points` and `wins` (its top row's
    // `entry`); `ranks` serves a board played in fantasy land, whose keeping it takes every row.
    double inOrder(double points, int wins, bool entry, const BoardRanks& ranks) const
    {
        const bool earns = m_inFantasyLand ? m_judge.model.earnsFantasyLand(ranks, true) : entry;
        return factored(points + m_scoop[static_cast<std::size_t>(wins + 3)]) + (earns ? m_fantasy : 0) - m_theirFantasy;
    }
    // No board in order whose rows' shares sum to at most `points`, with at most `wins` of them won and
    // earning fantasy land only with `entry`, is worth more than this.
    double bound(double points, int wins, bool entry) const
    {
        return factored(points + (wins >= 3 ? m_scoop[6] : 0)) + (entry || m_inFantasyLand ? m_fantasy : 0) - m_theirFantasy;
    }
    double misset() const { return m_misset; }

private:
    // The row and scoop points of a player in fantasy land that loses, or against one that wins, count
    // by the rules' factor.
    double factored(double total) const
    {
        return (m_loseFactored && total < 0) || (m_winFactored && total > 0) ? total * m_lose : total;
    }

    const FinishJudge& m_judge;
    const PreparedRules& m_rules;
    double m_misset;
    std::array<double, 7> m_scoop {}; // by the rows won less those lost, +3
    double m_fantasy;
    double m_theirFantasy { 0 };
    double m_lose;
    bool m_inFantasyLand;
    bool m_loseFactored { false };
    bool m_winFactored { false };
    std::array<int, 3> m_theirRoyalty {};
    HandRank m_entryFrom; // the weakest top row that earns fantasy land played outside it
    bool m_theirsMisset { false };
};

}
