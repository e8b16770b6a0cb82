/*
 * Times the hand evaluator and the round scorer with Google Benchmark, with more than one way of
 * calling each. Input for the random-hand benchmarks is made before the timed loop: randomRows
 * yields deck positions, which are either looked up in fullDeck as cards for rankOfFive and
 * rankOfThree or go straight into HandTables as ids. The scoring benchmarks share one pair of
 * finished boards and one rules text, and differ in what is prepared beforehand and what is
 * produced. Each loop hands its result to DoNotOptimize, without which the compiler could drop the
 * work being timed.
 */
#include "server/game/Deck.h"
#include "server/game/Evaluator.h"
#include "server/game/HandTables.h"
#include "server/game/Round.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

using namespace server::game;

namespace {

// At one byte a card, the five-card rows fill 50 MB and the three-card rows 30 MB.
constexpr std::size_t RANDOM_HANDS = 10'000'000;

// Keeps the order of Deck::ordered, so a deck position means the same card in every benchmark.
// Each code must parse, since the result is dereferenced directly, and callers index positions 0
// to 51.
std::vector<Card> fullDeck()
{
    std::vector<Card> cards;
    for (const std::string& code : Deck::ordered(false))
        cards.push_back(*parseCard(code));
    return cards;
}

// `count` rows of `size` distinct deck positions, from a fixed seed.
std::vector<std::uint8_t> randomRows(std::size_t count, std::size_t size)
{
    // The fixed seed gives equal rows for equal arguments, so a benchmark by card and its
    // counterpart by id work through the same input.
    std::mt19937_64 generator(20240611);
    std::vector<std::uint8_t> rows;
    rows.reserve(count * size);
    std::array<std::uint8_t, 52> deck;
    for (std::size_t index = 0; index < deck.size(); ++index)
        deck[index] = static_cast<std::uint8_t>(index);
    for (std::size_t row = 0; row < count; ++row) {
        for (std::size_t pick = 0; pick < size; ++pick) {
            // A partial shuffle: pick 0 draws from positions 0 to 51, pick 4 from 4 to 51, so no
            // position repeats within a row. The deck needs no reset between rows because swaps
            // keep it a permutation. `size` must not exceed 52, or the divisor reaches zero.
            std::swap(deck[pick], deck[pick + generator() % (52 - pick)]);
            rows.push_back(deck[pick]);
        }
    }
    return rows;
}

// Every one of the 2,598,960 five-card hands once per iteration.
void allFiveCardHands(benchmark::State& state)
{
    const std::vector<Card> deck = fullDeck();
    std::array<Card, 5> hand;
    for (auto _ : state) {
        std::uint64_t checksum = 0;
        // Strictly rising positions visit each set of five once rather than in its 120 orders,
        // from 0,1,2,3,4 to 47,48,49,50,51.
        for (int a = 0; a < 52; ++a)
            for (int b = a + 1; b < 52; ++b)
                for (int c = b + 1; c < 52; ++c)
                    for (int d = c + 1; d < 52; ++d)
                        for (int e = d + 1; e < 52; ++e) {
                            hand = { deck[a], deck[b], deck[c], deck[d], deck[e] };
                            checksum += rankOfFive(hand);
                        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * 2598960);
}

// Ten million random five-card hands from a fixed seed.
void randomFiveCardHands(benchmark::State& state)
{
    const std::vector<Card> deck = fullDeck();
    const std::vector<std::uint8_t> rows = randomRows(RANDOM_HANDS, 5);
    std::array<Card, 5> hand;
    for (auto _ : state) {
        std::uint64_t checksum = 0;
        for (std::size_t at = 0; at < rows.size(); at += 5) {
            hand = { deck[rows[at]], deck[rows[at + 1]], deck[rows[at + 2]], deck[rows[at + 3]], deck[rows[at + 4]] };
            checksum += rankOfFive(hand);
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * RANDOM_HANDS));
}

// The same hands as card ids straight into the tables, as the computer's simulations evaluate rows.
void randomFiveCardHandsById(benchmark::State& state)
{
    // Fetched before the loop, so building the tables on first use is not timed.
    const HandTables& tables = HandTables::get();
    const std::vector<std::uint8_t> rows = randomRows(RANDOM_HANDS, 5);
    for (auto _ : state) {
        std::uint64_t checksum = 0;
        for (std::size_t at = 0; at < rows.size(); at += 5)
            checksum += tables.five(rows[at], rows[at + 1], rows[at + 2], rows[at + 3], rows[at + 4]);
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * RANDOM_HANDS));
}

// Ten million random three-card top rows.
void randomThreeCardRows(benchmark::State& state)
{
    const std::vector<Card> deck = fullDeck();
    const std::vector<std::uint8_t> rows = randomRows(RANDOM_HANDS, 3);
    std::array<Card, 3> hand;
    for (auto _ : state) {
        std::uint64_t checksum = 0;
        for (std::size_t at = 0; at < rows.size(); at += 3) {
            hand = { deck[rows[at]], deck[rows[at + 1]], deck[rows[at + 2]] };
            checksum += rankOfThree(hand);
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * RANDOM_HANDS));
}

// Draws the same rows as randomThreeCardRows, but passes the positions as ids and so skips the
// copy of three cards.
void randomThreeCardRowsById(benchmark::State& state)
{
    const HandTables& tables = HandTables::get();
    const std::vector<std::uint8_t> rows = randomRows(RANDOM_HANDS, 3);
    for (auto _ : state) {
        std::uint64_t checksum = 0;
        for (std::size_t at = 0; at < rows.size(); at += 3)
            checksum += tables.three(rows[at], rows[at + 1], rows[at + 2]);
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * RANDOM_HANDS));
}

