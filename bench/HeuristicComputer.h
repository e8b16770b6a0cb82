/*
 * Chooses and plays turns by listing the placements of the dealt cards, giving each a quick
 * rating, and finishing the best few at random to compare what they end up worth.
 * chooseHeuristicTurn is the entry for one turn: a whole hand on an empty board is laid out
 * greedily, a turn that fills the board takes the top rating, and other turns go from
 * rankedChoices to bestByRollouts. The rollouts call rankedChoices again for the imagined turns.
 * No state is kept between calls, and the random numbers are seeded from the hand, so the same
 * hand under the same rules gives the same turn.
 */
#pragma once
// The computer opponent as it played before simulation-based play: a heuristic with a few short
// rollouts, kept unchanged (bar its name) as the baseline the match measures the computer against.

#include "server/game/Board.h"
#include "server/game/Round.h"
#include "server/game/ScoringRules.h"
#include "server/game/TarrowindHand.h"
#include "server/game/TurnCheck.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace heuristic {

using namespace server::game;

namespace {

using Rows = std::array<std::vector<std::string>, 3>;

// Better placements have a higher tier first, then a higher score.
struct Rating {
    // 1 is a board in order, 0 a mis-set one, and -1 one that was not or could not be evaluated.
    int tier { 0 };
    double score { 0 };
    // Scores within 1e-9 of each other count as equal, so rounding noise does not let a later
    // candidate displace an earlier one.
    bool operator>(const Rating& other) const
    {
        return tier != other.tier ? tier > other.tier : score > other.score + 1e-9;
    }
};

struct Choice {
    TurnPlay play;
    // The rating starts below both real tiers, so the first candidate that can be evaluated
    // replaces it, even a mis-set one.
    Rating rating { -1, 0 };
};

// The order is fixed, clubs to spades and two to ace within a suit. Ties between joker values go
// to the earlier code, and the rollout shuffle starts from this order, so changing it changes
// which turns are chosen.
std::vector<std::string> allCardCodes()
{
    std::vector<std::string> codes;
    for (char suit : { 'C', 'D', 'H', 'S' }) {
        for (int rank = 2; rank <= ACE; ++rank)
            codes.push_back(cardCode(Card { rank, suit }));
    }
    return codes;
}

// What a partly filled row already holds; a joker joins its best group.
HandValue partialValue(const std::vector<std::string>& codes, std::size_t capacity)
{
    std::vector<Card> cards = parseCards(codes);
    // parseCards returns no card for a joker, so the difference in size is the number of jokers.
    const std::size_t jokers = codes.size() - cards.size();
    if (jokers > 0) {
        const HandValue base = evaluateGroups(cards);
        // The joker copies the leading rank of the groups already there. A row holding nothing but
        // a joker counts as a lone ace.
        const int rank = cards.empty() ? ACE : base.ranks[0];
        for (std::size_t index = 0; index < jokers; ++index)
            cards.push_back(Card { rank, 'S' });
    }
    // Only a full row is valued as a finished one. A shorter row counts by its groups alone, and
    // its flush and straight chances are left to drawsOf.
    if (cards.size() == capacity)
        return evaluateRow(cards);
    return evaluateGroups(cards);
}

struct Draws {
    bool flush { false };
    bool straight { false };
    // Real cards only: a joker is not counted and takes no part in either draw.
    std::size_t cards { 0 };
};

// Flush and straight draws of a five-card row that is not yet full.
Draws drawsOf(const std::vector<std::string>& codes)
{
    std::vector<Card> cards = parseCards(codes);
    Draws draws;
    draws.cards = cards.size();
    // One card is no draw yet, and five leave nothing to draw. The flags stay false, but the card
    // count is already set.
    if (cards.size() < 2 || cards.size() >= 5)
        return draws;
    draws.flush = std::all_of(cards.begin(), cards.end(), [&](const Card& card) { return card.suit == cards[0].suit; });
    std::vector<int> ranks;
    for (const Card& card : cards)
        ranks.push_back(card.rank);
    std::sort(ranks.begin(), ranks.end());
    // A straight is still open when no rank repeats and all ranks fit in a window of five: 5 7 9
    // spans 4 and counts, 5 7 10 spans 5 and does not. An ace counts only as the highest rank.
    draws.straight = std::adjacent_find(ranks.begin(), ranks.end()) == ranks.end() && ranks.back() - ranks.front() <= 4;
    return draws;
}

double drawBonus(const Draws& draws)
{
    // Three suited cards give 1.5 * 2 = 3, and 2 more if they also fit a straight. An empty row
    // makes this -1, which has no effect because both flags are false then.
    const double size = static_cast<double>(draws.cards) - 1;
    return (draws.flush ? 1.5 * size : 0) + (draws.straight ? size : 0);
}

// A middle drawing to a flush or straight the bottom cannot beat is how boards end mis-set.
double middleDrawRisk(const Draws& middle, const Draws& bottom, const HandValue& bottomValue)
{
    // The two risks add up. Three middle cards drawing to both a flush and a straight, over a
    // bottom with neither draw and less than a straight, cost 2 * 3 + 3 = 9.
    double risk = 0;
    if (middle.flush && middle.cards >= 3 && !bottom.flush && bottomValue.category < Category::FLUSH)
        risk += 2.0 * static_cast<double>(middle.cards);
    if (middle.straight && middle.cards >= 3 && !bottom.flush && !bottom.straight && bottomValue.category < Category::STRAIGHT)
        risk += static_cast<double>(middle.cards);
    return risk;
}

double strength(const std::array<HandValue, 3>& values)
{
    auto weight = [](const HandValue& value) { return static_cast<double>(value.category); };
    // One category more is worth 6 in the bottom row, 4 in the middle and 1 on top, which pulls
    // strength towards the lower rows and so towards a board in order. The scaled keys of the two
    // lower rows tell apart boards whose categories are the same.
    return 6 * weight(values[LONG]) + 4 * weight(values[MIDDLE]) + weight(values[SHORT])
        + static_cast<double>(values[LONG].key() + values[MIDDLE].key()) / double(1u << 24);
}

double royalties(const std::array<HandValue, 3>& values, const ScoringRules& rules)
{
    return rules.topRoyalty(values[SHORT]) + rules.middleRoyalty(values[MIDDLE]) + rules.bottomRoyalty(values[LONG]);
}

// Rates a full board without jokers. On an ordered board one royalty point weighs 10 and fantasy
// land 15, so royalties of 6 with fantasy land give 75 plus the strength.
Rating rateComplete(const Rows& rows, const ScoringRules& rules, bool fantasy)
{
    TarrowindHand hand;
    hand.m_rows = rows;
    Expected<BoardValue> board = evaluateBoard(hand);
    if (!board)
        return { -1, 0 };
    // Royalties are left out here, but the strength still ranks mis-set boards among themselves
    // when nothing better exists.
    if (board->isMisset())
        return { 0, strength(board->rows) };
    const double bonus = earnsFantasyLand(board.value(), fantasy, rules) ? 15 : 0;
    return { 1, 10 * royalties(board->rows, rules) + bonus + strength(board->rows) };
}

Rating ratePartial(const Rows& rows, const ScoringRules& rules)
{
    std::array<HandValue, 3> values;
    for (int row = SHORT; row <= LONG; ++row)
        values[row] = partialValue(rows[row], ROW_CAPACITY[row]);
    // This is the order as the rows stand now. Later cards can still repair or break it, so tier 0
    // marks a worse position here, not a lost board.
    const bool ordered = !isMisset(values[SHORT], values[MIDDLE], values[LONG]);
    const Draws middle = drawsOf(rows[MIDDLE]);
    const Draws bottom = drawsOf(rows[LONG]);
    // Draws count for the bottom row and only against the middle one. Three suited bottom cards
    // add 1.5 * 3 = 4.5.
    double score = strength(values) + 10 * royalties(values, rules) + 1.5 * drawBonus(bottom)
        - middleDrawRisk(middle, bottom, values[LONG]);
    // High cards are kept out of the top row, where they make it harder for the middle to stay
    // ahead: a nine costs 0.15 * 3 = 0.45, a six or lower nothing. A joker is not among the parsed
    // cards and costs nothing.
    for (const Card& card : parseCards(rows[SHORT]))
        score -= 0.15 * std::max(0, card.rank - 6);
    return { ordered ? 1 : 0, score };
}

// The joker's card that makes the best complete board; the joker stays "RR" in `rows`.
std::pair<Rating, std::string> bestJokerCard(const Rows& rows, const ScoringRules& rules, bool fantasy)
{
    std::array<std::vector<Card>, 3> cards;
    int jokerRow = -1;
    for (int row = SHORT; row <= LONG; ++row) {
        cards[row] = parseCards(rows[row]);
        // A row with fewer parsed cards than codes holds the joker. Only one row is remembered and
        // one card added to it, so the board is expected to hold a single joker.
        if (cards[row].size() < rows[row].size())
            jokerRow = row;
    }
    std::pair<Rating, std::string> best { Rating { -1, 0 }, "" };
    if (jokerRow < 0)
        return best;
    // This adds the joker's place once; the loop then overwrites that last card with each code in
    // turn.
    cards[jokerRow].push_back(Card {});
    for (const std::string& code : allCardCodes()) {
        cards[jokerRow].back() = *parseCard(code);
        BoardValue board;
        for (int row = SHORT; row <= LONG; ++row)
            board.rows[row] = evaluateRow(cards[row]);
        // The rating starts as that of a mis-set board and is raised when the rows are in order.
        // The weights match rateComplete, so boards with and without a joker compare on one scale.
        Rating rating { 0, strength(board.rows) };
        if (!board.isMisset())
            rating = { 1, 10 * royalties(board.rows, rules) + (earnsFantasyLand(board, fantasy, rules) ? 15 : 0) + rating.score };
        if (rating > best.first)
            best = { rating, code };
    }
    return best;
}

bool holdsJoker(const Rows& rows)
{
    return std::any_of(rows.begin(), rows.end(),
        [](const auto& row) { return std::find(row.begin(), row.end(), JOKER) != row.end(); });
}

void consider(const Rows& stored, const TurnPlay& play, const ScoringRules& rules, bool fantasy, Choice& best)
{
    Rows rows = stored;
    std::size_t placed = 0;
    for (int row = SHORT; row <= LONG; ++row) {
        rows[row].insert(rows[row].end(), play.added[row].begin(), play.added[row].end());
        placed += rows[row].size();
    }
    // The caller's play is left untouched, because assign goes on using it. The joker's value is
    // set on this copy, and only when the board is full; before that the joker stays open.
    TurnPlay candidate = play;
    Rating rating;
    if (placed < BOARD_SIZE) {
        rating = ratePartial(rows, rules);
    } else if (holdsJoker(rows)) {
        auto [jokerRating, code] = bestJokerCard(rows, rules, fantasy);
        rating = jokerRating;
        candidate.jokerValue = code;
    } else {
        rating = rateComplete(rows, rules, fantasy);
    }
    // Only a strictly better rating replaces the current best, so the first of equals stays.
    if (rating > best.rating)
        best = Choice { std::move(candidate), rating };
}

// Every way to put `cards` into the rows' free places, in a fixed order.
void assign(const Rows& stored, const std::vector<std::string>& cards, std::size_t next, TurnPlay& play,
    const std::function<void(const TurnPlay&)>& visit)
{
    // One play object serves the whole recursion and is undone after each branch, so a visitor
    // must copy what it wants to keep. A discard set by the caller stays in it throughout.
    if (next == cards.size()) {
        visit(play);
        return;
    }
    // Going from the bottom up decides which of equally rated placements comes first. Five cards
    // on an empty board give 243 ways less the 11 that put more than three on top, so 232.
    for (int row = LONG; row >= SHORT; --row) {
        if (stored[row].size() + play.added[row].size() >= ROW_CAPACITY[row])
            continue;
        play.added[row].push_back(cards[next]);
        assign(stored, cards, next + 1, play, visit);
        play.added[row].pop_back();
    }
}

// The strongest five of `cards` (by index), for a whole fantasy-land hand laid out greedily.
std::vector<std::size_t> strongestSubset(const std::vector<Card>& cards, const std::vector<std::size_t>& pool, std::size_t size)
{
    std::vector<std::size_t> best;
    HandValue bestValue;
    // The mask starts with its first `size` entries set, the highest arrangement, so stepping down
    // with prev_permutation meets each combination once: 1287 for five of 13 cards. The pool must
    // hold at least `size` cards.
    std::vector<bool> pick(pool.size(), false);
    std::fill(pick.begin(), pick.begin() + static_cast<long>(size), true);
    do {
        std::vector<Card> chosen;
        std::vector<std::size_t> indices;
        for (std::size_t index = 0; index < pool.size(); ++index) {
            if (pick[index]) {
                chosen.push_back(cards[pool[index]]);
                // The result holds positions in `cards`, not in the pool, so the caller can look
                // up the matching codes with them.
                indices.push_back(pool[index]);
            }
        }
        const HandValue value = evaluateRow(chosen);
        // The first subset is taken whatever its value, since bestValue holds no real hand yet.
        if (best.empty() || value > bestValue)
            best = indices, bestValue = value;
    } while (std::prev_permutation(pick.begin(), pick.end()));
    return best;
}

// Bottom the strongest five, middle the strongest five of the rest, top the strongest three left:
// never mis-set, since each row could have been taken by the row below it.
TurnPlay layOutWholeHand(const std::vector<std::string>& codes, const std::vector<Card>& cards)
{
    // The same index is used for `codes` and `cards`, so no joker may be left in the codes:
    // parseCards would skip it and shift the cards after it.
    std::vector<std::size_t> pool(cards.size());
    for (std::size_t index = 0; index < pool.size(); ++index)
        pool[index] = index;
    TurnPlay play;
    for (int row : { LONG, MIDDLE, SHORT }) {
        const std::vector<std::size_t> chosen = strongestSubset(cards, pool, ROW_CAPACITY[row]);
        for (std::size_t index : chosen) {
            play.added[row].push_back(codes[index]);
            pool.erase(std::find(pool.begin(), pool.end(), index));
        }
    }
    // With 14 cards dealt, one remains after the 5 + 5 + 3 placed. With 13 the pool is empty and
    // no discard is set.
    if (!pool.empty())
        play.discard = codes[pool.front()];
    return play;
}

TurnPlay chooseWholeHand(const TarrowindHand& hand, const ScoringRules& rules)
{
    const std::vector<std::string>& dealt = hand.m_playableCards;
    const bool withJoker = std::find(dealt.begin(), dealt.end(), JOKER) != dealt.end();
    // With a joker the whole layout is tried once for each of the 52 cards it could be. Without
    // one the loop runs a single time and finds no joker to replace.
    const std::vector<std::string> values = withJoker ? allCardCodes() : std::vector<std::string> { "" };
    Choice best;
    for (const std::string& value : values) {
        std::vector<std::string> codes = dealt;
        std::replace(codes.begin(), codes.end(), std::string(JOKER), value);
        TurnPlay play = layOutWholeHand(codes, parseCards(codes));
        Rows rows = play.added;
        // The rating must come before the joker is put back, while the rows still hold plain cards
        // that can be evaluated.
        const Rating rating = rateComplete(rows, rules, true);
        if (withJoker) {
            // The joker goes back as "RR" where its card lies (or into the discard).
            bool restored = false;
            for (auto& row : play.added) {
                // If the dealt cards also include the same real card, the first copy met becomes
                // the joker. Both count the same, so the rating still holds.
                auto found = std::find(row.begin(), row.end(), value);
                if (!restored && found != row.end())
                    *found = std::string(JOKER), restored = true;
            }
            if (!restored)
                play.discard = std::string(JOKER);
            else
                play.jokerValue = value;
        }
        if (rating > best.rating)
            best = Choice { play, rating };
    }
    return best.play;
}


// Every placement of this turn's cards, best first by the quick rating.
std::vector<Choice> rankedChoices(const Rows& rows, const std::vector<std::string>& dealt, std::size_t discards,
    const ScoringRules& rules, bool fantasy)
{
    std::vector<std::optional<std::size_t>> discardChoices;
    // The empty option stands for a turn without a discard and makes the loop below run once. For
    // `discards` only zero or not matters: above zero, exactly one card is set aside per choice.
    if (discards == 0)
        discardChoices.push_back(std::nullopt);
    for (std::size_t index = 0; discards > 0 && index < dealt.size(); ++index)
        discardChoices.push_back(index);
    std::vector<Choice> choices;
    for (const std::optional<std::size_t>& discard : discardChoices) {
        std::vector<std::string> kept = dealt;
        TurnPlay play;
        if (discard) {
            play.discard = dealt[*discard];
            kept.erase(kept.begin() + static_cast<long>(*discard));
        }
        assign(rows, kept, 0, play, [&](const TurnPlay& candidate) {
            Choice choice;
            // Each placement gets a fresh Choice, so consider serves here to rate it and does not
            // weigh it against the others.
            consider(rows, candidate, rules, fantasy, choice);
            choices.push_back(std::move(choice));
        });
    }
    // The stable sort keeps equally rated placements in the order they were generated, so the
    // result does not depend on the sort's implementation.
    std::stable_sort(choices.begin(), choices.end(), [](const Choice& a, const Choice& b) { return a.rating > b.rating; });
    return choices;
}

Rows withPlay(Rows rows, const TurnPlay& play)
{
    for (int row = SHORT; row <= LONG; ++row)
        rows[row].insert(rows[row].end(), play.added[row].begin(), play.added[row].end());
    // A value is set once the board is full. Writing the named card over the joker lets finalWorth
    // evaluate the rows as plain cards.
    if (play.jokerValue) {
        for (auto& cards : rows)
            std::replace(cards.begin(), cards.end(), std::string(JOKER), *play.jokerValue);
    }
    return rows;
}

// What a finished board is worth to its owner, roughly in points.
double finalWorth(const Rows& rows, const ScoringRules& rules, bool fantasy)
{
    TarrowindHand hand;
    hand.m_rows = rows;
    Expected<BoardValue> board = evaluateBoard(hand);
    if (!board)
        return 0;
    if (board->isMisset())
        return -3.0 * rules.win() - rules.scoop() - 6;
    const double bonus = earnsFantasyLand(board.value(), fantasy, rules) ? 8 : 0;
    // Royalties count at face value here, not tenfold as in the quick rating, and strength is
    // scaled down so that it mostly separates boards of similar worth.
    return royalties(board->rows, rules) + bonus + 0.05 * strength(board->rows);
}

// The cards the computer has not seen, in a fixed order: the full deck less its own.
std::vector<std::string> unseenCards(const TarrowindHand& hand, const ScoringRules& rules)
{
    std::vector<std::string> own = hand.boardCodes();
    own.insert(own.end(), hand.m_playableCards.begin(), hand.m_playableCards.end());
    if (hand.m_cardOrders) {
        for (const auto& [code, order] : *hand.m_cardOrders)
            own.push_back(code);
    }
    std::vector<std::string> unseen = allCardCodes();
    if (rules.jokers())
        unseen.emplace_back(JOKER);
    std::erase_if(unseen, [&](const std::string& code) { return std::find(own.begin(), own.end(), code) != own.end(); });
    return unseen;
}

std::uint64_t stateSeed(const TarrowindHand& hand)
{
    std::uint64_t seed = 1469598103934665603ull;
    // Each byte is mixed in by xor and multiplication, with unsigned overflow wrapping as
    // intended. The cast keeps a negative char from setting the upper bits.
    for (char byte : hand.serialize())
        seed = (seed ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    return seed;
}

// One imagined finish of the board from `rows`, drawing later turns from `unseen`.
double rollout(Rows rows, std::vector<std::string> unseen, std::mt19937_64& generator, const ScoringRules& rules, bool fantasy)
{
    // The shuffle is written out because std::shuffle may give different orders in different
    // standard libraries, while the generator's own sequence is fixed by the standard.
    for (std::size_t last = unseen.size(); last > 1; --last)
        std::swap(unseen[last - 1], unseen[generator() % last]);
    std::size_t next = 0;
    const std::size_t perTurn = rules.pineapple() ? 3 : 1;
    auto placed = [&] { return rows[SHORT].size() + rows[MIDDLE].size() + rows[LONG].size(); };
    while (placed() < BOARD_SIZE && next + perTurn <= unseen.size()) {
        std::vector<std::string> dealt(unseen.begin() + static_cast<long>(next), unseen.begin() + static_cast<long>(next + perTurn));
        next += perTurn;
        // For three cards this passes 2, but rankedChoices only asks whether it is above zero: one
        // card is discarded and two are placed.
        std::vector<Choice> choices = rankedChoices(rows, dealt, perTurn - 1, rules, fantasy);
        if (choices.empty())
            break;
        rows = withPlay(rows, choices.front().play);
    }
    return finalWorth(rows, rules, fantasy);
}

// With ROLLOUTS this bounds a turn at 8 * 8 = 64 imagined finishes. Placements ranked lower by the
// quick rating are not tried at all.
constexpr std::size_t ROLLOUT_CANDIDATES = 8;
constexpr int ROLLOUTS = 8;

TurnPlay bestByRollouts(const TarrowindHand& hand, const std::vector<Choice>& choices, const ScoringRules& rules, bool fantasy)
{
    const std::vector<std::string> unseen = unseenCards(hand, rules);
    const std::uint64_t seed = stateSeed(hand);
    const TurnPlay* best = &choices.front().play;
    double bestWorth = -1e18;
    for (std::size_t index = 0; index < std::min(ROLLOUT_CANDIDATES, choices.size()); ++index) {
        // The same imagined cards for every candidate, so they are compared on equal terms.
        std::mt19937_64 generator(seed);
        const Rows rows = withPlay(hand.m_rows, choices[index].play);
        double worth = 0;
        // Each rollout gets its own copy of the unseen cards and draws equally many numbers for
        // its shuffle, so run n sees the same deck for each candidate. The sums need no averaging,
        // as all have the same number of runs.
        for (int run = 0; run < ROLLOUTS; ++run)
            worth += rollout(rows, unseen, generator, rules, fantasy);
        // Candidates come in order of quick rating, so on a tie the better rated one stays.
        if (worth > bestWorth + 1e-9) {
            bestWorth = worth;
            best = &choices[index].play;
        }
    }
    return *best;
}

}

inline TurnPlay chooseHeuristicTurn(const TarrowindHand& hand, bool fantasy, const ScoringRules& rules)
{
    const TurnShape shape = currentTurnShape(hand, fantasy, rules.pineapple());
    if (shape.cards >= BOARD_SIZE && hand.placedCount() == 0)
        return chooseWholeHand(hand, rules);
    std::vector<Choice> choices = rankedChoices(hand.m_rows, hand.m_playableCards, shape.discards, rules, fantasy);
    if (choices.empty())
        return {};
    // The turn fills the board, as with 11 placed, 3 dealt and 1 discarded, so nothing is left to
    // imagine and the quick rating already judges the finished board.
    if (hand.placedCount() + hand.m_playableCards.size() - shape.discards >= BOARD_SIZE)
        return choices.front().play;
    return bestByRollouts(hand, choices, rules, fantasy);
}

inline TurnOutcome playHeuristicTurns(const Game& stored, const ScoringRules& rules, std::uint64_t seed,
    const std::string& computer)
{
    // If it is not the computer's turn, the stored game comes back as accepted and unchanged.
    TurnOutcome outcome { TurnVerdict::ACCEPTED, stored, std::nullopt, {} };
    while (outcome.game.isPlaying() && outcome.game.m_whosTurn == computer) {
        // The pointer leads into outcome.game, which is replaced at the end of each pass, so the
        // hand must be fetched anew every time.
        const TarrowindHand* hand = outcome.game.hand(computer);
        if (!hand || hand->m_playableCards.empty())
            break;
        TurnPlay play = chooseHeuristicTurn(*hand, outcome.game.isInFantasyLand(computer), rules);
        TurnOutcome next = playTurn(outcome.game, rules, seed, computer, play);
        if (next.verdict != TurnVerdict::ACCEPTED)
            return next;
        outcome = std::move(next);
    }
    return outcome;
}

}
