/*
 * Sends turns to submitTurn and checks which are accepted, refused or recognised as repeats.
 * firstTurn, secondTurn and jokerLastCard prepare a game at different stages, and submission turns
 * a stored game plus three rows into the text a client would send. Refusals go through
 * expectRefused, which also checks that the game comes back unchanged. A repeat is tested by
 * sending a text built on the game before the turn to the game that came out of it. SEED must be
 * the same for dealing, submitting and rebuilding the deck, or the cards would not match.
 */
#include "GameTestSupport.h"

#include "server/game/ComputerPlayer.h"
#include "server/game/Deck.h"
#include "server/game/Round.h"
#include "server/game/TurnCheck.h"

#include <gtest/gtest.h>

using namespace server::game;
using gametest::builtinRules;
using gametest::rules;
using gametest::submission;
using nlohmann::json;

namespace {

// The same name is written out inside the broken texts of FirstTurnRefusals. If it changes here
// alone, those texts no longer hold a hand for this player and are refused for another reason.
const std::string CREATOR = "creator";
const std::string INVITED = "invited";
constexpr std::uint64_t SEED = 77;

// A game waiting for a turn, with the rules it is played under. The dealt cards are a copy of what
// the creator has to place; it is left empty where a test reads no cards from it.
struct Fixture {
    ScoringRules scoring;
    Game game;
    std::vector<std::string> dealt;
};

// Starts a game from a fresh invitation and copies out the creator's opening cards. Tests index
// them from d[0] to d[4] without a check, so the rules named here must deal at least five.
Fixture firstTurn(const char* rulesName)
{
    ScoringRules scoring = rules(builtinRules(rulesName));
    Game game = startGame(newInvitation("1700000000creator", CREATOR, INVITED), scoring, SEED).value();
    std::vector<std::string> dealt = game.hand(CREATOR)->m_playableCards;
    return { scoring, game, dealt };
}

std::string joined(std::initializer_list<std::string> codes) { return joinCodes(codes); }

// The creator's opening five laid out plainly, then the invited player's turn played by the computer.
Fixture secondTurn(const char* rulesName)
{
    Fixture f = firstTurn(rulesName);
    const auto& d = f.dealt;
    // One card on top, two in the middle and two at the bottom leave room in each row, so later
    // tests can add a card to whichever row they like.
    TurnOutcome mine = submitTurn(f.game, f.scoring, SEED, CREATOR,
        submission(f.game, CREATOR, d[0], joined({ d[1], d[2] }), joined({ d[3], d[4] })));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a Fixture.
    EXPECT_EQ(mine.verdict, TurnVerdict::ACCEPTED) << mine.message;
    TurnOutcome theirs = playComputerTurns(mine.game, f.scoring, SEED, INVITED);
    EXPECT_EQ(theirs.verdict, TurnVerdict::ACCEPTED) << theirs.message;
    // The cards are read after the invited player's turn, so they are the creator's new ones and
    // not the opening five: one under "Default", three under "Pineapple".
    return { f.scoring, theirs.game, theirs.game.hand(CREATOR)->m_playableCards };
}

// Submits the text against the fixture's game and expects a refusal with a message and a game that
// serializes exactly as before, so a refused turn cannot leave half its changes behind. `what`
// names the case in the failure output.
void expectRefused(const Fixture& f, const std::string& player, const std::string& gameData, const char* what)
{
    TurnOutcome outcome = submitTurn(f.game, f.scoring, SEED, player, gameData);
    EXPECT_EQ(outcome.verdict, TurnVerdict::REFUSED) << what;
    EXPECT_FALSE(outcome.message.empty()) << what;
    EXPECT_EQ(outcome.game.serialize(), f.game.serialize()) << what;
}

// A real card that is not among the creator's, taken from far beyond the ten opening cards of the
// same deck. The deck has to be built with the joker setting of the fixture's rules as well as
// SEED to be the one dealt from.
std::string notDealt(const Fixture& f)
{
    const Deck deck(SEED, f.scoring.jokers());
    return deck.at(40);
}

}

