/*
 * Works out from one judge what stays the same for the boards it scores, so that a single row can
 * then be scored by itself. The constructor finds the weakest top row that earns fantasy land and,
 * when there is another board, fills in the scoop points, that board's royalties and its fantasy
 * land. share() reads those fields for one row, and the header's inOrder() and bound() add the
 * rest to the summed shares. The judge and its rules are held by reference and must outlive this
 * object.
 */
#include "server/game/SplitJudge.h"

namespace server::game {

SplitJudge::SplitJudge(const FinishJudge& judge)
    : m_judge(judge)
    , m_rules(judge.model.rules())
    , m_misset(judge.missetValue())
    , m_fantasy(judge.model.fantasyWorth())
    , m_lose(judge.model.rules().fantasyLandLose)
    , m_inFantasyLand(judge.inFantasyLand)
{
    // Fantasy land is earned outside it by a top row from some strength up: found once, by halving.
    HandRank low = 0, high = static_cast<HandRank>(HandTables::get().rankCount());
    // Relies on earning never stopping as strength rises. When no strength earns it, `low` ends at
    // rankCount().
    while (low < high) {
        const HandRank middle = static_cast<HandRank>((low + high) / 2);
        if (judge.model.earnsFantasyLand(BoardRanks { { middle, middle, middle } }, false))
            high = middle;
        else
            low = static_cast<HandRank>(middle + 1);
    }
    // Inside fantasy land the threshold is put at rankCount(), as inOrder() asks the model about
    // the whole board there instead.
    m_entryFrom = judge.inFantasyLand ? static_cast<HandRank>(HandTables::get().rankCount()) : low;
    if (!judge.theirs)
        return;
    // Against the other board the rows score, and a player who wins or loses them all is scooped.
    m_scoop[0] = -m_rules.scoop;
    m_scoop[6] = m_rules.scoop;
    m_loseFactored = judge.inFantasyLand;
    m_winFactored = judge.theirsInFantasyLand;
    m_theirsMisset = judge.theirs->isMisset();
    for (int row = SHORT; row <= LONG; ++row)
        m_theirRoyalty[row] = m_rules.royalty(row, judge.theirs->rows[row]);
    m_theirFantasy = judge.model.earnsFantasyLand(*judge.theirs, judge.theirsInFantasyLand) ? judge.model.fantasyWorth() : 0;
}

SplitJudge::Share SplitJudge::share(int row, HandRank rank) const
{
    Share share {};
    share.entry = row == SHORT && rank >= m_entryFrom;
    const int royalty = m_rules.royalty(row, rank);
    if (!m_judge.theirs) {
        // `wins` stays 0 here, so inOrder() reads m_scoop[3], which is 0.
        share.points = m_judge.worth ? (*m_judge.worth)[row][rank] : royalty;
        return share;
    }
    // Each row counts as won, so three shares sum to 3 wins and reach m_scoop[6], the full scoop.
    if (m_theirsMisset) {
        share.wins = 1;
        share.points = m_rules.win + royalty;
        return share;
    }
    const HandRank theirs = m_judge.theirs->rows[row];
    share.wins = rank == theirs ? 0 : rank > theirs ? 1 : -1;
    int points = share.wins * m_rules.win;
    // With a win worth 1, our royalty 2 and theirs 4, a lost row gives -1 - 4 = -5, or -1 + 2 - 4
    // = -3 when losing hands keep royalties. A tie pays neither royalty unless they do.
    if (m_rules.royaltiesOnLosingHand || share.wins == 1)
        points += royalty;
    if (m_rules.royaltiesOnLosingHand || share.wins == -1)
        points -= m_theirRoyalty[row];
    share.points = points;
    return share;
}

}
