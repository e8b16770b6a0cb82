/*
 * Keeps track of which card lies on which place and finds the place for a dropped card.
 * choosePlace scores the free places with checkOverlap, lift takes a card off its place and drop
 * puts it on the chosen one. The state is held twice, as the card in each place and as the hand
 * type per card in m_playableCards. lift changes only the first, so a drop has to follow before
 * the two agree again.
 */
#include "app/scripts/table/CardPlacement.h"

#include "records/TarrowindHand.h"

#include <algorithm>

namespace app {

using records::TarrowindHand;

// For a place from 0 to 100 both ways, a rectangle from 40 to 140 covers the centre at 50 and
// scores 10, while one from 60 to 160 scores 1. Edges that merely touch score 0.
int checkOverlap(const TargetLocation& place, const platform::Bounds& r)
{
    double left = place.x;
    double top = place.y;
    double right = place.x + place.width;
    double bottom = place.y + place.height;
    bool overlaps = left < r.right && r.left < right && top < r.bottom && r.top < bottom;
    if (!overlaps)
        return 0;
    double centerX = left + place.width / 2;
    double centerY = top + place.height / 2;
    bool coversCentre = r.left < centerX && centerX < r.right && r.top < centerY && centerY < r.bottom;
    return coversCentre ? 10 : 1;
}

std::optional<TargetKey> CardPlacement::choosePlace(const platform::Bounds& rectangle) const
{
    std::optional<TargetKey> chosen;
    int best = 0;
    auto consider = [&](const TargetLocation& place, TargetKey key) {
        if (!place.isFree())
            return;
        int score = checkOverlap(place, rectangle);
        // Only a strictly better score replaces the choice, so on a tie the earlier place wins,
        // and the discard, considered last, loses.
        if (score > best) {
            best = score;
            chosen = key;
        }
    };
    for (size_t index = 0; index < m_places.size(); ++index)
        consider(m_places[index], { false, index });
    if (m_discard)
        consider(*m_discard, { true, 0 });
    return chosen;
}

// Gives null for a discard that does not exist or an index past the end.
const TargetLocation* CardPlacement::place(const TargetKey& key) const
{
    if (key.isDiscard)
        return m_discard ? &*m_discard : nullptr;
    return key.index < m_places.size() ? &m_places[key.index] : nullptr;
}

TargetLocation* CardPlacement::mutablePlace(const TargetKey& key)
{
    // Shares the const lookup; removing const is allowed because this method runs on a non-const
    // object.
    return const_cast<TargetLocation*>(static_cast<const CardPlacement*>(this)->place(key));
}

void CardPlacement::lift(const std::string& code)
{
    for (auto& place : m_places) {
        if (place.cardSet == code)
            place.cardSet.clear();
    }
    if (m_discard && m_discard->cardSet == code)
        m_discard->cardSet.clear();
}

void CardPlacement::drop(const std::string& code, const std::optional<TargetKey>& key)
{
    TargetLocation* target = key ? mutablePlace(*key) : nullptr;
    // Without a free target the card is recorded as unplaced, and a card already lying there
    // stays.
    if (!target || !target->isFree()) {
        m_playableCards[code] = UNPLACED;
        return;
    }
    target->cardSet = code;
    m_playableCards[code] = target->handType;
}

// A single unplaced card decides the answer. With no cards recorded, the result is true unless a
// discard is needed.
bool CardPlacement::handsAllPlaced(bool needsDiscard) const
{
    bool discarded = false;
    for (const auto& [code, type] : m_playableCards) {
        if (type == UNPLACED)
            return false;
        discarded = discarded || type == TarrowindHand::DISCARD;
    }
    return !needsDiscard || discarded;
}

// Follows the dealt order rather than the order of m_playableCards; a code not recorded there
// counts as unplaced.
std::vector<std::string> CardPlacement::unplaced(const std::vector<std::string>& dealtOrder) const
{
    std::vector<std::string> codes;
    for (const auto& code : dealtOrder) {
        auto found = m_playableCards.find(code);
        if (found == m_playableCards.end() || found->second == UNPLACED)
            codes.push_back(code);
    }
    return codes;
}

// Lists the filled places in their own order, with the discard last.
std::vector<std::pair<std::string, int>> CardPlacement::placements() const
{
    std::vector<std::pair<std::string, int>> result;
    for (const auto& place : m_places) {
        if (!place.isFree())
            result.emplace_back(place.cardSet, place.handType);
    }
    if (m_discard && !m_discard->isFree())
        result.emplace_back(m_discard->cardSet, TarrowindHand::DISCARD);
    return result;
}

}