TEST(GameTurnCheck, FirstTurnRefusals)
{
    const Fixture f = firstTurn("Default");
    const auto& d = f.dealt;
    const Game& g = f.game;
    expectRefused(f, CREATOR, submission(g, CREATOR, d[0], joined({ d[1], d[2] }), joined({ d[3], notDealt(f) })), "a card not dealt");
    // All five dealt cards are placed exactly once, so the four cards in the three places of the
    // top row are what is wrong.
    expectRefused(f, CREATOR, submission(g, CREATOR, joined({ d[0], d[1], d[2], d[3] }), "", d[4]), "top row overfilled");
    expectRefused(f, CREATOR, submission(g, CREATOR, d[0], joined({ d[1], d[2] }), d[3]), "a dealt card left out");
    // d[3] stands in for d[4], so five cards are still placed and a check that merely counted them
    // would let this through.
    expectRefused(f, CREATOR, submission(g, CREATOR, d[0], joined({ d[1], d[2] }), joined({ d[3], d[3] })), "a card placed twice");
    // The fifth card is named as the discard, so no dealt card is missing; the rules without a
    // discard are the reason to refuse.
    expectRefused(f, CREATOR, submission(g, CREATOR, d[0], joined({ d[1], d[2] }), d[3], { { "m_discard", d[4] } }), "a discard outside pineapple");
    expectRefused(f, INVITED, submission(g, INVITED, d[0], joined({ d[1], d[2] }), joined({ d[3], d[4] })), "out of turn");
    // The text is a proper turn of the creator's; what is wrong is the name handed to submitTurn
    // beside it.
    expectRefused(f, "stranger", submission(g, CREATOR, d[0], joined({ d[1], d[2] }), joined({ d[3], d[4] })), "not a player");
    expectRefused(f, CREATOR, submission(g, CREATOR, d[0], joined({ d[1], d[2] }), joined({ d[3], d[4], "BB" })), "a card back");

    // These go from text that does not parse to JSON of the wrong shape: an array, no hand for the
    // creator, a hand given as an object instead of a string holding JSON, a string that is not
    // JSON, and a number where a row's codes belong.
    const std::string broken[] = {
        "", "not json", "[]", R"({"m_playerHands":{}})", R"({"m_playerHands":{"creator":{"m_shortHand":"AH"}}})",
        R"({"m_playerHands":{"creator":"not json"}})", R"({"m_playerHands":{"creator":"{\"m_shortHand\":12}"}})",
    };
    for (const std::string& text : broken)
        expectRefused(f, CREATOR, text, text.c_str());
}

// The creator's own rows are a proper turn, but the record around them is forged: totals, whose
// turn it is and the opponent's hand. The turn must be accepted with the rows applied and the
// forgeries without effect.
TEST(GameTurnCheck, OnlyTheOwnNewCardsAreReadAndTheRestOfTheTextIsIgnored)
{
    const Fixture f = firstTurn("Default");
    const auto& d = f.dealt;
    json record = json::parse(submission(f.game, CREATOR, d[0], joined({ d[1], d[2] }), joined({ d[3], d[4] })));
    record["m_currentTotalScore"] = R"({"creator":1000,"invited":-1000})";
    record["m_whosTurn"] = CREATOR;
    record["m_playerHands"][INVITED] = R"({"m_shortHand":"AS|AD|AH"})";
    TurnOutcome outcome = submitTurn(f.game, f.scoring, SEED, CREATOR, record.dump());
    ASSERT_EQ(outcome.verdict, TurnVerdict::ACCEPTED) << outcome.message;
    EXPECT_EQ(outcome.game.total(CREATOR), 0);
    EXPECT_EQ(outcome.game.m_whosTurn, INVITED);
    // The forged hand had three aces on top and no cards to play. The stored one, with an empty
    // top row and five cards waiting, must survive.
    EXPECT_EQ(outcome.game.hand(INVITED)->m_rows[SHORT].size(), 0u);
    EXPECT_EQ(outcome.game.hand(INVITED)->m_playableCards.size(), 5u);
    EXPECT_EQ(outcome.game.hand(CREATOR)->m_rows[LONG], (std::vector<std::string> { d[3], d[4] }));
    EXPECT_TRUE(outcome.game.hand(CREATOR)->m_playableCards.empty());
}

