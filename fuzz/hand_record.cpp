// The hand record reader: any text is read or refused with a message, and what is read writes
// out as a text that reads back to the same record.

#include "server/game/TarrowindHand.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto hand = server::game::TarrowindHand::unserialize(text);
    if (!hand) {
        if (hand.error().empty())
            __builtin_trap();
        return 0;
    }
    std::string written = hand->serialize();
    auto again = server::game::TarrowindHand::unserialize(written);
    if (!again || again->serialize() != written)
        __builtin_trap();
    (void)hand->boardCodes();
    (void)hand->isComplete();
    return 0;
}
