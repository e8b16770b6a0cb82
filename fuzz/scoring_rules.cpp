// The scoring-rules reader: any text is read or refused, and every question a game asks of the
// rules it read is answered; a text that may start a game has a sane number of rounds.

#include "server/game/Card.h"
#include "server/game/Evaluator.h"
#include "server/game/ScoringRules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using namespace server::game;

// For fixed, valid codes only: the result of parseCard is dereferenced unchecked.
HandValue rowOf(std::initializer_list<const char*> codes)
{
    std::vector<Card> cards;
    for (const char* code : codes)
        cards.push_back(*parseCard(code));
    return evaluateRow(cards);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // refusal is the stricter test and read the looser one, so a startable text must also be
    // readable. The two answers are compared below.
    bool startable = !ScoringRules::refusal(text).has_value();
    auto rules = ScoringRules::read(text);
    if (!rules) {
        if (startable || rules.error().empty())
            __builtin_trap();
        return 0;
    }
    // A readable text with 150 rounds passes here as long as refusal turned it down; if refusal
    // let it start, this traps.
    if (rules->rounds() < 1 || (startable && rules->rounds() > 100))
        __builtin_trap();
    // Static, so the hands are evaluated once and not on every input. The tops are a high card, a
    // pair of queens and three aces.
    static const std::array<HandValue, 3> tops { rowOf({ "2C", "7D", "KH" }), rowOf({ "QD", "QS", "2C" }), rowOf({ "AH", "AD", "AC" }) };
    // A mixed-suit straight, a royal flush and four nines.
    static const std::array<HandValue, 3> fives { rowOf({ "2C", "3D", "4H", "5S", "6C" }), rowOf({ "AH", "KH", "QH", "JH", "10H" }),
        rowOf({ "9C", "9D", "9H", "9S", "KC" }) };
    // The answers are dropped: from here on, only a crash or a sanitizer report can fail the
    // input.
    for (const auto& top : tops)
        (void)rules->topRoyalty(top);
    for (const auto& five : fives) {
        (void)rules->middleRoyalty(five);
        (void)rules->bottomRoyalty(five);
    }
    for (auto which : { FantasyThreshold::ENTER, FantasyThreshold::STAY_TOP, FantasyThreshold::STAY_MIDDLE, FantasyThreshold::STAY_BOTTOM })
        (void)rules->threshold(which);
    (void)rules->jokers();
    (void)rules->pineapple();
    (void)rules->fantasyLand();
    (void)rules->fantasyLandVisible();
    (void)rules->royaltiesOnLosingHand();
    (void)rules->win();
    (void)rules->scoop();
    (void)rules->fantasyLandLose();
    return 0;
}
