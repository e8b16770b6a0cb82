#include "server/game/SplitJudge.h"

namespace server::game {

SplitJudge::SplitJudge(const FinishJudge& judge)
    : m_judge(judge)
    , m_rules(judge.model.rules())
    , m_misset(judge.missetValue())
{
    if (!judge.theirs)
        return;
    m_theirsMisset = judge.theirs->isMisset();
    for (int row = SHORT; row <= LONG; ++row)
        m_theirRoyalty[row] = m_rules.royalty(row, judge.theirs->rows[row]);
    m_theirFantasy = judge.model.earnsFantasyLand(*judge.theirs, judge.theirsInFantasyLand) ? judge.model.fantasyWorth() : 0;
}

SplitJudge::Share SplitJudge::share(int row, HandRank rank) const
{
    Share share {};
    share.entry = row == SHORT && !m_judge.inFantasyLand && m_judge.model.earnsFantasyLand(BoardRanks { { rank, rank, rank } }, false);
    const int royalty = m_rules.royalty(row, rank);
    if (!m_judge.theirs) {
        share.points = m_judge.worth ? (*m_judge.worth)[row][rank] : royalty;
        return share;
    }
    if (m_theirsMisset) {
        share.wins = 1;
        share.points = m_rules.win + royalty;
        return share;
    }
    const HandRank theirs = m_judge.theirs->rows[row];
    share.wins = rank == theirs ? 0 : rank > theirs ? 1 : -1;
    int points = share.wins * m_rules.win;
    if (m_rules.royaltiesOnLosingHand || share.wins == 1)
        points += royalty;
    if (m_rules.royaltiesOnLosingHand || share.wins == -1)
        points -= m_theirRoyalty[row];
    share.points = points;
    return share;
}

double SplitJudge::inOrder(double points, int wins, bool entry, const BoardRanks& ranks) const
{
    const bool earns = m_judge.inFantasyLand ? m_judge.model.earnsFantasyLand(ranks, true) : entry;
    const double fantasy = earns ? m_judge.model.fantasyWorth() : 0;
    if (!m_judge.theirs)
        return fantasy + points;
    double total = points + (wins == 3 ? m_rules.scoop : wins == -3 ? -m_rules.scoop : 0);
    if ((m_judge.inFantasyLand && total < 0) || (m_judge.theirsInFantasyLand && total > 0))
        total *= m_rules.fantasyLandLose;
    return total + fantasy - m_theirFantasy;
}

}
