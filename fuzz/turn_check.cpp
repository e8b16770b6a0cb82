// The turn check: a submitted turn is applied, taken as a resend, or refused with a message and
// nothing changed; what is applied is a record that reads back as written. The first byte picks
// the rules (pineapple, jokers, fantasy land) and how many turns were played before; the rest is
// the submitted game record.

#include "server/game/ComputerPlayer.h"
#include "server/game/Round.h"
#include "server/game/TurnCheck.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace {

using namespace server::game;

constexpr std::uint64_t SEED = 77;

std::string rulesText(std::uint8_t choice)
{
    auto on = [](bool value) { return value ? "true" : "false"; };
    return std::string(R"({"m_rounds":2,"m_win":1,"m_scoop":3,"m_fantasyHand":"QD|QS|2C","m_fantasyStayShort":"2D|2H|2C",)")
        + R"("m_ShortPairs":{"6":1,"A":9},"m_LongStraight":2,"m_MiddleFlush":8,"m_pineapple":)" + on(choice & 1)
        + R"(,"m_jokers":)" + on(choice & 2) + R"(,"m_fantasyLand":)" + on(choice & 4) + "}";
}

struct Table {
    ScoringRules rules;
    Game stored;
};

// The game before the fuzzed turn, made once for each choice: the computer's turns are slow.
const Table& tableFor(std::uint8_t choice)
{
    static std::map<int, Table> made;
    int key = choice & 0x7f;
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    auto rules = ScoringRules::read(rulesText(choice));
    if (!rules)
        __builtin_trap();
    auto started = startGame(newInvitation("1700000000a", "a", "b"), rules.value(), SEED);
    if (!started)
        __builtin_trap();
    Game stored = started.value();
    for (int played = 0; played < (choice >> 3) % 6 && stored.isPlaying(); ++played) {
        TurnOutcome turn = playComputerTurns(stored, rules.value(), SEED, stored.whoseTurn());
        if (turn.verdict != TurnVerdict::ACCEPTED)
            __builtin_trap();
        stored = turn.game;
    }
    return made.emplace(key, Table { rules.value(), stored }).first->second;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Table& table = tableFor(data[0]);
    const Game& stored = table.stored;
    if (!stored.isPlaying())
        return 0;
    std::string player = (data[0] & 0x80) ? stored.otherPlayer(stored.whoseTurn()) : stored.whoseTurn();
    std::string before = stored.serialize();
    std::string_view submitted(reinterpret_cast<const char*>(data + 1), size - 1);
    TurnOutcome outcome = submitTurn(stored, table.rules, SEED, player, submitted);
    if (outcome.verdict == TurnVerdict::REFUSED) {
        if (outcome.message.empty() || outcome.game.serialize() != before)
            __builtin_trap();
        return 0;
    }
    std::string written = outcome.game.serialize();
    auto again = Game::unserialize(written);
    if (!again || again->serialize() != written)
        __builtin_trap();
    return 0;
}
