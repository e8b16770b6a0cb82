/*
 * Turns a game record, or a lone hand, into the view the computer chooses its turn from, with card
 * codes parsed into numeric ids. Both computerView overloads fill the computer's own side through
 * readOwnHand; the one given a game also reads the other player's rows. ComputerView::unseen then
 * works backwards from the filled view, so any card missing from it counts as still to come.
 */
#include "server/game/ComputerView.h"

#include "server/game/PlayerView.h"
#include "server/game/TurnCheck.h"
#include "server/game/Round.h"

#include <algorithm>

namespace server::game {

namespace {

std::vector<CardId> idsOf(const std::vector<std::string>& codes)
{
    std::vector<CardId> ids;
    for (const std::string& code : codes) {
        // A code that does not parse is skipped, so the result can be shorter than the input.
        if (std::optional<CardId> id = parseDealtId(code))
            ids.push_back(*id);
    }
    return ids;
}

void readOwnHand(ComputerView& view, const TarrowindHand& hand, bool fantasy, const ScoringRules& rules)
{
    for (int row = SHORT; row <= LONG; ++row)
        view.rows[row] = idsOf(hand.m_rows[row]);
    view.dealt = idsOf(hand.m_playableCards);
    view.discards = currentTurnShape(hand, fantasy, rules.pineapple()).discards;
    // Without card orders, discarded stays empty and unseen() still offers the cards thrown away.
    view.fantasy = fantasy;
    // Own discards: every card dealt this round that is neither on the board nor in hand now.
    if (hand.m_cardOrders) {
        std::vector<std::string> kept = hand.boardCodes();
        kept.insert(kept.end(), hand.m_playableCards.begin(), hand.m_playableCards.end());
        for (const auto& [code, order] : *hand.m_cardOrders) {
            if (std::find(kept.begin(), kept.end(), code) == kept.end()) {
                if (std::optional<CardId> id = parseDealtId(code))
                    view.discarded.push_back(*id);
            }
        }
    }
}

}

std::optional<CardId> parseDealtId(std::string_view code)
{
    if (code == JOKER)
        return JOKER_ID;
    return parseCardId(code);
}

std::string dealtCode(CardId id) { return id == JOKER_ID ? std::string(JOKER) : cardCode(cardOf(id)); }

std::vector<CardId> ComputerView::unseen(bool withJoker) const
{
    // Ids index this array directly, with one slot beyond the CARD_IDS ordinary cards. Asking for
    // the joker runs the loop below one id further, to CARD_IDS itself.
    std::array<bool, CARD_IDS + 1> known {};
    auto mark = [&](const std::vector<CardId>& ids) {
        for (CardId id : ids)
            known[id] = true;
    };
    for (int row = SHORT; row <= LONG; ++row) {
        mark(rows[row]);
        mark(opponentRows[row]);
    }
    mark(dealt);
    mark(discarded);
    std::vector<CardId> cards;
    for (CardId id = 0; id < CARD_IDS + (withJoker ? 1 : 0); ++id) {
        if (!known[id])
            cards.push_back(id);
    }
    return cards;
}

ComputerView computerView(const Game& stored, const ScoringRules& rules, const std::string& computer, std::uint64_t seed)
{
    // Read from the record as it would be shown to this player, never from the stored one.
    const Game seen = viewFor(stored, rules, computer);
    ComputerView view;
    view.seed = seed;
    view.lastRound = seen.round() >= rules.rounds();
    // A player without a hand leaves the matching fields at their defaults.
    if (const TarrowindHand* own = seen.hand(computer))
        readOwnHand(view, *own, seen.isInFantasyLand(computer), rules);
    const std::string other = seen.otherPlayer(computer);
    if (const TarrowindHand* theirs = seen.hand(other)) {
        for (int row = SHORT; row <= LONG; ++row)
            view.opponentRows[row] = idsOf(theirs->m_rows[row]);
        view.opponentFantasy = seen.isInFantasyLand(other);
    }
    return view;
}

// The opponent's rows and lastRound keep their defaults here, so unseen() also returns whatever
// the other player holds.
ComputerView computerView(const TarrowindHand& hand, bool fantasy, const ScoringRules& rules, std::uint64_t seed)
{
    ComputerView view;
    view.seed = seed;
    readOwnHand(view, hand, fantasy, rules);
    return view;
}

}
