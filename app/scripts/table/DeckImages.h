#pragma once
// Card pictures for the table: frames of the chosen deck atlas, and the joker from a picture of its own.

#include "platform/Display.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace app {

class DeckImages {
public:
    static constexpr const char* NORMAL_DECK = "images/mobile_deck.png";
    static constexpr const char* FOUR_COLOR_DECK = "images/four_color_deck.png";
    static constexpr const char* JOKER = "images/Joker.png";

    // fourColor: the device preference; set means present and not false.
    DeckImages(platform::Display& display, const nlohmann::json& fourColor);

    // A picture at the frame's own size, named by its code and put on top of parent. Every call makes a new
    // picture, but for the joker: one picture, handed out again (and moved to parent) while it is on a parent.
    // A code that names no frame gets the card back.
    std::shared_ptr<platform::Primitive> getCard(const std::string& code, const std::shared_ptr<platform::Group>& parent);
    void cleanup();

    const std::string& deckFile() const { return m_deckFile; }

private:
    std::shared_ptr<platform::Primitive> getJoker(const std::shared_ptr<platform::Group>& parent);

    platform::Display& m_display;
    std::string m_deckFile;
    std::shared_ptr<platform::ImageSheet> m_sheet;
    std::shared_ptr<platform::Image> m_joker;
};

}