TEST(GameTurnCheck, LaterTurnsMustKeepEveryPlacedCardWhereItLies)
{
    const Fixture f = secondTurn("Default");
    const TarrowindHand& mine = *f.game.hand(CREATOR);
    const std::string top = mine.m_rows[SHORT][0];
    const std::string middle = joinCodes(mine.m_rows[MIDDLE]);
    const std::string bottom = joinCodes(mine.m_rows[LONG]);
    ASSERT_EQ(f.dealt.size(), 1u);
    const std::string card = f.dealt[0];
    // All the right cards are present, but the old top card has gone to the middle and the new
    // card has taken its place.
    expectRefused(f, CREATOR, submission(f.game, CREATOR, card, middle + "|" + top, bottom), "a placed card moved");
    expectRefused(f, CREATOR, submission(f.game, CREATOR, card, middle, bottom), "a placed card dropped");
    // The new card is used twice, once in the middle row and once as the discard.
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top, middle + "|" + card, bottom, { { "m_discard", card } }), "placed and discarded");

    const std::string accepted = submission(f.game, CREATOR, top, middle + "|" + card, bottom);
    TurnOutcome first = submitTurn(f.game, f.scoring, SEED, CREATOR, accepted);
    ASSERT_EQ(first.verdict, TurnVerdict::ACCEPTED) << first.message;
    EXPECT_EQ(first.game.m_whosTurn, INVITED);
    // The creator, the invited player and the creator again have now moved.
    EXPECT_EQ(first.game.m_turns, 3);

    // The same turn sent again is applied once.
    TurnOutcome again = submitTurn(first.game, f.scoring, SEED, CREATOR, accepted);
    EXPECT_EQ(again.verdict, TurnVerdict::REPEATED);
    EXPECT_EQ(again.game.serialize(), first.game.serialize());
}

TEST(GameTurnCheck, PineappleTurnsNeedOneDiscardOfThisTurnsCards)
{
    const Fixture f = secondTurn("Pineapple");
    const TarrowindHand& mine = *f.game.hand(CREATOR);
    const std::string top = joinCodes(mine.m_rows[SHORT]);
    const std::string middle = joinCodes(mine.m_rows[MIDDLE]);
    const std::string bottom = joinCodes(mine.m_rows[LONG]);
    ASSERT_EQ(f.dealt.size(), 3u);
    const auto& d = f.dealt;
    // Three cards come each turn, of which two are placed and one is discarded. Here all three fit
    // into the rows, so the missing discard is the fault.
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top + "|" + d[0], middle + "|" + d[1], bottom + "|" + d[2]), "no discard");
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top + "|" + d[0], middle + "|" + d[1], bottom, { { "m_discard", notDealt(f) } }),
        "a discard not dealt");
    // d[0] appears nowhere in this text, although a discard is given and belongs to this turn's
    // cards.
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top, middle + "|" + d[1], bottom, { { "m_discard", d[2] } }), "a card neither placed nor discarded");

    TurnOutcome outcome = submitTurn(f.game, f.scoring, SEED, CREATOR,
        submission(f.game, CREATOR, top + "|" + d[0], middle + "|" + d[1], bottom, { { "m_discard", d[2] } }));
    ASSERT_EQ(outcome.verdict, TurnVerdict::ACCEPTED) << outcome.message;
    EXPECT_EQ(outcome.game.hand(CREATOR)->m_discard, d[2]);
}

