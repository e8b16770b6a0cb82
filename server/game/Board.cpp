/*
 * Turns the card codes of a board's rows into hand values, failing as a whole if one row is short.
 */
#include "server/game/Board.h"

namespace server::game {

std::vector<Card> parseCards(const std::vector<std::string>& codes)
{
    std::vector<Card> cards;
    for (const std::string& code : codes) {
        if (std::optional<Card> card = parseCard(code))
            cards.push_back(*card);
    }
    return cards;
}

Expected<BoardValue> evaluateBoard(const TarrowindHand& hand)
{
    BoardValue board;
    for (int row = SHORT; row <= LONG; ++row) {
        std::vector<Card> cards = parseCards(hand.m_rows[row]);
        // The second count catches codes parseCards left out: five codes with a joker give only
        // four cards.
        if (hand.m_rows[row].size() != ROW_CAPACITY[row] || cards.size() != ROW_CAPACITY[row])
            return fail("The board is not complete.");
        board.rows[row] = evaluateRow(cards);
    }
    return board;
}

}
