/*
 * Looks up a board's rows in the shared hand tables, turning codes into card ids in one small
 * array that each row overwrites.
 */
#include "server/game/BoardRanks.h"

namespace server::game {

namespace {

// Writes one id per code, so `ids` needs room for all of them.
bool readRow(const std::vector<std::string>& codes, CardId* ids)
{
    for (std::size_t index = 0; index < codes.size(); ++index) {
        std::optional<CardId> id = parseCardId(codes[index]);
        if (!id)
            return false;
        ids[index] = *id;
    }
    return true;
}

}

std::optional<BoardRanks> rankBoard(const TarrowindHand& hand)
{
    std::array<CardId, 5> ids {};
    BoardRanks ranks;
    const HandTables& tables = HandTables::get();
    for (int row = SHORT; row <= LONG; ++row) {
        // The size is checked first, so readRow cannot write past the five ids; the short row uses
        // only the first three.
        if (hand.m_rows[row].size() != ROW_CAPACITY[row] || !readRow(hand.m_rows[row], ids.data()))
            return std::nullopt;
        ranks.rows[row] = row == SHORT ? tables.three(ids[0], ids[1], ids[2]) : tables.five(ids[0], ids[1], ids[2], ids[3], ids[4]);
    }
    return ranks;
}

}
