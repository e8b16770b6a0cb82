/*
 * Makes a copy of the stored game with the cards one viewer may not see masked. Hands other than
 * the viewer's go through opponentView, which masks the held cards and the discard, then either
 * blanks the board or trims the card orders to it. What to hide is decided from the stored record,
 * not from the copy being changed.
 */
#include "server/game/PlayerView.h"

#include <algorithm>

namespace server::game {

namespace {

bool isScored(const Game& game)
{
    if (game.state() == ROUND_DONE)
        return true;
    // Giving up mid-round also ends in GAME_DONE, so the boards must be full as well, or quitting
    // would uncover a hidden fantasy-land board.
    return game.state() == GAME_DONE
        && std::all_of(game.m_playerHands.begin(), game.m_playerHands.end(),
            [](const auto& entry) { return entry.second.isComplete(); });
}

void hideWholeBoard(TarrowindHand& hand)
{
    for (auto& row : hand.m_rows)
        std::fill(row.begin(), row.end(), std::string(CARD_BACK));
    hand.m_cardOrders.reset();
    hand.m_jokerPlacement = -1;
    hand.m_jokerValue.reset();
    hand.m_jokerWhichHand = -1;
}

void keepOrdersOfBoard(TarrowindHand& hand)
{
    if (!hand.m_cardOrders)
        return;
    const std::vector<std::string> board = hand.boardCodes();
    // The orders are keyed by card code, so an entry for a held or discarded card would name that
    // card.
    std::erase_if(*hand.m_cardOrders,
        [&](const auto& entry) { return std::find(board.begin(), board.end(), entry.first) == board.end(); });
    if (!hand.m_cardOrders->contains(std::string(JOKER)))
        hand.m_jokerPlacement = -1;
}

TarrowindHand opponentView(TarrowindHand hand, bool hidden)
{
    std::fill(hand.m_playableCards.begin(), hand.m_playableCards.end(), std::string(CARD_BACK));
    hand.m_discard.reset();
    if (hidden)
        hideWholeBoard(hand);
    else
        keepOrdersOfBoard(hand);
    return hand;
}

}

Game viewFor(const Game& stored, const ScoringRules& rules, const std::string& viewer)
{
    Game view = stored;
    const bool scored = isScored(stored);
    for (auto& [player, hand] : view.m_playerHands) {
        if (player == viewer)
            continue;
        const bool hidden = stored.isInFantasyLand(player) && !rules.fantasyLandVisible() && !scored;
        hand = opponentView(std::move(hand), hidden);
    }
    return view;
}

}
