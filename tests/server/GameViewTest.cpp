/*
 * Checks what viewFor lets a player see of the opponent's hand while a round runs and after it is
 * scored. Whole rounds are played by the computer from fixed seeds, and the view is compared with
 * the stored game along the way. Cards that must stay hidden appear as "BB", so their number can
 * still be read but not their faces. Boards laid in fantasy land have a test of their own, since
 * there the rows are hidden too.
 */
#include "GameTestSupport.h"

#include "server/game/ComputerPlayer.h"
#include "server/game/PlayerView.h"
#include "server/game/Round.h"

#include <gtest/gtest.h>

using namespace server::game;
using gametest::builtinRules;
using gametest::rules;
using gametest::rulesWith;

namespace {

const std::string CREATOR = "creator";
const std::string INVITED = "invited";

// What the viewer may learn of the opponent's hand in this record.
void expectOpponentHidden(const Game& stored, const ScoringRules& scoring, const std::string& viewer)
{
    const Game view = viewFor(stored, scoring, viewer);
    const std::string opponent = stored.otherPlayer(viewer);
    const TarrowindHand& theirs = *view.hand(opponent);
    EXPECT_EQ(theirs.m_playableCards.size(), stored.hand(opponent)->m_playableCards.size());
    for (const std::string& code : theirs.m_playableCards)
        EXPECT_EQ(code, "BB");
    EXPECT_FALSE(theirs.m_discard);
    const std::vector<std::string> board = theirs.boardCodes();
    if (theirs.m_cardOrders) {
        // An order listed for a code that is not on the board would give away a card still in hand
        // or discarded.
        for (const auto& [code, order] : *theirs.m_cardOrders) {
            EXPECT_NE(std::find(board.begin(), board.end(), code), board.end()) << code << " is not on the board";
        }
    }
    // A placement other than -1 tells that the opponent has the joker, so it may show only once
    // "RR" lies on the board.
    if (theirs.m_jokerPlacement && *theirs.m_jokerPlacement != -1) {
        EXPECT_NE(std::find(board.begin(), board.end(), "RR"), board.end());
    }
    EXPECT_EQ(view.hand(viewer)->serialize(), stored.hand(viewer)->serialize());
}

}

TEST(GameView, NoStateOfARoundShowsTheOpponentsDealtCardsDiscardOrHiddenTurnNumbers)
{
    for (const char* name : { "Wild Pineapple", "Wild Joker " }) {
        const ScoringRules scoring = rules(builtinRules(name));
        for (std::uint64_t seed : { 3u, 4u, 5u }) {
            Game game = startGame(newInvitation("1", CREATOR, INVITED), scoring, seed).value();
            while (true) {
                // The views are checked before the loop can end, so the finished round is covered
                // as well as each turn of it.
                expectOpponentHidden(game, scoring, CREATOR);
                expectOpponentHidden(game, scoring, INVITED);
                if (!game.isPlaying())
                    break;
                game = playComputerTurns(game, scoring, seed, *game.m_whosTurn).game;
            }
        }
    }
}

TEST(GameView, AFantasyLandBoardStaysFaceDownUntilTheRoundIsScored)
{
    const ScoringRules hidden = rules(builtinRules("Fantasy Land"));
    Game game = startGame(newInvitation("1", CREATOR, INVITED), hidden, 8).value();
    (*game.m_fantasyLand)[INVITED]["0"] = true;
    game = playComputerTurns(game, hidden, 8, CREATOR).game;
    game = playComputerTurns(game, hidden, 8, INVITED).game;
    // Having all 13 places filled while the creator still has turns to play is the state in which
    // the board must stay hidden.
    ASSERT_TRUE(game.hand(INVITED)->isComplete());
    ASSERT_TRUE(game.isPlaying());

    const Game view = viewFor(game, hidden, CREATOR);
    const TarrowindHand& seen = *view.hand(INVITED);
    for (const auto& row : seen.m_rows) {
        for (const std::string& code : row)
            EXPECT_EQ(code, "BB");
    }
    EXPECT_EQ(seen.placedCount(), 13u);
    EXPECT_FALSE(seen.m_cardOrders);
    EXPECT_EQ(viewFor(game, hidden, INVITED).hand(INVITED)->serialize(), game.hand(INVITED)->serialize());

    // The same game under rules that differ in this one key, so the open rows come from the
    // setting.
    const ScoringRules visible = rules(rulesWith(builtinRules("Fantasy Land"), { { "m_fantasyLandVisible", true } }));
    EXPECT_EQ(viewFor(game, visible, CREATOR).hand(INVITED)->m_rows, game.hand(INVITED)->m_rows);

    while (game.isPlaying())
        game = playComputerTurns(game, hidden, 8, *game.m_whosTurn).game;
    EXPECT_EQ(viewFor(game, hidden, CREATOR).hand(INVITED)->m_rows, game.hand(INVITED)->m_rows);
}
