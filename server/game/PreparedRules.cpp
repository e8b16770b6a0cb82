/*
 * Reads a rules set once into flat tables, so that later scoring indexes arrays instead of asking
 * the rules again. The constructor prices the strengths in HandTables for the three rows and puts
 * the fantasy-land thresholds on the same scale. earnsFantasyLand can then compare a board's ranks
 * with them directly.
 */
#include "server/game/PreparedRules.h"

#include <algorithm>
#include <optional>

namespace server::game {

namespace {

constexpr HandRank NEVER = 0xffff;

}

PreparedRules::PreparedRules(const ScoringRules& rules)
    : win(rules.win())
    , scoop(rules.scoop())
    , fantasyLandLose(rules.fantasyLandLose())
    , rounds(rules.rounds())
    , royaltiesOnLosingHand(rules.royaltiesOnLosingHand())
    , fantasyLand(rules.fantasyLand())
{
    const HandTables& tables = HandTables::get();
    // The rules price a row by its category and leading rank alone, so one question per pair of them.
    // Indexed by category, leading rank and royal flush; unset until asked.
    std::vector<std::optional<int>> asked(static_cast<std::size_t>(Category::FIVE_OF_A_KIND) * 32 + 32);
    for (int row = SHORT; row <= LONG; ++row) {
        royalties[row].resize(tables.rankCount());
        // The rows have royalties of their own, so the answers kept for the row before must be
        // forgotten.
        std::fill(asked.begin(), asked.end(), std::nullopt);
        for (std::size_t rank = 0; rank < tables.rankCount(); ++rank) {
            const HandValue& value = tables.value(static_cast<HandRank>(rank));
            // A category has 32 slots, two for each leading rank: an ace (14) lands on slot 28,
            // and a royal flush on 29, so that it can have its own price.
            std::optional<int>& worth = asked[static_cast<std::size_t>(value.category) * 32 + static_cast<std::size_t>(value.ranks[0] & 15) * 2 + (value.isRoyalFlush() ? 1 : 0)];
            if (!worth)
                worth = row == SHORT ? rules.topRoyalty(value) : row == MIDDLE ? rules.middleRoyalty(value) : rules.bottomRoyalty(value);
            royalties[row][rank] = *worth;
        }
    }
    for (FantasyThreshold which : { FantasyThreshold::ENTER, FantasyThreshold::STAY_TOP, FantasyThreshold::STAY_MIDDLE, FantasyThreshold::STAY_BOTTOM }) {
        const std::optional<HandValue> threshold = rules.threshold(which);
        thresholds[static_cast<int>(which)] = threshold ? tables.rankOf(*threshold) : NEVER;
    }
}

bool PreparedRules::earnsFantasyLand(const BoardRanks& board, bool playedInFantasyLand) const
{
    if (!fantasyLand || board.isMisset())
        return false;
    // Reaching the threshold exactly is enough. NEVER is tested by itself, so a threshold the
    // rules leave out is met by no row.
    auto meets = [&](int row, FantasyThreshold which) {
        const HandRank threshold = thresholds[static_cast<int>(which)];
        return threshold != NEVER && board.rows[row] >= threshold;
    };
    if (!playedInFantasyLand)
        return meets(SHORT, FantasyThreshold::ENTER);
    return meets(SHORT, FantasyThreshold::STAY_TOP) || meets(MIDDLE, FantasyThreshold::STAY_MIDDLE) || meets(LONG, FantasyThreshold::STAY_BOTTOM);
}

}
