/*
 * Plays whole rounds with the computer on both sides and checks the game state that comes out. A
 * game goes from invitation to startGame, then turn by turn until the round is scored, then
 * through dealNextRound until the last round ends it; giveUp can cut this short. Cards come from a
 * deck rebuilt from a seed, so one seed has to be used for every step of a round, and a test can
 * work out the expected cards by building the same deck itself. The steps return a new game inside
 * their result, which lets a test branch off from an earlier state.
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
using gametest::rulesWith;
using gametest::submission;
using nlohmann::json;

namespace {

const std::string CREATOR = "creator";
const std::string INVITED = "invited";

Game started(const ScoringRules& scoring, std::uint64_t seed)
{
    return startGame(newInvitation("1700000000creator", CREATOR, INVITED), scoring, seed).value();
}

// Gives the codes at positions from to from + count of the deck this seed produces, in dealing
// order. There is no bounds check, so the range must lie inside the deck.
std::vector<std::string> dealtFrom(std::uint64_t seed, bool joker, std::size_t from, std::size_t count)
{
    const Deck deck(seed, joker);
    return { deck.cards().begin() + static_cast<long>(from), deck.cards().begin() + static_cast<long>(from + count) };
}

// Both players played by the computer until the round is scored; records how many cards each turn dealt.
TurnOutcome playOut(Game game, const ScoringRules& scoring, std::uint64_t seed, std::vector<std::pair<std::string, std::size_t>>* turns = nullptr)
{
    // The starting game is wrapped as if a turn had just been accepted, so the loop treats it like
    // any later outcome. The scores stay empty until a turn finishes the round.
    TurnOutcome outcome { TurnVerdict::ACCEPTED, std::move(game), std::nullopt, {} };
    while (outcome.game.isPlaying()) {
        // Needs a player in m_whosTurn, which holds as long as isPlaying is true. The size of the
        // playable cards is noted before the turn, because playing moves those cards to the rows.
        const std::string player = *outcome.game.m_whosTurn;
        if (turns)
            turns->emplace_back(player, outcome.game.hand(player)->m_playableCards.size());
        outcome = playComputerTurns(outcome.game, scoring, seed, player);
        EXPECT_EQ(outcome.verdict, TurnVerdict::ACCEPTED) << outcome.message;
        // EXPECT_EQ does not leave the function, so without this break a refused turn could leave
        // the game playing and the loop running forever.
        if (outcome.verdict != TurnVerdict::ACCEPTED)
            break;
    }
    return outcome;
}

}

TEST(GameRound, InvitationThenStartDealsFiveSeededCardsToTheCreator)
{
    const ScoringRules scoring = rules(builtinRules("Default"));
    const Game invitation = newInvitation("1700000000creator", CREATOR, INVITED);
    EXPECT_FALSE(invitation.isAccepted());
    EXPECT_EQ(invitation.toJson()["m_currentTotalScore"], R"({"creator":0,"invited":0})");

    const Game game = started(scoring, 99);
    EXPECT_EQ(game.m_whosTurn, CREATOR);
    EXPECT_EQ(game.m_whoStartsRound, CREATOR);
    EXPECT_EQ(game.round(), 1);
    // The creator's hand is the top of the deck, positions 0 to 4. Deal numbers count from 1, so
    // the card at position 4 has order 5.
    EXPECT_EQ(game.hand(CREATOR)->m_playableCards, dealtFrom(99, false, 0, 5));
    EXPECT_EQ(game.hand(CREATOR)->m_cardOrders->at(dealtFrom(99, false, 4, 1)[0]), 5);
    // The second player gets no cards until the turn passes to them.
    EXPECT_TRUE(game.hand(INVITED)->m_playableCards.empty());
    // A game that has started cannot be started again.
    EXPECT_FALSE(startGame(game, scoring, 99));
}

TEST(GameRound, TurnsAlternateDealingFiveThenOneAndTheStarterAlternatesByRound)
{
    const ScoringRules scoring = rules(builtinRules("Default"));
    std::vector<std::pair<std::string, std::size_t>> turns;
    TurnOutcome round1 = playOut(started(scoring, 5), scoring, 5, &turns);
    // A board has 13 places: five cards on the first turn and eight single ones make nine turns
    // per player, 18 together.
    ASSERT_EQ(turns.size(), 18u);
    for (std::size_t index = 0; index < turns.size(); ++index) {
        EXPECT_EQ(turns[index].first, index % 2 == 0 ? CREATOR : INVITED) << index;
        EXPECT_EQ(turns[index].second, index < 2 ? 5u : 1u) << index;
    }
    const Game& scored = round1.game;
    EXPECT_EQ(scored.state(), ROUND_DONE);
    EXPECT_EQ(scored.m_whosTurn, INVITED); // the next round's starter
    EXPECT_EQ(scored.m_turns, 18);
    ASSERT_TRUE(round1.scores);
    EXPECT_EQ(scored.total(CREATOR), round1.scores->at(CREATOR).roundFinal);
    EXPECT_EQ(scored.total(CREATOR) + scored.total(INVITED), 0);
    // Two boards of 13 cards, nothing discarded.
    EXPECT_EQ(cardsDealt(scored), 26u);

    // A new seed gives a new deck, so the second round deals from position 0 again. Totals carry
    // over while the rows start empty.
    Expected<Game> round2 = dealNextRound(scored, scoring, 6);
    ASSERT_TRUE(round2) << round2.error();
    EXPECT_EQ(round2->round(), 2);
    EXPECT_EQ(round2->m_whosTurn, INVITED);
    EXPECT_EQ(round2->m_whoStartsRound, INVITED);
    EXPECT_EQ(round2->hand(INVITED)->m_playableCards, dealtFrom(6, false, 0, 5));
    EXPECT_EQ(round2->hand(CREATOR)->placedCount(), 0u);
    EXPECT_EQ(round2->total(CREATOR), scored.total(CREATOR));
    EXPECT_FALSE(dealNextRound(round2.value(), scoring, 7)); // only after the round is scored
}

TEST(GameRound, PineappleTurnsDealThreeAndDiscardOne)
{
    const ScoringRules scoring = rules(builtinRules("Pineapple"));
    std::vector<std::pair<std::string, std::size_t>> turns;
    TurnOutcome outcome = playOut(started(scoring, 11), scoring, 11, &turns);
    // Each player gets 5 cards and then 3 on each of four turns, 17 in all. Four of them are
    // discarded, leaving 13 on the board, so there are five turns each and 34 cards dealt.
    ASSERT_EQ(turns.size(), 10u);
    for (std::size_t index = 2; index < turns.size(); ++index)
        EXPECT_EQ(turns[index].second, 3u);
    EXPECT_EQ(cardsDealt(outcome.game), 34u);
    for (const std::string& player : { CREATOR, INVITED }) {
        const TarrowindHand& hand = *outcome.game.hand(player);
        EXPECT_TRUE(hand.isComplete());
        EXPECT_EQ(hand.dealtCount(), 17u);
        // m_discard names one card even though four were thrown away. The discarded card keeps its
        // entry in m_cardOrders, which is how dealtCount reaches 17 with 13 cards on the board.
        ASSERT_TRUE(hand.m_discard);
        EXPECT_EQ(hand.m_cardOrders->count(*hand.m_discard), 1u);
    }
}

TEST(GameRound, FantasyLandDealsTheWholeHandAndTheOtherPlaysOnAlone)
{
    for (const char* name : { "Fantasy Land", "Pineapple" }) {
        const ScoringRules scoring = rules(builtinRules(name));
        // The flag goes under "0" because round 1 looks at the round before it.
        Game game = started(scoring, 21);
        (*game.m_fantasyLand)[INVITED]["0"] = true; // as if earned in a round before
        std::vector<std::pair<std::string, std::size_t>> turns;
        TurnOutcome outcome = playOut(game, scoring, 21, &turns);
        ASSERT_GE(turns.size(), 2u) << name;
        // The creator has the first turn as usual, then the fantasy player receives everything at
        // once: 13 cards, or 14 in Pineapple, where one is left over for the discard.
        EXPECT_EQ(turns[1], std::make_pair(INVITED, std::size_t { scoring.pineapple() ? 14u : 13u })) << name;
        // After that single turn the other board is complete, so the turn no longer alternates and
        // each remaining one belongs to the creator.
        for (std::size_t index = 2; index < turns.size(); ++index)
            EXPECT_EQ(turns[index].first, CREATOR) << name << " turn " << index;
        EXPECT_EQ(outcome.game.state(), ROUND_DONE) << name;
    }
}

TEST(GameRound, TheJokerDealtSetsItsDealNumber)
{
    const ScoringRules scoring = rules(builtinRules("Wild Joker "));
    // Looks through the first five cards of the deck, which are the creator's opening deal, for
    // the joker's code RR.
    auto jokerAmongFirstFive = [](std::uint64_t seed) {
        const Deck deck(seed, true);
        return std::find(deck.cards().begin(), deck.cards().begin() + 5, "RR") != deck.cards().begin() + 5;
    };
    // Searching for a seed keeps the test independent of the exact shuffle. The game must then
    // start with that same seed, or the deal would differ from the deck that was searched.
    std::uint64_t seed = 1;
    while (!jokerAmongFirstFive(seed))
        ++seed;
    const Game game = started(scoring, seed);
    const TarrowindHand& hand = *game.hand(CREATOR);
    // The joker's placement is its deal number, here between 1 and 5; the other player's stays -1.
    EXPECT_EQ(hand.m_jokerPlacement, hand.m_cardOrders->at("RR"));
    EXPECT_EQ(game.hand(INVITED)->m_jokerPlacement, -1);

    TurnOutcome outcome = playOut(game, scoring, seed);
    const TarrowindHand& done = *outcome.game.hand(CREATOR);
    EXPECT_FALSE(done.holdsJokerInRows()); // its card was chosen when the board completed
    ASSERT_TRUE(done.m_jokerValue);
    EXPECT_TRUE(isCardCode(*done.m_jokerValue));
    ASSERT_TRUE(done.m_jokerWhichHand);
    // m_jokerWhichHand is the index of the row where the joker stood, and the chosen card now
    // appears there in place of RR.
    const auto& row = done.m_rows[*done.m_jokerWhichHand];
    EXPECT_NE(std::find(row.begin(), row.end(), *done.m_jokerValue), row.end());
}

TEST(GameRound, LastRoundEndsTheGameWithTheWinnerOrATie)
{
    const ScoringRules scoring = rules(rulesWith(builtinRules("Default"), { { "m_rounds", 2 } }));
    TurnOutcome round1 = playOut(started(scoring, 31), scoring, 31);
    TurnOutcome round2 = playOut(dealNextRound(round1.game, scoring, 32).value(), scoring, 32);
    const Game& done = round2.game;
    EXPECT_EQ(done.state(), GAME_DONE);
    // Once the game is over, whoseTurn gives the state instead of a player.
    EXPECT_EQ(done.whoseTurn(), GAME_DONE);
    const long long difference = done.total(CREATOR) - done.total(INVITED);
    EXPECT_EQ(done.m_winner, difference == 0 ? std::string(TIE) : difference > 0 ? CREATOR : INVITED);
    EXPECT_FALSE(round2.scores->at(CREATOR).fantasy);
    EXPECT_FALSE(dealNextRound(done, scoring, 33));

    // A tie is unlikely to come out of a real deal, so one is built: last round, totals at zero,
    // and the same cards for both players. No deck could deal that, but equal rows score nothing
    // for either side.
    Game tied = round1.game;
    tied.m_round = 2;
    tied.m_currentTotalScore = std::map<std::string, long long> { { CREATOR, 0 }, { INVITED, 0 } };
    for (auto& [player, hand] : tied.m_playerHands)
        hand = gametest::hand("2S|3D|4H", "AS|AD|9H|7C|3S", "KS|KD|KH|QC|JS");
    // The copied game is already in ROUND_DONE. Its state is cleared before passTurn, which then
    // finds both boards complete and goes on to score them.
    tied.m_gameState = "";
    Expected<RoundProgress> progress = passTurn(tied, scoring, 1, CREATOR);
    ASSERT_TRUE(progress) << progress.error();
    EXPECT_EQ(progress->game.m_winner, std::string(TIE));
}

TEST(GameRound, AWholeSeededRoundScoresToKnownValues)
{
    const ScoringRules scoring = rules(builtinRules("Default"));
    // Fixes the shuffle, the computer's placements and the scoring together. The rows are asserted
    // before the scores, so a changed deal or placement shows up as such and not as a wrong score.
    TurnOutcome outcome = playOut(started(scoring, 2024), scoring, 2024);
    ASSERT_TRUE(outcome.scores);
    auto rowsOf = [&](const std::string& player) {
        const TarrowindHand& hand = *outcome.game.hand(player);
        return joinCodes(hand.m_rows[SHORT]) + " / " + joinCodes(hand.m_rows[MIDDLE]) + " / " + joinCodes(hand.m_rows[LONG]);
    };
    // The creator's king-high top and spade flush beat the other board's ten-high top and three sixes;
    // its ace-high middle loses to the pair of fours (1 - 1 + 1, no scoop). Royalties count on losing
    // rows too: the flush's 4 for the creator; three of a kind at the bottom and a pair in the middle
    // earn none.
    ASSERT_EQ(rowsOf(CREATOR), "8H|KD|3D / 5C|KC|QC|AD|8D / 2S|KS|QS|4S|7S");
    ASSERT_EQ(rowsOf(INVITED), "10H|7C|3H / QD|JS|10D|4C|4D / 6C|5D|6S|6D|2D");
    // misset is written as the text "true" or "false", while punishmentBonus and fantasy are real
    // booleans. The creator's roundFinal is 1 - 1 + 1 + 4 = 5, and the other player's is its
    // negative.
    EXPECT_EQ(json::parse(scoreDetailText(*outcome.scores)), json::parse(R"({
        "creator":{"misset":"false","scoop":0,"shortHandStandard":1,"middleHandStandard":-1,"longHandStandard":1,
            "shortHand":0,"middleHand":0,"longHand":4,"punishmentBonus":false,"roundFinal":5,"fantasy":false},
        "invited":{"misset":"false","scoop":0,"shortHandStandard":-1,"middleHandStandard":1,"longHandStandard":-1,
            "shortHand":0,"middleHand":0,"longHand":0,"punishmentBonus":false,"roundFinal":-5,"fantasy":false}})"));
    EXPECT_EQ(outcome.game.total(CREATOR), 5);
    EXPECT_EQ(outcome.game.total(INVITED), -5);
}

TEST(GameRound, GivingUpEndsTheGameForTheOtherPlayer)
{
    const ScoringRules scoring = rules(builtinRules("Default"));
    const Game game = started(scoring, 3);
    Expected<RoundProgress> quit = giveUp(game, CREATOR);
    ASSERT_TRUE(quit) << quit.error();
    EXPECT_EQ(quit->game.state(), GAME_DONE);
    EXPECT_TRUE(quit->game.hasQuit());
    // Both totals are still 0 here, which would be a tie by score. The player who did not give up
    // wins regardless.
    EXPECT_EQ(quit->game.m_winner, INVITED);
    ASSERT_TRUE(quit->scores);
    // Giving up in mid-round still produces scores, but the quitter's round counts 0.
    EXPECT_EQ(quit->scores->at(CREATOR).roundFinal, 0);
    // Refused in turn: a game already over, someone who is not a player in it, and an invitation
    // not yet accepted.
    EXPECT_FALSE(giveUp(quit->game, INVITED));
    EXPECT_FALSE(giveUp(game, "stranger"));
    EXPECT_FALSE(giveUp(newInvitation("1", CREATOR, INVITED), CREATOR));

    // Plays on from the original game, which the earlier giveUp left unchanged.
    TurnOutcome scored = playOut(game, scoring, 3);
    Expected<RoundProgress> afterScoring = giveUp(scored.game, INVITED);
    ASSERT_TRUE(afterScoring);
    EXPECT_FALSE(afterScoring->scores); // the round's own scores stand
    EXPECT_EQ(afterScoring->game.m_winner, CREATOR);
}
