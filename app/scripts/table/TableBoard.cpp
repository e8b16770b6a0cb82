/*
 * Draws a player's board from the label downward and the extras around it: variant icons and
 * another player's dealt cards. drawBoard moves y through the three rows and returns their
 * centres, while drawCards fills each row with cards, then with empty places up to its capacity,
 * and adds turn marks through drawTurnMarks. Name labels keep clear of the dealt cards by the
 * count given to setDealtCards, so that must be set before a board is drawn.
 */
#include "app/scripts/table/TableBoard.h"

#include <algorithm>

#include "records/ScoringRules.h"
#include "app/scripts/table/DeckImages.h"
#include "app/scripts/table/TableTexts.h"
#include "records/TarrowindHand.h"

namespace app {

namespace {

constexpr const char* JOKER_CODE = "RR";
const platform::Colour LABEL_GREEN { 105, 180, 79, 255 };
const platform::Colour MARK_GREY { 80, 80, 80, 255 };

}

TableBoard::TableBoard(platform::Display& display, const TableMeasurements& measurements, DeckImages& deck,
    std::string font)
    : m_display(display)
    , m_measurements(measurements)
    , m_deck(deck)
    , m_font(std::move(font))
{
}

BoardRows TableBoard::drawBoard(const std::shared_ptr<platform::Group>& group, const TarrowindHand& hand,
    const std::string& alias, std::optional<double> total, double x, double& y, CardPlacement* places)
{
    const TableMeasurements& m = m_measurements;
    BoardRows rows;
    drawPlayerLabel(group, alias, total, x, y);
    // The label takes one chip height plus 5. Its chip starts level with the top of a card centred
    // on the old y, so it ends 5 above the cards of the short row.
    y += m.chipSize + 5;
    const double step = m.cardSpacing.height + 2;
    rows.label = rows.shortHand = y;
    drawCards(group, hand, x, y, 3, TarrowindHand::SHORT, places);
    y += step;
    rows.middleHand = y;
    drawCards(group, hand, x, y, 5, TarrowindHand::MIDDLE, places);
    y += step;
    rows.longHand = y;
    drawCards(group, hand, x, y, 5, TarrowindHand::LONG, places);
    // Two steps rather than one leave an empty row's height before whatever is drawn next at y.
    y += 2 * step;
    return rows;
}

double TableBoard::drawPlayerLabel(const std::shared_ptr<platform::Group>& group, const std::string& alias,
    std::optional<double> total, double x, double y)
{
    const TableMeasurements& m = m_measurements;
    const double c = m.chipSize;
    const double left = x - m.card.width / 2;
    const double top = y - m.card.height / 2 + 0.25 * c;
    // The bar enters the group before the name, but its final width depends on the measured name,
    // so it starts 1 wide and is sized once the name exists.
    auto bar = m_display.newRect(group, 1, 0.5 * c);
    // The name keeps left of the columns of dealt cards at the screen's right edge, and in its bar.
    double nameRight = m.contentWidth - m.dealtCardsWidth(m_dealtCards) - 0.25 * c;
    // The name starts 1.5 chips in, past the total's chip. The floor of 1 keeps the width limit
    // positive when the dealt cards leave no room.
    auto name = m_display.newText(group, { .text = alias, .font = m_font, .fontSize = 1.5 * m.fontSize,
                                             .colour = platform::WHITE, .fit = platform::TextFit::Shrink,
                                             .maxWidth = std::max(1.0, nameRight - (left + 1.5 * c)), .maxHeight = 0.5 * c });
    // The bar follows the name's width with a fifth to spare, but stops just past the limit the
    // name itself keeps to.
    bar->setSize(std::min(1.2 * name->width() + 1.5 * c, nameRight + 0.1 * c - left), 0.5 * c);
    bar->setFillColour(LABEL_GREEN);
    bar->setReferencePoint(platform::ReferencePoint::TopLeft);
    bar->setPosition(left, top);
    const double barCentre = top + 0.25 * c;
    name->setReferencePoint(platform::ReferencePoint::CenterLeft);
    name->setPosition(left + 1.5 * c, barCentre);
    // A missing total is shown as 0, and 0 takes the green chip.
    auto chip = m_display.newImage(group, total.value_or(0) >= 0 ? GREEN_TOTAL_CHIP : RED_TOTAL_CHIP, c, c);
    chip->setReferencePoint(platform::ReferencePoint::CenterLeft);
    chip->setPosition(left + 10, barCentre);
    auto amount = m_display.newText(group, { .text = shortestNumber(total.value_or(0)), .font = m_font, .fontSize = m.fontSize,
                                               .colour = platform::WHITE, .fit = platform::TextFit::Shrink, .maxWidth = CHIP_FACE * c });
    amount->setPosition(left + 10 + c / 2, barCentre);
    return c;
}

void TableBoard::drawCards(const std::shared_ptr<platform::Group>& group, const TarrowindHand& hand, double x,
    double y, int capacity, int row, CardPlacement* places)
{
    const TableMeasurements& m = m_measurements;
    const std::vector<std::string>* cards = hand.getHand(row);
    bool jokerValueSeen = false;
    int count = 0;
    // A row without cards gives a null pointer, which becomes an empty list here, so all its
    // places are drawn as free. The conditional yields a temporary copy that lives until the loop
    // ends.
    for (const std::string& code : cards ? *cards : std::vector<std::string> {}) {
        auto card = m_deck.getCard(code, group);
        card->setSize(m.card.width, m.card.height);
        card->setPosition(x, y);
        // Only the first card in the row that matches the joker's value counts as the joker, so a
        // second card with the same code keeps its own turn number.
        bool isJokerValue = !jokerValueSeen && hand.jokerValue() == code && hand.jokerWhichHand() == row;
        jokerValueSeen = jokerValueSeen || isJokerValue;
        drawTurnMarks(group, hand, code, isJokerValue, x, y);
        x += m.cardSpacing.width + 2;
        ++count;
    }
    // Continues from the x the cards left off at. With 2 cards in a row of 5, three places are
    // drawn; a full row adds none.
    for (int free = count; free < capacity; ++free) {
        auto place = m_deck.getCard("EC", group);
        place->setSize(m.card.width, m.card.height);
        place->setPosition(x, y);
        if (places) {
            // Cards are positioned by their centre, but a place is recorded from its top-left
            // corner. Only free places are recorded, with an empty code.
            places->addRowPlace({ x - m.card.width / 2, y - m.card.height / 2, m.card.width, m.card.height, row, "" });
        }
        x += m.cardSpacing.width + 2;
    }
}

void TableBoard::drawTurnMarks(const std::shared_ptr<platform::Group>& group, const TarrowindHand& hand,
    const std::string& code, bool isJokerValue, double x, double y)
{
    const TableMeasurements& m = m_measurements;
    if (!hand.cardOrder())
        return;
    // The joker's turn is filed under its own code, not under the card it stands for, so the
    // lookup switches codes. The reference keeps the resulting temporary alive to the end of the
    // method.
    const std::string& orderCode = isJokerValue ? std::string(JOKER_CODE) : code;
    const auto& orders = *hand.cardOrder();
    auto turn = orders.find(orderCode);
    if (turn != orders.end()) {
        auto number = m_display.newText(group,
            { .text = std::to_string(turn->second), .font = platform::SYSTEM_FONT, .fontSize = m.fontSize, .colour = MARK_GREY });
        number->setReferencePoint(platform::ReferencePoint::TopRight);
        number->setPosition(x + m.card.width / 2, y - m.card.height / 2);
    }
    auto original = hand.originalCardOrder().find(orderCode);
    // The J mark goes to a card whose original turn equals the joker's placement; the joker's own
    // picture is excluded below.
    bool dealtAsJoker = original != hand.originalCardOrder().end() && hand.jokerPlacement()
        && original->second == *hand.jokerPlacement();
    if (code != JOKER_CODE && dealtAsJoker) {
        auto mark = m_display.newText(group, { .text = "J", .font = m_font, .fontSize = m.fontSize, .colour = MARK_GREY });
        mark->setReferencePoint(platform::ReferencePoint::BottomLeft);
        mark->setPosition(x - m.card.width / 2, y + m.card.height / 2);
    }
}

std::shared_ptr<platform::Group> TableBoard::displayScoringHints(const std::shared_ptr<platform::Group>& parent,
    const nlohmann::json& rules, double iconHeight)
{
    auto icons = m_display.newGroup(parent);
    const std::pair<const char*, const char*> variants[] = { { "m_pineapple", PINEAPPLE_ICON },
        { "m_fantasyLand", FANTASY_LAND_ICON }, { "m_jokers", JOKER_ICON } };
    double x = 0;
    for (const auto& [key, file] : variants) {
        if (!rules.is_object() || !ScoringRules::isSwitchOn(rules.value(key, nlohmann::json())))
            continue;
        auto icon = m_display.newImage(icons, file);
        platform::Size natural = icon->naturalSize();
        // Keeps the picture's proportions: a 40 x 20 picture at icon height 30 becomes 60 wide. A
        // picture without height falls back to a square, which avoids dividing by zero.
        double width = natural.height > 0 ? iconHeight * natural.width / natural.height : iconHeight;
        icon->setSize(width, iconHeight);
        icon->setReferencePoint(platform::ReferencePoint::TopLeft);
        icon->setPosition(x, 0);
        icon->setName(file);
        x += width + 5;
    }
    // With no switch on there is nothing to align, and the empty group is returned as it is.
    if (icons->numChildren() > 0)
        placeByBottomRight(*icons, m_measurements.contentWidth, m_measurements.contentHeight);
    return icons;
}

std::vector<std::shared_ptr<platform::DisplayObject>> TableBoard::drawOtherPlayersCards(
    const std::shared_ptr<platform::Group>& parent, const TarrowindHand& hand)
{
    const TableMeasurements& m = m_measurements;
    std::vector<std::shared_ptr<platform::DisplayObject>> images;
    int index = 0;
    for (const std::string& code : hand.getPlayableCards()) {
        // Index 9 lands in the second column at place 1, one card spacing above the bottom. Cards
        // after the sixteenth keep climbing in that second column.
        int column = index < CARDS_PER_COLUMN ? 0 : 1;
        int place = column == 0 ? index : index - CARDS_PER_COLUMN;
        auto card = m_deck.getCard(code, parent);
        card->setSize(m.card.width, m.card.height);
        card->setReferencePoint(platform::ReferencePoint::BottomRight);
        card->setPosition(m.contentWidth - 5 - column * m.cardSpacing.width, m.contentHeight - 5 - place * m.cardSpacing.height);
        images.push_back(card);
        ++index;
    }
    return images;
}

void placeByBottomLeft(platform::Group& group, double x, double y)
{
    // The content need not start at the group's origin, so its offset is subtracted: content whose
    // left edge is at 10 needs the group at x - 10.
    platform::Bounds bounds = group.localContentBounds();
    group.setPosition(x - bounds.left, y - bounds.bottom);
}

void placeByBottomRight(platform::Group& group, double x, double y)
{
    // Must run after the content is complete, as later additions would shift the right or bottom
    // edge.
    platform::Bounds bounds = group.localContentBounds();
    group.setPosition(x - bounds.right, y - bounds.bottom);
}

}
