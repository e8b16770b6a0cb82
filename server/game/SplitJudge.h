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

    // Left unset when made without braces: boards of them are filled before they are read.
    struct Share {
        double points;
        int wins; // 1 won, 0 tied, -1 lost against the other board's row
        bool entry; // a top row that earns fantasy land, played outside it
    };
    Share share(int row, HandRank rank) const;

    // What a board in order is worth, its rows' shares summed as `points` and `wins` (its top row's
    // `entry`); `ranks` serves a board played in fantasy land, whose keeping it takes every row.
    double inOrder(double points, int wins, bool entry, const BoardRanks& ranks) const;
    double misset() const { return m_misset; }

private:
    const FinishJudge& m_judge;
    const PreparedRules& m_rules;
    double m_misset;
    double m_theirFantasy { 0 };
    std::array<int, 3> m_theirRoyalty {};
    bool m_theirsMisset { false };
};

}
