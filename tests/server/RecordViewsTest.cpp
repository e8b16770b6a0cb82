// The views the games lists keep: made again whenever what they were made from changed.

#include "server/play/RecordViews.h"

#include <gtest/gtest.h>

namespace servertest {

namespace {

using play::RecordView;
using play::RecordViews;

// Puts a series of requests to one view cache and checks, for each, whether the cache called the
// maker or answered from what it held. An Ask carries the inputs of one request and the expected
// outcome; Asker passes them on and compares the view it gets back. The cache lives as long as its
// Asker, so an outcome depends on the requests before it and the order of the rows matters.
struct Ask {
    std::string gameID;
    std::string viewer;
    std::string gameData;
    std::string rules;
    bool wantsText;
    bool made; // whether the view is made rather than kept
};

class Asker {
public:
    explicit Asker(std::size_t capacity) : m_views(capacity) { }

    // Whether the view was made; the view given holds what it was made from.
    bool ask(const Ask& ask)
    {
        bool made = false;
        const auto view = m_views.viewOf(ask.gameID, ask.viewer, ask.gameData, ask.rules,
            [&](const RecordView&) { return ask.wantsText; },
            [&] {
                // Set only inside the maker, so it stays false when a kept view answers.
                made = true;
                return RecordView { ask.gameData, ask.viewer,
                    ask.wantsText ? std::optional<std::string>(ask.rules) : std::nullopt };
            });
        EXPECT_EQ(view->state, ask.gameData);
        EXPECT_EQ(view->whosTurn, ask.viewer);
        // A request without text may be answered by a kept view that has one, so the text is
        // checked only when asked for.
        if (ask.wantsText) {
            EXPECT_EQ(view->text, ask.rules);
        }
        return made;
    }

private:
    RecordViews m_views;
};

// Game "11" with viewer "ann" and game "1" with viewer "1ann" join to the same letters, so a key
// made by plain joining would mix them up.
TEST(RecordViewsTest, AViewIsKeptOnlyWhileItsGameViewerRecordAndRulesStayTheSame)
{
    Asker asker(4096);
    const std::vector<Ask> asks {
        { "g1", "ann", "record 1", "rules", false, true },
        { "g1", "ann", "record 1", "rules", false, false },
        { "g1", "ann", "record 1", "rules", true, true },  // kept without its text
        { "g1", "ann", "record 1", "rules", true, false },
        { "g1", "ann", "record 1", "rules", false, false },
        { "g1", "bob", "record 1", "rules", true, true },
        { "g1", "ann", "record 2", "rules", true, true },
        { "g1", "ann", "record 1", "rules", true, true },
        { "g1", "ann", "record 1", "other rules", true, true },
        { "g2", "ann", "record 1", "other rules", true, true },
        { "11", "ann", "record 1", "rules", true, true },
        { "1", "1ann", "record 1", "rules", true, true },
        { "g1", "bob", "record 1", "rules", true, false },
    };
    for (std::size_t at = 0; at < asks.size(); ++at)
        EXPECT_EQ(asker.ask(asks[at]), asks[at].made) << "ask " << at;
}

TEST(RecordViewsTest, TheLeastLatelyUsedViewsAreDroppedBeyondTheCapacity)
{
    Asker asker(16); // one view for each shard
    auto ask = [&](int game) { return asker.ask({ "g" + std::to_string(game), "ann", "record", "rules", true, true }); };
    for (int game = 0; game < 1000; ++game)
        ask(game);
    EXPECT_TRUE(ask(0));
    int kept = 0;
    // Counts the views not made again, newest first, as each miss may push out an older one.
    for (int game = 999; game >= 990; --game)
        kept += ask(game) ? 0 : 1;
    EXPECT_GT(kept, 0);
}

}

}
