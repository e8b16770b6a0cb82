/*
 * Draws a round's scores into the players' board groups, at the row centres m_measurements.hand
 * holds for each player. drawScoring picks the players and passes them to drawPlayer, which sorts
 * the score fields into three columns: royalties at the right edge, row points one chip further
 * left, and scoop, round total and fantasy land left of those. The row centres must be filled in
 * before drawScoring runs, because players without them are skipped. Every chip picture is also
 * appended to m_chips, which accumulates over calls.
 */
#include "app/scripts/table/ScoreChips.h"

#include "app/scripts/shell/Reply.h"

#include <algorithm>

#include "records/Game.h"
#include "app/scripts/table/TableTexts.h"

namespace app {

namespace {

const char* pictureOf(ChipKind kind)
{
    switch (kind) {
    case ChipKind::ROYALTY:
        return ROYALTY_CHIP;
    case ChipKind::PUNISHMENT:
        return PUNISHMENT_CHIP;
    case ChipKind::STANDARD:
        break;
    }
    return STANDARD_CHIP;
}

}

bool drawsChip(const nlohmann::json& score, const std::string& key)
{
    const nlohmann::json& value = fieldOf(score, key);
    if (value.is_null())
        return false;
    return !(value.is_number() && value.get<double>() == 0);
}

bool isTrueText(const nlohmann::json& value)
{
    // JSON values of different types are unequal, so the number 1 does not count as true here.
    return value == true || value == "true";
}

ScoreChips::ScoreChips(platform::Display& display, const TableMeasurements& measurements, std::string font)
    : m_display(display)
    , m_measurements(measurements)
    , m_font(std::move(font))
{
}

void ScoreChips::drawScoring(const Game& game, const std::map<std::string, nlohmann::json>& scoring,
    const std::map<std::string, std::shared_ptr<platform::Group>>& groups, const nlohmann::json& rules)
{
    if (!game.getPlayers())
        return;
    for (const auto& player : *game.getPlayers()) {
        auto group = groups.find(player);
        auto score = scoring.find(player);
        auto rows = m_measurements.hand.find(player);
        if (group == groups.end() || rows == m_measurements.hand.end())
            continue;
        const nlohmann::json& entry = score == scoring.end() ? nlohmann::json::object() : score->second;
        // A player without a score is passed over, except after a quit: the QUIT label needs no
        // score, so the empty object above stands in for it.
        if (score == scoring.end() && !game.hasQuit())
            continue;
        drawPlayer(group->second, entry, rows->second, game.hasQuit(), rules);
    }
}

void ScoreChips::drawPlayer(const std::shared_ptr<platform::Group>& group, const nlohmann::json& score,
    const BoardRows& rows, bool quit, const nlohmann::json& rules)
{
    const double c = m_measurements.chipSize;
    const double X = m_measurements.scoringLabels;
    // X is the centre of the rightmost column. The offset puts a big chip's right edge on the left
    // edge of the row chips: with c = 60 the big chip is 78 wide and the offset 129, so it ends at
    // X - 90, where a row chip centred on X - 60 begins.
    const double bigColumn = X - m_measurements.bigChipXOffset;
    if (quit) {
        drawScoringLabel(group, "QUIT", X - c, rows.shortHand, ChipKind::STANDARD);
    } else if (fieldOf(score, "misset") == "true") {
        drawScoringLabel(group, "MISSET", X - c, rows.shortHand, ChipKind::STANDARD);
    } else {
        if (drawsChip(score, "scoop"))
            drawScoringLabel(group, valueText(fieldOf(score, "scoop")), bigColumn, rows.shortHand, ChipKind::STANDARD);
        const std::pair<const char*, double> standards[] = { { "shortHandStandard", rows.shortHand },
            { "middleHandStandard", rows.middleHand }, { "longHandStandard", rows.longHand } };
        for (const auto& [key, y] : standards) {
            if (drawsChip(score, key))
                drawScoringLabel(group, valueText(fieldOf(score, key)), X - c, y, ChipKind::STANDARD);
        }
        const std::pair<const char*, double> royalties[]
            = { { "shortHand", rows.shortHand }, { "middleHand", rows.middleHand }, { "longHand", rows.longHand } };
        for (const auto& [key, y] : royalties) {
            if (drawsChip(score, key))
                drawScoringLabel(group, valueText(fieldOf(score, key)), X, y, ChipKind::ROYALTY);
        }
        if (isTrueText(fieldOf(score, "punishmentBonus"))) {
            // Halfway down from the top row, in the row chips' column and no larger than the room between
            // them, so that it covers neither them nor the round total.
            std::string multiplier = valueText(fieldOf(rules, "m_fantasyLandLose")) + "x";
            // The room between two row chips is the row distance less one chip, and 2 more keeps a
            // gap of 1 on either side. With rows 120 apart and c = 60 the side is 58. It never
            // goes below half a chip, even where the rows are too close for that.
            double side = std::clamp(rows.middleHand - rows.shortHand - c - 2, 0.5 * c, c);
            drawScoringLabel(group, multiplier, X - c, (rows.shortHand + rows.middleHand) / 2, ChipKind::PUNISHMENT, side);
        }
    }
    // A misset player still gets the round total; after a quit it is left out.
    if (!quit && !fieldOf(score, "roundFinal").is_null())
        drawRoundTotal(group, fieldOf(score, "roundFinal"), bigColumn, rows.middleHand);
    if (isTrueText(fieldOf(score, "fantasy")))
        drawFantasyLand(group, bigColumn, rows.longHand);
}

void ScoreChips::drawScoringLabel(const std::shared_ptr<platform::Group>& group, const std::string& text, double x,
    double y, ChipKind kind, double side)
{
    // A smaller side shrinks the chip and, through the scale passed below, its text in the same
    // proportion.
    const double c = side > 0 ? side : m_measurements.chipSize;
    bool labelOnly = text == "MISSET" || text == "QUIT";
    if (!labelOnly) {
        auto chip = m_display.newImage(group, pictureOf(kind), c, c);
        chip->setPosition(x, y);
        m_chips.push_back(chip);
    }
    // A width of 0 switches off shrinking, as a label without a chip has no rim to stay inside.
    centredText(group, text, x, y, text == "QUIT" ? platform::BLACK : platform::WHITE, labelOnly ? 0 : CHIP_FACE * c,
        c / m_measurements.chipSize);
}

void ScoreChips::drawRoundTotal(const std::shared_ptr<platform::Group>& group, const nlohmann::json& value, double x,
    double y)
{
    std::optional<double> number = numberOf(value);
    const double side = m_measurements.bigChipSize;
    // Zero, and a value that gives no number, take the green chip.
    auto chip = m_display.newImage(group, number && *number < 0 ? RED_BIG_CHIP : GREEN_BIG_CHIP, side, side);
    chip->setPosition(x, y);
    m_chips.push_back(chip);
    centredText(group, valueText(value), x, y, platform::WHITE, CHIP_FACE * side);
}

void ScoreChips::drawFantasyLand(const std::shared_ptr<platform::Group>& group, double x, double y)
{
    const double side = m_measurements.bigChipSize;
    auto chip = m_display.newImage(group, FANTASY_LAND_CHIP, side, side);
    chip->setPosition(x, y);
    m_chips.push_back(chip);
}

void ScoreChips::centredText(const std::shared_ptr<platform::Group>& group, const std::string& text, double x,
    double y, platform::Colour colour, double width, double scale)
{
    // The font size is set first and fitting can then reduce it, so short numbers on equal chips
    // share one size while long ones shrink to the chip's face.
    platform::TextOptions options { .text = text, .font = m_font, .fontSize = scale * 1.5 * m_measurements.fontSize, .colour = colour };
    if (width > 0) {
        options.fit = platform::TextFit::Shrink;
        options.maxWidth = width;
    }
    auto label = m_display.newText(group, options);
    label->setPosition(x, y);
}

}
