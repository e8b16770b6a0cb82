/*
 * Makes the card pictures by looking a code up in the sheet's frame table and cutting that frame
 * from the atlas chosen at construction. The joker bypasses the sheet and is cached, so its parent
 * decides whether it is reused.
 */
#include "app/scripts/table/DeckImages.h"

#include "app/scripts/table/MobileDeckSheet.h"

#include "platform/Logger.h"

namespace app {

namespace {

constexpr const char* JOKER_CODE = "RR";
constexpr const char* CARD_BACK = "BB";

std::vector<platform::FrameRect> frameTable()
{
    std::vector<platform::FrameRect> frames;
    for (const auto& frame : MobileDeckSheet::getSheet().frames)
        frames.push_back({ frame.x, frame.y, frame.width, frame.height });
    return frames;
}

// Anything but null and false counts as set, so 0 and an empty string do too.
bool isSet(const nlohmann::json& flag)
{
    return !flag.is_null() && !(flag.is_boolean() && !flag.get<bool>());
}

}

DeckImages::DeckImages(platform::Display& display, const nlohmann::json& fourColor)
    : m_display(display)
    , m_deckFile(isSet(fourColor) ? FOUR_COLOR_DECK : NORMAL_DECK)
    , m_sheet(display.newImageSheet(m_deckFile, frameTable()))
{
}

std::shared_ptr<platform::Primitive> DeckImages::getCard(
    const std::string& code, const std::shared_ptr<platform::Group>& parent)
{
    if (code == JOKER_CODE)
        return getJoker(parent);
    auto frame = MobileDeckSheet::getFrameIndex(code);
    if (!frame) {
        m_display.logger()->warn("no card picture for the code \"" + code + "\"; showing the card back");
        frame = MobileDeckSheet::getFrameIndex(CARD_BACK);
    }
    auto card = m_display.newImageFrame(parent, m_sheet, *frame);
    // The name stays the requested code even when the card back is shown; DealtCards finds a
    // dragged picture by it.
    card->setName(code);
    return card;
}

std::shared_ptr<platform::Primitive> DeckImages::getJoker(const std::shared_ptr<platform::Group>& parent)
{
    // A joker taken off the screen is not handed out again; the next request makes a new one.
    if (!m_joker || !m_joker->parent()) {
        m_joker = m_display.newImage(parent, JOKER);
        m_joker->setName(JOKER_CODE);
    } else if (parent && m_joker->parent() != parent) {
        parent->insert(m_joker);
    } else if (parent) {
        m_joker->toFront();
    }
    return m_joker;
}

void DeckImages::cleanup()
{
    m_joker.reset();
    m_sheet.reset();
}

}
