#pragma once
// Where the dealt cards of a turn lie: the drop places of the own board, the place chosen under a dragged
// card, and whether the turn is complete. No drawing here.

#include "platform/Geometry.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr int UNPLACED = -1;

struct TargetLocation {
    double x { 0 };
    double y { 0 };
    double width { 0 };
    double height { 0 };
    int handType { 0 };
    std::string cardSet;

    bool isFree() const { return cardSet.empty(); }
};

// A place's key: its index among the row places, or the discard place.
struct TargetKey {
    bool isDiscard { false };
    size_t index { 0 };
    bool operator==(const TargetKey&) const = default;
};

// 0: no overlap (sharing an edge is none); 10: the place's centre lies inside the rectangle; else 1.
int checkOverlap(const TargetLocation& place, const platform::Bounds& rectangle);

class CardPlacement {
public:
    // Row places in slot order: top row left to right, then the middle and the bottom row.
    void addRowPlace(TargetLocation place) { m_places.push_back(std::move(place)); }
    void setDiscardPlace(TargetLocation place) { m_discard = std::move(place); }
    void addCard(const std::string& code) { m_playableCards[code] = UNPLACED; }

    // The first free place in slot order with the highest overlap score, none when nothing overlaps.
    std::optional<TargetKey> choosePlace(const platform::Bounds& rectangle) const;
    const TargetLocation* place(const TargetKey& key) const;
    // Lifting a card frees the place it lay on.
    void lift(const std::string& code);
    void drop(const std::string& code, const std::optional<TargetKey>& key);

    // Every card on a place, and in a turn that needs one, a card on the discard place.
    bool handsAllPlaced(bool needsDiscard) const;
    // Cards still unplaced (or never entered), in the order given.
    std::vector<std::string> unplaced(const std::vector<std::string>& dealtOrder) const;
    // (code, place type) of every placed card, row places in slot order, then the discard.
    std::vector<std::pair<std::string, int>> placements() const;

    const std::vector<TargetLocation>& rowPlaces() const { return m_places; }
    const std::optional<TargetLocation>& discardPlace() const { return m_discard; }
    const std::map<std::string, int>& playableCards() const { return m_playableCards; }

private:
    TargetLocation* mutablePlace(const TargetKey& key);

    std::vector<TargetLocation> m_places;
    std::optional<TargetLocation> m_discard;
    std::map<std::string, int> m_playableCards;
};

}
