/*
 * Checks the rules of the card table that need no running app: texts for names and numbers, which
 * place a dropped card takes, when a turn is complete, the joker steppers and the queue of games
 * to show next. Inputs are plain values and JSON; no scene or server takes part. Placement works
 * in steps: places and cards are added first, then cards are dropped or lifted, and the questions
 * about the turn are answered from that state.
 */
#include "app/scripts/table/CardPlacement.h"
#include "app/scripts/table/JokerPicker.h"
#include "app/scripts/table/NextGameQueue.h"
#include "app/scripts/table/TableTexts.h"

#include <gtest/gtest.h>

namespace {

using app::TargetLocation;

TEST(TableTexts, TurnLinesCutTheAliasAfterItsFirstWord)
{
    // A single word goes whole onto the second line. "Ann Lee" loses the blank between its two
    // words, while longer names keep the blank in front of the rest. Double blanks and pattern
    // characters such as + or ( pass through unchanged, and an alias of blanks becomes "your
    // opponent".
    const struct {
        std::string alias, first, second;
    } cases[] = {
        { "Bob", "It is ", "Bob's turn." },
        { "Ann Lee", "It is Ann", "Lee's turn." },
        { "Ann Lee  Smith", "It is Ann", " Lee  Smith's turn." },
        { "C++ (dev) [x]", "It is C++", " (dev) [x]'s turn." },
        { "   ", "It is your", "opponent's turn." },
    };
    for (const auto& row : cases) {
        auto [first, second] = app::turnLines(row.alias);
        EXPECT_EQ(first, row.first) << row.alias;
        EXPECT_EQ(second, row.second) << row.alias;
    }
}

TEST(TableTexts, ALongNameIsCutBetweenTheWordsAroundIt)
{
    // Fits: at most `room` bytes; "…" takes three.
    const struct {
        std::string text;
        size_t head, tail, room;
        std::string shown;
    } cases[] = {
        { "Bob's turn.", 0, 8, 20, "Bob's turn." },
        { "Wolfeschlegelsteinhausenberge's turn.", 0, 8, 20, "Wolfeschl\u2026's turn." },
        { "It is Wolfeschlegelsteinhausenberge", 6, 0, 12, "It is Wol\u2026" },
        { "Ann Lee Smith's turn.", 0, 8, 15, "Ann\u2026's turn." }, // no blank before the cut
        { "\u5f20\u4f1f\u7684\u724c's turn.", 0, 8, 18, "\u5f20\u4f1f\u2026's turn." }, // whole characters only
        { "Wolfeschlegelsteinhausenberge's turn.", 0, 8, 5, "\u2026's turn." }, // nothing fits: the words still stay
    };
    for (const auto& row : cases) {
        // The measuring is left to the callback, so the test can count bytes where a caller may
        // measure something else.
        std::string shown = app::cutKeeping(row.text, row.head, row.tail, [&](const std::string& t) { return t.size() <= row.room; });
        EXPECT_EQ(shown, row.shown) << row.text;
    }
}

TEST(TableTexts, NumbersAndRoundsAreWrittenInTheirShortestForm)
{
    EXPECT_EQ(app::shortestNumber(-3), "-3");
    EXPECT_EQ(app::shortestNumber(2.5), "2.5");
    EXPECT_EQ(app::valueText(nlohmann::json("0")), "0");
    // A whole number stored as 3.0 is shown without its fraction, and text is shown without
    // quotes. Text that is no number yields an empty result from roundNumber, not zero.
    EXPECT_EQ(app::roundText(nlohmann::json(3.0)), "3");
    EXPECT_EQ(app::roundText(nlohmann::json("3")), "3");
    EXPECT_EQ(app::roundNumber(nlohmann::json("3")), 3);
    EXPECT_FALSE(app::roundNumber(nlohmann::json("three")));
}

TEST(CardPlacement, OverlapScoresAndTheChosenPlace)
{
    // The place spans 100 to 150 across and 100 to 180 down, so its centre is (125, 140). A card
    // starting at x = 140 overlaps but misses the centre and scores 1; one from (110, 110) to
    // (160, 190) covers it and scores 10.
    TargetLocation place { 100, 100, 50, 80, 0, "" };
    const struct {
        platform::Bounds card;
        int score;
    } cases[] = {
        { { 150, 100, 200, 180 }, 0 }, // edge to edge
        { { 140, 100, 190, 180 }, 1 }, // touches without the centre
        { { 110, 110, 160, 190 }, 10 }, // covers the centre
        { { 0, 0, 10, 10 }, 0 },
    };
    for (const auto& row : cases)
        EXPECT_EQ(app::checkOverlap(place, row.card), row.score);

    app::CardPlacement placement;
    placement.addRowPlace({ 0, 0, 50, 80, 0, "" });
    placement.addRowPlace({ 52, 0, 50, 80, 0, "" });
    placement.addRowPlace({ 0, 82, 50, 80, 1, "" });
    // Touching two places without either centre: the first in slot order.
    EXPECT_EQ(placement.choosePlace({ 30, 60, 80, 140 })->index, 0u);
    // Covering a later place's centre beats touching an earlier one.
    EXPECT_EQ(placement.choosePlace({ 40, 10, 90, 90 })->index, 1u);
    placement.addCard("AH");
    // The key's first value is false for a row place and true for the discard place; the second is
    // the index. With place 1 taken, the same card position now falls to place 0, which it merely
    // touches.
    placement.drop("AH", app::TargetKey { false, 1 });
    EXPECT_EQ(placement.choosePlace({ 40, 10, 90, 90 })->index, 0u) << "an occupied place is never chosen";
    placement.lift("AH");
    EXPECT_TRUE(placement.rowPlaces()[1].isFree());
}

TEST(CardPlacement, ATurnIsCompleteWithEveryCardPlacedAndItsDiscard)
{
    app::CardPlacement placement;
    // With no cards and no places there is nothing left to put down, so the answer is yes.
    EXPECT_TRUE(placement.handsAllPlaced(false));
    placement.addRowPlace({ 0, 0, 50, 80, 2, "" });
    placement.addRowPlace({ 60, 0, 50, 80, 2, "" });
    placement.setDiscardPlace({ 0, 200, 50, 80, 4, "" });
    for (const char* code : { "2C", "3C", "4C" })
        placement.addCard(code);
    placement.drop("2C", app::TargetKey { false, 0 });
    placement.drop("3C", app::TargetKey { false, 1 });
    EXPECT_FALSE(placement.handsAllPlaced(true));
    // Dropping on no target leaves the card in hand, so the turn remains open.
    placement.drop("4C", std::nullopt);
    EXPECT_FALSE(placement.handsAllPlaced(true));
    placement.drop("4C", app::TargetKey { true, 0 });
    EXPECT_TRUE(placement.handsAllPlaced(true));
    auto placed = placement.placements();
    ASSERT_EQ(placed.size(), 3u);
    // The discard is listed after the row cards and carries 4, the number its place was created
    // with.
    EXPECT_EQ(placed.back(), (std::pair<std::string, int> { "4C", 4 }));
}

TEST(JokerPicker, StepperValuesGiveSuitsAndRanks)
{
    // The suit stepper counts from 1, and on the rank stepper the ace is the highest value, 14.
    EXPECT_EQ(app::suitForStepper(1), "H");
    EXPECT_EQ(app::suitForStepper(4), "C");
    EXPECT_EQ(app::rankForStepper(14), "A");
    EXPECT_EQ(app::rankForStepper(13), "K");
    EXPECT_EQ(app::rankForStepper(10), "10");
    EXPECT_EQ(app::rankForStepper(2), "2");
}

TEST(NextGameQueue, EntriesWaitOnlyWhileMarkedFalse)
{
    // The third entry has no gameID and is dropped, leaving two. Marking g1 leaves g2, and
    // fetching g2 uses it up, so the second call finds nothing.
    auto queue = app::NextGameQueue::fromParams(nlohmann::json::parse(
        R"([{"gameID":"g1","roundID":1,"shown":false},{"gameID":"g2","roundID":"2","shown":false},{"roundID":3,"shown":false}])"));
    ASSERT_EQ(queue.entries().size(), 2u);
    queue.markShown("g1");
    auto next = queue.getNextGame();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->gameID, "g2");
    EXPECT_FALSE(queue.getNextGame());

    // The server's list names the fields differently from the scene parameters. Entries that lack
    // the id or the round are skipped, and text that is not JSON gives an empty queue instead of
    // an exception.
    auto reloaded = app::NextGameQueue::fromListReply(R"([{"game_id":"g3","current_round":"4"},{"current_round":1},{"game_id":"g4"}])");
    ASSERT_EQ(reloaded.entries().size(), 1u);
    EXPECT_EQ(reloaded.entries()[0].roundID, "4");
    EXPECT_TRUE(app::NextGameQueue::fromListReply("not json").entries().empty());
}

}
