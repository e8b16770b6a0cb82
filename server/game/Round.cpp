/*
 * Moves a game through its rounds: invitation, start, turns, scoring, next round or end. startGame
 * and dealNextRound both go through beginRound, which clears the hands and deals the starter's
 * first turn. After a turn is set, passTurn either deals to whoever plays next or, with both
 * boards full, scores the round and closes it. No deck is stored: it is built again from the seed,
 * and the count of cards already dealt tells where to go on, so a round needs the same seed from
 * its start to its end.
 */
#include "server/game/Round.h"

#include "server/game/Deck.h"

namespace server::game {

namespace {

constexpr std::size_t FIRST_TURN_CARDS = 5;

// The player's hand must exist already: beginRound creates both hands and passTurn checks for
// them. An empty turn shape deals nothing but still hands the turn to the player.
Expected<Game> dealTo(Game game, const std::string& player, const ScoringRules& rules, const Deck& deck)
{
    TarrowindHand& hand = *game.hand(player);
    const TurnShape shape = nextTurnShape(hand, game.isInFantasyLand(player), rules.pineapple());
    // Both hands draw from one deck, so the count over both is the next position: after two first
    // turns of 5 cards, dealing goes on at position 10.
    std::size_t position = cardsDealt(game);
    if (position + shape.cards > deck.size())
        return fail("The deck has no cards left for this turn.");
    if (!hand.m_cardOrders)
        hand.m_cardOrders.emplace();
    for (std::size_t index = 0; index < shape.cards; ++index) {
        const std::string& code = deck.at(position++);
        // Taken before the card joins the hand, so the first card dealt gets order 1, not 0.
        const int order = static_cast<int>(hand.dealtCount()) + 1;
        hand.m_playableCards.push_back(code);
        (*hand.m_cardOrders)[code] = order;
        if (code == JOKER)
            hand.m_jokerPlacement = order;
    }
    game.m_whosTurn = player;
    return game;
}

Expected<Game> beginRound(Game game, int round, const ScoringRules& rules, std::uint64_t seed)
{
    const std::string starter = starterOfRound(game, round);
    game.m_round = round;
    game.m_whoStartsRound = starter;
    game.m_gameState = "";
    game.m_turns = 0;
    game.m_playerHands.clear();
    for (const std::string& player : *game.m_players)
        game.m_playerHands[player] = TarrowindHand {};
    // Totals and fantasy-land records run across rounds, so they are created when absent and
    // otherwise kept, unlike the hands above.
    if (!game.m_currentTotalScore)
        game.m_currentTotalScore.emplace();
    if (!game.m_fantasyLand)
        game.m_fantasyLand.emplace();
    return dealTo(std::move(game), starter, rules, Deck(seed, rules.jokers()));
}

RoundScores scoreAndClose(Game& game, const ScoringRules& rules, RoundScores scores)
{
    const std::string roundText = std::to_string(game.round());
    for (const auto& [player, score] : scores) {
        (*game.m_currentTotalScore)[player] += score.roundFinal;
        (*game.m_fantasyLand)[player][roundText] = score.fantasy;
    }
    // Set before the check for the last round, so a finished game also names the player who would
    // have started next.
    game.m_whosTurn = starterOfRound(game, game.round() + 1);
    if (game.round() < rules.rounds()) {
        game.m_gameState = std::string(ROUND_DONE);
        return scores;
    }
    game.m_gameState = std::string(GAME_DONE);
    const std::vector<std::string>& players = *game.m_players;
    // The totals already include this round, added in the loop above: 12 against 15 gives -3, and
    // players[1] wins.
    const long long difference = game.total(players[0]) - game.total(players[1]);
    game.m_winner = difference == 0 ? std::string(TIE) : difference > 0 ? players[0] : players[1];
    return scores;
}

}

TurnShape nextTurnShape(const TarrowindHand& hand, bool fantasy, bool pineapple)
{
    // Cards still in hand mean the last deal hasn't been played out, so nothing new is due.
    if (hand.isComplete() || !hand.m_playableCards.empty())
        return {};
    // Fantasy land gets its whole board in a single deal, with one card extra to throw away in
    // pineapple; once that is dealt, no further turn follows.
    if (fantasy)
        return hand.dealtCount() == 0 ? TurnShape { pineapple ? BOARD_SIZE + 1 : BOARD_SIZE, pineapple ? 1u : 0u } : TurnShape {};
    if (hand.dealtCount() == 0)
        return { FIRST_TURN_CARDS, 0 };
    // In pineapple two of the three cards are placed, so 5 first cards and four such turns fill 13
    // places.
    return pineapple ? TurnShape { 3, 1 } : TurnShape { 1, 0 };
}

TurnShape currentTurnShape(const TarrowindHand& hand, bool fantasy, bool pineapple)
{
    const std::size_t dealt = hand.m_playableCards.size();
    if (dealt == 0)
        return {};
    // The discard is worked out from the number of cards held: the 5 of a first turn are all
    // placed, even in pineapple.
    const bool withDiscard = pineapple && (fantasy ? dealt == BOARD_SIZE + 1 : dealt == 3);
    return { dealt, withDiscard ? 1u : 0u };
}

std::string starterOfRound(const Game& game, int round)
{
    if (!game.m_players)
        return {};
    // Odd rounds start with the first player, the creator in newInvitation, and even rounds with
    // the second.
    return (*game.m_players)[round % 2 == 1 ? 0 : 1];
}

std::size_t cardsDealt(const Game& game)
{
    std::size_t dealt = 0;
    for (const auto& [player, hand] : game.m_playerHands)
        dealt += hand.dealtCount();
    return dealt;
}

Game newInvitation(const std::string& gameID, const std::string& creator, const std::string& invited)
{
    Game game;
    game.m_id = gameID;
    game.m_players = std::vector<std::string> { creator, invited };
    game.m_round = 1;
    game.m_currentTotalScore = std::map<std::string, long long> { { creator, 0 }, { invited, 0 } };
    game.m_fantasyLand.emplace();
    game.m_gameState = "";
    return game;
}

Expected<Game> startGame(const Game& invitation, const ScoringRules& rules, std::uint64_t seed)
{
    if (!invitation.m_players)
        return fail("The game has no players.");
    if (invitation.isAccepted())
        return fail("The game has already started.");
    return beginRound(invitation, 1, rules, seed);
}

Expected<Game> dealNextRound(const Game& scored, const ScoringRules& rules, std::uint64_t seed)
{
    if (!scored.m_players)
        return fail("The game has no players.");
    // A round that isn't scored yet must not be dealt over, since beginRound clears its hands.
    if (scored.state() != ROUND_DONE || scored.hasQuit())
        return fail("The next round can be dealt only once this round is scored.");
    return beginRound(scored, scored.round() + 1, rules, seed);
}

Expected<RoundProgress> passTurn(Game game, const ScoringRules& rules, std::uint64_t seed, const std::string& player)
{
    const std::string other = game.otherPlayer(player);
    // These point into `game`, so they may be used only until it is moved from.
    const TarrowindHand* mine = game.hand(player);
    const TarrowindHand* theirs = game.hand(other);
    if (!mine || !theirs)
        return fail("The game lacks a player's hand.");
    game.m_turns = game.m_turns.value_or(0) + 1;
    if (mine->isComplete() && theirs->isComplete()) {
        // Scored before totals or state change; on failure the caller gets the error and no
        // half-closed round.
        Expected<RoundScores> scores = scoreRound(game, rules);
        if (!scores)
            return fail(scores.error());
        RoundScores closed = scoreAndClose(game, rules, std::move(scores).value());
        return RoundProgress { std::move(game), std::move(closed) };
    }
    // A player whose opponent has a full board, as after fantasy land, takes turn after turn
    // alone. The reference is to one of the two names, not into `game`, so it outlives the move
    // below.
    const std::string& next = theirs->isComplete() ? player : other;
    Expected<Game> dealt = dealTo(std::move(game), next, rules, Deck(seed, rules.jokers()));
    if (!dealt)
        return fail(dealt.error());
    return RoundProgress { std::move(dealt).value(), std::nullopt };
}

Expected<RoundProgress> giveUp(const Game& game, const std::string& quitter)
{
    if (!game.isPlayer(quitter))
        return fail("You are not a player of this game.");
    if (!game.isAccepted())
        return fail("The game was never accepted; withdraw the invitation instead.");
    if (game.state() == GAME_DONE)
        return fail("The game is already over.");
    RoundProgress progress { game, std::nullopt };
    // A round broken off gets a zero score for both players, and the running totals stay as they
    // were.
    if (game.isPlaying())
        progress.scores = RoundScores { { quitter, RoundScore {} }, { game.otherPlayer(quitter), RoundScore {} } };
    progress.game.m_gameState = std::string(GAME_DONE);
    progress.game.m_quit = true;
    // The opponent wins whatever the totals say, unlike in scoreAndClose.
    progress.game.m_winner = game.otherPlayer(quitter);
    return progress;
}

}
