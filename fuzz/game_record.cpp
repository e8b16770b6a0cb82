// The game record reader: any text is read or refused with a message, and what is read writes
// out as a text that reads back to the same record.

#include "server/game/Game.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto game = server::game::Game::unserialize(text);
    if (!game) {
        if (game.error().empty())
            __builtin_trap();
        return 0;
    }
    std::string written = game->serialize();
    auto again = server::game::Game::unserialize(written);
    if (!again || again->serialize() != written)
        __builtin_trap();
    (void)game->whoseTurn();
    for (const auto& [player, hand] : game->m_playerHands) {
        (void)game->otherPlayer(player);
        (void)game->isInFantasyLand(player);
        (void)game->total(player);
    }
    return 0;
}
