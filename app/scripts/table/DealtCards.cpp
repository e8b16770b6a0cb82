/*
 * Draws the cards dealt for a turn and turns touches on them into places on the board. Drawing a
 * card enters its code in the image map, the draggable set and the CardPlacement, and a touch is
 * handled only while the first two still hold the code. During a drag, each move asks the
 * placement for the best free place and keeps the answer in m_currentTargetIndex; the release
 * hands that answer back to the placement and runs onPlacementChanged, by which the owner updates
 * its buttons.
 */
#include "app/scripts/table/DealtCards.h"

#include "app/scripts/table/DeckImages.h"
#include "records/TarrowindHand.h"

#include "platform/Runtime.h"

#include <algorithm>

namespace app {

using records::TarrowindHand;

namespace {

const platform::Colour HIGHLIGHT_RED { 242, 50, 38, 255 };

platform::Bounds rectangleOf(const platform::DisplayObject& card)
{
    double left = platform::getLeft(card);
    double top = platform::getTop(card);
    return { left, top, left + card.width(), top + card.height() };
}

}

DealtCards::DealtCards(platform::Runtime& runtime, const TableMeasurements& measurements, DeckImages& deck,
    std::shared_ptr<platform::Group> view)
    : m_runtime(runtime)
    , m_measurements(measurements)
    , m_deck(deck)
    , m_view(std::move(view))
{
}

void DealtCards::drawPlayableCardsSorted(const std::vector<std::string>& codes)
{
    const TableMeasurements& m = m_measurements;
    int index = 0;
    for (const std::string& code : codes) {
        // The first CARDS_PER_COLUMN cards fill the column at the edge, place 0 at the top; the
        // card at index CARDS_PER_COLUMN starts the second column at place 0, and that column
        // takes all the rest.
        int column = index < CARDS_PER_COLUMN ? 0 : 1;
        int place = column == 0 ? index : index - CARDS_PER_COLUMN;
        auto card = m_deck.getCard(code, m_view);
        card->setSize(m.card.width, m.card.height);
        card->setReferencePoint(platform::ReferencePoint::TopLeft);
        double right = m.contentWidth - 5 - column * m.cardSpacing.width;
        card->setPosition(right - m.card.width, m.top + 5 + place * m.cardSpacing.height);
        card->onTouch = [this, code](const platform::TouchEvent& event) { return onDragCard(code, event); };
        m_images[code] = card;
        // The joker can come back from the deck as the same picture, so a picture already listed
        // is not added again and removeAll meets it once.
        if (std::find(m_cardObjects.begin(), m_cardObjects.end(), card) == m_cardObjects.end())
            m_cardObjects.push_back(card);
        m_draggable.insert(code);
        m_placement.addCard(code);
        ++index;
    }
}

void DealtCards::drawPineappleDiscard()
{
    const TableMeasurements& m = m_measurements;
    m_discard = m_deck.getCard("EC", m_view);
    m_discard->setSize(m.card.width, m.card.height);
    m_discard->setReferencePoint(platform::ReferencePoint::CenterLeft);
    m_discard->setPosition(m.nextButton.x, m.nextButton.y);
    m_discard->setName("discard");
    // The picture is positioned by the middle of its left edge but a place by its top left corner,
    // hence half a card height less: y 100 with a height of 40 gives a top of 80.
    m_placement.setDiscardPlace({ m.nextButton.x, m.nextButton.y - m.card.height / 2, m.card.width, m.card.height,
        TarrowindHand::DISCARD, "" });
}

void DealtCards::redrawPlayableCards(const std::vector<std::string>& dealtOrder, CardOrder order)
{
    std::vector<std::string> codes;
    for (const std::string& code : m_placement.unplaced(dealtOrder)) {
        auto image = m_images.find(code);
        if (image == m_images.end())
            continue;
        // The old picture leaves the screen and both containers before the card is drawn again;
        // left behind, it would stay visible under the new one. Cards lying on a place are not in
        // the unplaced list and keep their pictures.
        image->second->removeSelf();
        std::erase(m_cardObjects, image->second);
        m_images.erase(image);
        codes.push_back(code);
    }
    sortCardCodes(codes, order);
    drawPlayableCardsSorted(codes);
}

// The set is rebuilt from the pictures, so enabling also covers cards already on a place, which
// can then be lifted again.
void DealtCards::setDraggable(bool draggable)
{
    m_draggable.clear();
    if (!draggable)
        return;
    for (const auto& [code, image] : m_images)
        m_draggable.insert(code);
}

void DealtCards::setDiscardVisible(bool visible)
{
    if (m_discard)
        m_discard->setVisible(visible);
}

bool DealtCards::onDragCard(const std::string& code, const platform::TouchEvent& event)
{
    auto found = m_images.find(code);
    if (found == m_images.end() || !m_draggable.contains(code))
        return true;
    std::shared_ptr<platform::Primitive> card = found->second;
    bool hasFocus = m_runtime.focus() == card;
    switch (event.phase) {
    case platform::TouchPhase::Began:
        card->toFront();
        m_runtime.setFocus(card);
        // Lifting comes before the first move, so that the place the card lay on is free and can
        // be chosen again in the same drag.
        m_placement.lift(code);
        // The offset keeps the touched spot of the card under the finger: a card at x 100 touched
        // at 110 gives -10, and a move to 150 puts it at 140.
        m_dragOffset = { card->x() - event.x, card->y() - event.y };
        break;
    case platform::TouchPhase::Moved:
        if (!hasFocus)
            break;
        card->setPosition(event.x + m_dragOffset.x, event.y + m_dragOffset.y);
        handleSettingCard(*card);
        break;
    case platform::TouchPhase::Ended:
    case platform::TouchPhase::Cancelled:
        if (!hasFocus)
            break;
        if (const TargetLocation* place = m_currentTargetIndex ? m_placement.place(*m_currentTargetIndex) : nullptr) {
            card->setPosition(place->x, place->y);
            if (m_highlight)
                m_highlight->setVisible(false);
        }
        // The drop is recorded also without a target, which leaves the card unplaced where it was
        // released. The index is cleared only afterwards, or the next press could reuse it.
        m_placement.drop(code, m_currentTargetIndex);
        m_currentTargetIndex.reset();
        if (onPlacementChanged)
            onPlacementChanged();
        m_runtime.setFocus(nullptr);
        break;
    }
    return true;
}

bool DealtCards::handleSettingCard(const platform::Primitive& card)
{
    m_currentTargetIndex = m_placement.choosePlace(rectangleOf(card));
    auto self = m_images.find(card.name());
    drawTargetRectangle(m_currentTargetIndex ? m_placement.place(*m_currentTargetIndex) : nullptr,
        self == m_images.end() ? nullptr : self->second);
    return m_currentTargetIndex.has_value();
}

void DealtCards::drawTargetRectangle(const TargetLocation* place, const std::shared_ptr<platform::Primitive>& card)
{
    if (!place) {
        if (m_highlight)
            m_highlight->setVisible(false);
        m_currentTargetIndex.reset();
        return;
    }
    // The highlight is made once, at the size of the first place chosen, and later only moved and
    // shown. Being new it would cover the dragged card, so that card is raised again.
    if (!m_highlight) {
        m_highlight = m_runtime.display().newRoundedRect(m_view, place->width, place->height, 5);
        m_highlight->setFillColour(HIGHLIGHT_RED);
        m_highlight->setAlpha(0.6);
        m_highlight->setReferencePoint(platform::ReferencePoint::TopLeft);
        m_highlight->setName("highlight");
        if (card)
            card->toFront();
    }
    m_highlight->setVisible(true);
    m_highlight->setPosition(place->x, place->y);
}

std::shared_ptr<platform::DisplayObject> DealtCards::discardPicture() const
{
    return m_discard;
}

std::shared_ptr<platform::DisplayObject> DealtCards::highlight() const
{
    return m_highlight;
}

void DealtCards::removeAll()
{
    // The touch handlers hold a pointer to this object, so they are cleared before the pictures
    // are let go, in case a picture is still held elsewhere.
    for (const auto& image : m_cardObjects) {
        image->onTouch = nullptr;
        image->removeSelf();
    }
    m_cardObjects.clear();
    m_images.clear();
    if (m_highlight)
        m_highlight->removeSelf();
    if (m_discard)
        m_discard->removeSelf();
    m_highlight.reset();
    m_discard.reset();
}

}
