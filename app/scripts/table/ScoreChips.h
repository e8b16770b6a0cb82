#pragma once
// The server's scoring of a round beside each board: row, royalty, scoop and punishment chips, the round
// total and the fantasy-land chip, or "MISSET" / "QUIT".

#include "app/scripts/table/TableMeasurements.h"

#include "platform/Display.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace app {

class Game;

enum class ChipKind { STANDARD, ROYALTY, PUNISHMENT };

inline constexpr const char* STANDARD_CHIP = "images/standard_chip.png";
inline constexpr const char* ROYALTY_CHIP = "images/royalty_chip.png";
inline constexpr const char* PUNISHMENT_CHIP = "images/punishment_chip.png";
inline constexpr const char* GREEN_BIG_CHIP = "images/green_chip.png";
inline constexpr const char* RED_BIG_CHIP = "images/red_chip.png";
inline constexpr const char* FANTASY_LAND_CHIP = "images/fantasy_land_chip.png";

class ScoreChips {
public:
    ScoreChips(platform::Display& display, const TableMeasurements& measurements, std::string font);

    // Chips for every player of the record that has a board group, a RoundScore and row centres.
    void drawScoring(const Game& game, const std::map<std::string, nlohmann::json>& scoring,
        const std::map<std::string, std::shared_ptr<platform::Group>>& groups, const nlohmann::json& rules);

    // A chip of `side` (0: the chip size) with its text centred on the point; "MISSET" and "QUIT" alone.
    void drawScoringLabel(const std::shared_ptr<platform::Group>& group, const std::string& text, double x, double y,
        ChipKind kind, double side = 0);
    void drawRoundTotal(const std::shared_ptr<platform::Group>& group, const nlohmann::json& value, double x, double y);
    void drawFantasyLand(const std::shared_ptr<platform::Group>& group, double x, double y);
    // Every chip picture drawn so far, so that what shares the corner can keep clear of them.
    const std::vector<std::shared_ptr<platform::DisplayObject>>& chips() const { return m_chips; }

private:
    void drawPlayer(const std::shared_ptr<platform::Group>& group, const nlohmann::json& score, const BoardRows& rows,
        bool quit, const nlohmann::json& rules);
    // A chip's text keeps inside `width` (the chip it stands on), shrunk where it must; 0: a label alone.
    void centredText(const std::shared_ptr<platform::Group>& group, const std::string& text, double x, double y,
        platform::Colour colour, double width, double scale = 1);

    platform::Display& m_display;
    const TableMeasurements& m_measurements;
    std::string m_font;
    std::vector<std::shared_ptr<platform::DisplayObject>> m_chips {};
};

// A point key draws a chip unless it is absent or the number 0.
bool drawsChip(const nlohmann::json& score, const std::string& key);
// True or "true".
bool isTrueText(const nlohmann::json& value);

}
