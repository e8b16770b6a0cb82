#include "server/game/ComputerPlayer.h"
#include "server/game/Deck.h"
#include "server/game/Evaluator.h"
#include "server/game/Round.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

using namespace server::game;

namespace {

std::vector<Card> fullDeck()
{
    std::vector<Card> cards;
    for (const std::string& code : Deck::ordered(false))
        cards.push_back(*parseCard(code));
    return cards;
}

// Every one of the 2,598,960 five-card hands once per iteration.
void allFiveCardHands(benchmark::State& state)
{
    const std::vector<Card> deck = fullDeck();
    std::array<Card, 5> hand;
    for (auto _ : state) {
        std::uint64_t checksum = 0;
        for (int a = 0; a < 52; ++a)
            for (int b = a + 1; b < 52; ++b)
                for (int c = b + 1; c < 52; ++c)
                    for (int d = c + 1; d < 52; ++d)
                        for (int e = d + 1; e < 52; ++e) {
                            hand = { deck[a], deck[b], deck[c], deck[d], deck[e] };
                            checksum += evaluateFive(hand).key();
                        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * 2598960);
    state.SetLabel("items/s = evaluations per second");
}

// Scoring one round of two complete boards into RoundScore, from the record.
void wholeRoundScoring(benchmark::State& state)
{
    const ScoringRules rules = ScoringRules::read(
        R"({"m_win":1,"m_scoop":3,"m_rounds":10,"m_fantasyLand":true,"m_fantasyHand":"QD|QS|2C","m_LongFlush":4,"m_MiddleTrips":2,"m_ShortPairs":{"Q":7}})")
                                   .value();
    Game game = newInvitation("1", "a", "b");
    TarrowindHand first;
    first.m_rows = { { { "QS", "QD", "2H" }, { "9S", "9D", "9H", "7C", "3S" }, { "2D", "7D", "8D", "JD", "KD" } } };
    TarrowindHand second;
    second.m_rows = { { { "AS", "KD", "3H" }, { "8S", "8D", "2C", "4C", "6S" }, { "10S", "10D", "10C", "QC", "JS" } } };
    game.m_playerHands = { { "a", first }, { "b", second } };
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreDetailText(scoreRound(game, rules).value()));
    state.SetItemsProcessed(state.iterations());
}

}

BENCHMARK(allFiveCardHands)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeRoundScoring);
BENCHMARK_MAIN();
