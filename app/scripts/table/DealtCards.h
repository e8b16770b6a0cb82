#pragma once
// The player's dealt cards on a turn: the column at the right edge, dragging onto the free places of the
// own board (or the pineapple discard place), the highlight of the chosen place and the sorting.

#include "app/scripts/table/Card.h"
#include "app/scripts/table/CardPlacement.h"
#include "app/scripts/table/TableMeasurements.h"

#include "platform/Touch.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
class Group;
class Primitive;
class RoundedRect;
class Runtime;
}

namespace app {

class DeckImages;

class DealtCards {
public:
    DealtCards(platform::Runtime& runtime, const TableMeasurements& measurements, DeckImages& deck,
        std::shared_ptr<platform::Group> view);

    CardPlacement& placement() { return m_placement; }
    const CardPlacement& placement() const { return m_placement; }

    // The cards in the column, in the given order, draggable.
    void drawPlayableCardsSorted(const std::vector<std::string>& codes);
    // The "EC" picture on the Next arrow's spot, as the discard place.
    void drawPineappleDiscard();
    // Re-lays the cards on no place, in the dealt order sorted by `order`.
    void redrawPlayableCards(const std::vector<std::string>& dealtOrder, CardOrder order);
    void setDraggable(bool draggable);
    void setDiscardVisible(bool visible);

    // Runs after every drop, placed or not.
    std::function<void()> onPlacementChanged;

    bool onDragCard(const std::string& code, const platform::TouchEvent& event);
    // Every card picture this drawing made (the column's), for the clean-up.
    const std::vector<std::shared_ptr<platform::DisplayObject>>& cardObjects() const { return m_cardObjects; }
    std::shared_ptr<platform::DisplayObject> discardPicture() const;
    std::shared_ptr<platform::DisplayObject> highlight() const;
    void removeAll();

private:
    bool handleSettingCard(const platform::Primitive& card);
    void drawTargetRectangle(const TargetLocation* place, const std::shared_ptr<platform::Primitive>& card);

    platform::Runtime& m_runtime;
    const TableMeasurements& m_measurements;
    DeckImages& m_deck;
    std::shared_ptr<platform::Group> m_view;
    CardPlacement m_placement;
    std::map<std::string, std::shared_ptr<platform::Primitive>> m_images;
    std::vector<std::shared_ptr<platform::DisplayObject>> m_cardObjects;
    std::set<std::string> m_draggable;
    std::optional<TargetKey> m_currentTargetIndex;
    std::shared_ptr<platform::RoundedRect> m_highlight;
    std::shared_ptr<platform::Primitive> m_discard;
    platform::Point m_dragOffset;
};

}
