#pragma once

#include "server/game/Simulation.h"

#include <algorithm>
#include <span>

namespace server::game {

// What a row of each strength is worth (its royalty and its chance against the other board), by row.
using RowWorth = std::array<std::vector<double>, 3>;

// What a finished board of this player's is worth: against the other board's finish when it is known,
// else by what its rows are worth against the other board's likely finishes, else on its own.
struct FinishJudge {
    const ScoreModel& model;
    bool inFantasyLand { false };
    const BoardRanks* theirs { nullptr };
    bool theirsInFantasyLand { false };
    const RowWorth* worth { nullptr };
    double missetAversion { 0 }; // held against a mis-set beyond its score, when judged by `worth`

    double operator()(const BoardRanks& mine) const
    {
        if (theirs)
            return model.value(mine, inFantasyLand, *theirs, theirsInFantasyLand);
        if (!worth)
            return model.ownWorth(mine, inFantasyLand);
        if (mine.isMisset())
            return model.ownWorth(mine, inFantasyLand) - missetAversion;
        double value = model.earnsFantasyLand(mine, inFantasyLand) ? model.fantasyWorth() : 0;
        for (int row = SHORT; row <= LONG; ++row)
            value += (*worth)[row][mine.rows[row]];
        return value;
    }

    // Every mis-set board is worth the same, whatever its rows: it loses them all and earns nothing.
    double missetValue() const { return (*this)(BoardRanks { { 1, 0, 0 } }); }
};

// Each strength a full row holding the joker may have, one for each card the joker may stand as: every
// rank, and in a five-card row whose other cards share a suit both that suit and another (only a flush
// cares). `visit` gets each strength; the joker is put back after. Returns the stand-ins tried.
template <typename Visit>
int forEachJokerStandIn(CardId* cards, int capacity, const HandTables& tables, Visit visit)
{
    CardId* joker = std::find(cards, cards + capacity, JOKER_ID);
    int suit = -1;
    bool suited = true;
    for (int index = 0; index < capacity; ++index) {
        if (cards[index] == JOKER_ID)
            continue;
        if (suit < 0)
            suit = suitIndexOf(cards[index]);
        else if (suit != suitIndexOf(cards[index]))
            suited = false;
    }
    suit = std::max(suit, 0);
    const int suits = capacity == 5 && suited ? 2 : 1;
    for (int trial = 0; trial < suits; ++trial) {
        for (int rank = 2; rank <= ACE; ++rank) {
            *joker = cardId(rank, (suit + trial) & 3);
            visit(tables.row(cards, capacity));
        }
    }
    *joker = JOKER_ID;
    return suits * (ACE - 1);
}

// The board finished as well as it can be when the cards to come are known: `cards` (as many as the
// board has free places) put into the free places so that the finish is worth most. A joker among
// them stands, row by row from the bottom, as the strongest card that keeps the row below the one under it.
struct KnownFinish {
    double value { -1e18 };
    bool misset { true }; // no setting of these cards keeps the rows in order
    BoardRanks ranks;
    double work { 0 }; // boards looked at, a joker's trials counted as boards
};
KnownFinish bestKnownFinish(const SimBoard& board, std::span<const CardId> cards, const FinishJudge& judge);

// The board finished when every card to come but the last is known, as a player who sets them one by one
// may finish it: `cards` (one fewer than the free places) set so that the finish is worth most on
// average over `lastCards`, each as likely to fill the place left, a mis-set held `missetAversion` below
// its score. The value is that average; `misset` says most of the last cards mis-set the setting, and
// `ranks` is its finish with the first of them. One last card at least; the first 8 count. Beyond 9 free
// places the finish knows the first last card.
KnownFinish bestFinishBeforeLast(const SimBoard& board, std::span<const CardId> cards, std::span<const CardId> lastCards,
    const FinishJudge& judge, double missetAversion);

// The board finished when every card to come but the last two is known: `cards` (two fewer than the free
// places) set so that the finish is worth most on average over `secondCards`, each as likely to come
// next and each put in the open place where it is worth most on average over `lastCards` in the place
// then left (a mis-set held `missetAversion` below its score). The value is that average; `misset` says
// most of the chosen finishes are mis-set, and `ranks` is one of them. The first 4 second cards and last
// cards count; they are other cards than each other's. Beyond 8 free places, or with the joker, the
// finish knows the first second card.
KnownFinish bestFinishBeforeLastTwo(const SimBoard& board, std::span<const CardId> cards, std::span<const CardId> secondCards,
    std::span<const CardId> lastCards, const FinishJudge& judge, double missetAversion);

}
