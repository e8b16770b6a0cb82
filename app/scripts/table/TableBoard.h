#pragma once
// One player's board on the table: the label with the running total, the three rows with turn numbers
// and empty places; also the variant icons and the opponent's dealt cards.

#include "app/scripts/table/CardPlacement.h"
#include "app/scripts/table/TableMeasurements.h"

#include "platform/Display.h"
#include "records/TarrowindHand.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

class DeckImages;
using records::TarrowindHand;

inline constexpr const char* GREEN_TOTAL_CHIP = "images/green_chip2.png";
inline constexpr const char* RED_TOTAL_CHIP = "images/red_chip2.png";
inline constexpr const char* PINEAPPLE_ICON = "images/pineapple.png";
inline constexpr const char* FANTASY_LAND_ICON = "images/fantasy_land_chip.png";
inline constexpr const char* JOKER_ICON = "images/Joker.png";

class TableBoard {
public:
    TableBoard(platform::Display& display, const TableMeasurements& measurements, DeckImages& deck, std::string font);

    // How many cards are dealt at the screen's right edge, which the name labels keep clear of.
    void setDealtCards(size_t count) { m_dealtCards = count; }
    // Label and rows from (x, y) downward; y ends past the board. Places go to `places` for the own board.
    BoardRows drawBoard(const std::shared_ptr<platform::Group>& group, const TarrowindHand& hand,
        const std::string& alias, std::optional<double> total, double x, double& y, CardPlacement* places);
    double drawPlayerLabel(const std::shared_ptr<platform::Group>& group, const std::string& alias,
        std::optional<double> total, double x, double y);
    void drawCards(const std::shared_ptr<platform::Group>& group, const TarrowindHand& hand, double x, double y,
        int capacity, int row, CardPlacement* places);

    // Pineapple, fantasy land and joker icons for the switches that are on, bottom-right on the screen.
    std::shared_ptr<platform::Group> displayScoringHints(const std::shared_ptr<platform::Group>& parent,
        const nlohmann::json& rules, double iconHeight);
    // Bottom-right upward in columns of eight, not draggable.
    std::vector<std::shared_ptr<platform::DisplayObject>> drawOtherPlayersCards(
        const std::shared_ptr<platform::Group>& parent, const TarrowindHand& hand);

private:
    void drawTurnMarks(const std::shared_ptr<platform::Group>& group, const TarrowindHand& hand,
        const std::string& code, bool isJokerValue, double x, double y);

    platform::Display& m_display;
    const TableMeasurements& m_measurements;
    DeckImages& m_deck;
    std::string m_font;
    size_t m_dealtCards { 0 };
};

// Places a group's content so its bottom-left corner lies on (x, y), moving its origin only.
void placeByBottomLeft(platform::Group& group, double x, double y);
void placeByBottomRight(platform::Group& group, double x, double y);

}