// Player a holds a pair of queens, three nines and a diamond flush; b holds ace high, a pair of
// eights and three tens. Both boards grow stronger from top to bottom, and a is ahead in all three
// rows.
Game twoCompleteBoards()
{
    Game game = newInvitation("1", "a", "b");
    TarrowindHand first;
    first.m_rows = { { { "QS", "QD", "2H" }, { "9S", "9D", "9H", "7C", "3S" }, { "2D", "7D", "8D", "JD", "KD" } } };
    TarrowindHand second;
    second.m_rows = { { { "AS", "KD", "3H" }, { "8S", "8D", "2C", "4C", "6S" }, { "10S", "10D", "10C", "QC", "JS" } } };
    game.m_playerHands = { { "a", first }, { "b", second } };
    return game;
}

const char* const FANTASY_RULES
    = R"({"m_win":1,"m_scoop":3,"m_rounds":10,"m_fantasyLand":true,"m_fantasyHand":"QD|QS|2C","m_LongFlush":4,"m_MiddleTrips":2,"m_ShortPairs":{"Q":7}})";

// One round of two complete boards scored from the record.
void roundScoring(benchmark::State& state)
{
    // Parsing the rules text stays outside the timed loop.
    const ScoringRules rules = ScoringRules::read(FANTASY_RULES).value();
    const Game game = twoCompleteBoards();
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreRound(game, rules).value());
    state.SetItemsProcessed(state.iterations());
}

// The same with the rules' numbers read once beforehand, as a caller scoring many rounds does.
void roundScoringPrepared(benchmark::State& state)
{
    const PreparedRules rules(ScoringRules::read(FANTASY_RULES).value());
    const Game game = twoCompleteBoards();
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreRound(game, rules).value());
    state.SetItemsProcessed(state.iterations());
}

// The same with the `scoreDetail` text the record stores.
void roundScoringWithDetailText(benchmark::State& state)
{
    const ScoringRules rules = ScoringRules::read(FANTASY_RULES).value();
    const Game game = twoCompleteBoards();
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreDetailText(scoreRound(game, rules).value()));
    state.SetItemsProcessed(state.iterations());
}

}

// The hand benchmarks take a whole pass over their hands per iteration, hence milliseconds; a
// single scored round keeps the library's default of nanoseconds.
BENCHMARK(allFiveCardHands)->Unit(benchmark::kMillisecond);
BENCHMARK(randomFiveCardHands)->Unit(benchmark::kMillisecond);
BENCHMARK(randomFiveCardHandsById)->Unit(benchmark::kMillisecond);
BENCHMARK(randomThreeCardRows)->Unit(benchmark::kMillisecond);
BENCHMARK(randomThreeCardRowsById)->Unit(benchmark::kMillisecond);
BENCHMARK(roundScoring);
BENCHMARK(roundScoringPrepared);
BENCHMARK(roundScoringWithDetailText);
BENCHMARK_MAIN();