namespace {

// A joker game one card from the end: the creator's joker waits in the middle row.
Fixture jokerLastCard()
{
    // The space at the end belongs to the name: builtinRules compares names exactly and throws
    // when none matches.
    ScoringRules scoring = rules(builtinRules("Wild Joker "));
    Game game = newInvitation("1", CREATOR, INVITED);
    game.m_whosTurn = CREATOR;
    game.m_whoStartsRound = CREATOR;
    // The count fits the boards when five opening cards are followed by one a turn: the invited
    // player's 13 cards take 1 + 8 = 9 turns and the creator's 12 take 1 + 7 = 8, together 17.
    game.m_turns = 17;
    // This board is already full, so the creator's next turn completes both boards and ends the
    // round.
    game.m_playerHands[INVITED] = gametest::hand("2C|3C|4H", "6S|6D|8C|10C|JC", "QS|QD|QH|3S|3D");
    TarrowindHand creator = gametest::hand("2S|3H", "RR|9H|9D|4C|5C", "AS|AD|AH|KC|KD");
    creator.m_playableCards = { "7C" };
    creator.m_jokerPlacement = 6;
    game.m_playerHands[CREATOR] = creator;
    return { scoring, game, { "7C" } };
}

}

// On a completed board the joker's code "RR" must give way to a real card. The client puts that
// card into the row and names it in m_jokerValue, with the row's number in m_jokerWhichHand.
TEST(GameTurnCheck, AJokerOnACompletedBoardNeedsARealCard)
{
    const Fixture f = jokerLastCard();
    const std::string top = "2S|3H|7C";
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top, "RR|9H|9D|4C|5C", "AS|AD|AH|KC|KD"), "no card chosen");
    // The row holds 9S while m_jokerValue says 9C, so the two do not agree.
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top, "9H|9D|4C|5C|9S", "AS|AD|AH|KC|KD", { { "m_jokerValue", "9C" }, { "m_jokerWhichHand", 1 } }),
        "the chosen card is not in the joker's row");
    // Row and m_jokerValue agree here, which leaves the code itself as the reason to refuse.
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top, "9H|9D|4C|5C|ZZ", "AS|AD|AH|KC|KD", { { "m_jokerValue", "ZZ" }, { "m_jokerWhichHand", 1 } }),
        "an impossible card");
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top, "9H|9D|4C|5C|BB", "AS|AD|AH|KC|KD", { { "m_jokerValue", "BB" }, { "m_jokerWhichHand", 1 } }),
        "a card back");

    // The chosen card may repeat a real card of the board.
    TurnOutcome outcome = submitTurn(f.game, f.scoring, SEED, CREATOR,
        submission(f.game, CREATOR, top, "9H|9D|4C|5C|9H", "AS|AD|AH|KC|KD", { { "m_jokerValue", "9H" }, { "m_jokerWhichHand", 1 } }));
    ASSERT_EQ(outcome.verdict, TurnVerdict::ACCEPTED) << outcome.message;
    const TarrowindHand& hand = *outcome.game.hand(CREATOR);
    // The row is stored in the order it was sent, with the chosen card last, although the joker
    // lay first before.
    EXPECT_EQ(hand.m_rows[MIDDLE], (std::vector<std::string> { "9H", "9D", "4C", "5C", "9H" }));
    EXPECT_EQ(hand.m_jokerValue, "9H");
    EXPECT_EQ(hand.m_jokerWhichHand, MIDDLE);
    EXPECT_EQ(outcome.game.state(), ROUND_DONE);
    ASSERT_TRUE(outcome.scores);
    EXPECT_EQ(outcome.scores->at(CREATOR).middleHand, 2); // trips of nines
}

TEST(GameTurnCheck, NothingIsAcceptedOnceTheRoundIsScored)
{
    const Fixture f = jokerLastCard();
    TurnOutcome done = submitTurn(f.game, f.scoring, SEED, CREATOR,
        submission(f.game, CREATOR, "2S|3H|7C", "9H|9D|4C|5C|9S", "AS|AD|AH|KC|KD", { { "m_jokerValue", "9S" }, { "m_jokerWhichHand", 1 } }));
    ASSERT_EQ(done.verdict, TurnVerdict::ACCEPTED) << done.message;
    // expectRefused submits against the fixture's game and compares with it, so the scored game
    // has to be wrapped in a fixture of its own.
    const Fixture scored { f.scoring, done.game, {} };
    expectRefused(scored, INVITED, submission(done.game, INVITED, "2C|3C|4H|5H", "6S|6D|8C|10C|JC", "QS|QD|QH|3S|3D"), "after scoring");
}

TEST(GameTurnCheck, ATurnThatAddsNothingIsRefusedUnlessItResendsTheTurnApplied)
{
    const Fixture f = secondTurn("Default");
    const TarrowindHand& mine = *f.game.hand(CREATOR);
    const std::string top = joinCodes(mine.m_rows[SHORT]);
    const std::string middle = joinCodes(mine.m_rows[MIDDLE]);
    const std::string bottom = joinCodes(mine.m_rows[LONG]);
    const std::string card = f.dealt.at(0);
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top, middle, bottom), "the dealt card left out");
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top, middle, bottom, { { "m_discard", card } }), "a discard outside pineapple");
    // Stray bars split into empty codes. They must not count as cards placed, nor hide that the
    // dealt card is missing.
    expectRefused(f, CREATOR, submission(f.game, CREATOR, top + "|", "|" + middle, bottom + "||"), "empty codes");

    // Built on the game before the turn, so it carries the earlier turn count. A text built on
    // applied.game has the same rows but the later count, and that is no resend.
    const std::string turn = submission(f.game, CREATOR, top, middle + "|" + card, bottom);
    TurnOutcome applied = submitTurn(f.game, f.scoring, SEED, CREATOR, turn);
    ASSERT_EQ(applied.verdict, TurnVerdict::ACCEPTED) << applied.message;
    const Fixture after { f.scoring, applied.game, {} };
    const TarrowindHand& now = *applied.game.hand(CREATOR);
    const std::string board[] = { joinCodes(now.m_rows[SHORT]), joinCodes(now.m_rows[MIDDLE]), joinCodes(now.m_rows[LONG]) };
    // The board as it stands, sent on the current record: not a resend, and not this player's turn.
    expectRefused(after, CREATOR, submission(applied.game, CREATOR, board[0], board[1], board[2]), "the board sent out of turn");
    // The old record with the new board, but with a discard the turn never had.
    expectRefused(after, CREATOR, submission(f.game, CREATOR, board[0], board[1], board[2], { { "m_discard", card } }), "a changed resend");
    // This differs from the accepted resend below in the missing m_turns alone, so a resend cannot
    // be recognised without the count.
    json noTurns = json::parse(turn);
    noTurns.erase("m_turns");
    expectRefused(after, CREATOR, noTurns.dump(), "a resend without the turn count");
    EXPECT_EQ(submitTurn(applied.game, f.scoring, SEED, CREATOR, turn).verdict, TurnVerdict::REPEATED);
}

// After the round is scored, the full board counts as a repeat when it comes with the record it
// was first played on and the same joker card. Changing either the record or the card makes it a
// refusal.
TEST(GameTurnCheck, ACompleteBoardIsAcceptedAgainOnlyAsTheTurnThatCompletedIt)
{
    const Fixture f = jokerLastCard();
    const std::string turn = submission(f.game, CREATOR, "2S|3H|7C", "9H|9D|4C|5C|9S", "AS|AD|AH|KC|KD",
        { { "m_jokerValue", "9S" }, { "m_jokerWhichHand", 1 } });
    TurnOutcome done = submitTurn(f.game, f.scoring, SEED, CREATOR, turn);
    ASSERT_EQ(done.verdict, TurnVerdict::ACCEPTED) << done.message;
    const Fixture scored { f.scoring, done.game, {} };
    expectRefused(scored, CREATOR, submission(done.game, CREATOR, "2S|3H|7C", "9H|9D|4C|5C|9S", "AS|AD|AH|KC|KD",
        { { "m_jokerValue", "9S" }, { "m_jokerWhichHand", 1 } }), "the complete board sent again on the scored record");
    // The old record is used, and row and m_jokerValue agree on 9C, so the difference from the
    // applied 9S is what must be noticed.
    expectRefused(scored, CREATOR, submission(f.game, CREATOR, "2S|3H|7C", "9H|9D|4C|5C|9C", "AS|AD|AH|KC|KD",
        { { "m_jokerValue", "9C" }, { "m_jokerWhichHand", 1 } }), "another joker card");
    EXPECT_EQ(submitTurn(done.game, f.scoring, SEED, CREATOR, turn).verdict, TurnVerdict::REPEATED);
}
