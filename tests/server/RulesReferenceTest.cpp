// A plain second reading of the game's rules, written from their description alone (brute-force row
// comparison, royalties looked up by the rules' keys), held against what the server scores: on random
// boards directly and on whole games played through the real server on loopback.

#include "GameTestSupport.h"
#include "tests/server/PlayTestSupport.h"
#include "tests/server/SocialTestSupport.h"

#include "records/Card.h"
#include "server/game/RoundScore.h"
#include "server/play/PlayScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <random>

using nlohmann::json;

namespace {

// ---------------------------------------------------------------- the reference

const std::vector<std::string> RANK_TEXTS { "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A" };
// The order matters where randomBoards moves each suit on to the next one here, S going round to
// C.
const std::string SUITS = "CDHS";

// The ace is 14 here; refValue counts it low only in the straight A 2 3 4 5.
struct RefCard {
    int rank { 0 }; // 2 .. 14
    char suit { 'C' };
};

// The last character is the suit and all before it the rank, so "10H" needs no special case: "10"
// is at index 8 and gives 10. An unlisted rank is not reported: the search ends at index 13, so
// the joker "RR" gets rank 15, above the ace. The code must not be empty.
RefCard refCard(const std::string& code)
{
    const std::string rank = code.substr(0, code.size() - 1);
    const auto at = std::find(RANK_TEXTS.begin(), RANK_TEXTS.end(), rank);
    return { int(at - RANK_TEXTS.begin()) + 2, code.back() };
}

std::vector<RefCard> refCards(const std::vector<std::string>& codes)
{
    std::vector<RefCard> out;
    for (const std::string& code : codes)
        out.push_back(refCard(code));
    return out;
}

// The order is the order of strength, since compare sets categories against each other as numbers.
// Three-card and five-card rows share this one scale, which is what lets the top row be held
// against the middle.
enum RefCategory { HIGH, PAIR, TWO_PAIR, TRIPS, STRAIGHT, FLUSH, FULL_HOUSE, QUADS, STRAIGHT_FLUSH, FIVE };

// A row's strength: category, then tie-breaking ranks compared in order, a shorter list padded with nothing.
struct RefValue {
    int category { HIGH };
    // For rank groups, one rank per group with the larger group first; for a flush, all five
    // ranks; for a straight, its high card alone.
    std::vector<int> ranks;
};

// Gives exactly -1, 0 or 1, which refScoreRound multiplies by the points for a row. The padding 0
// lies below the lowest rank, 2, so A K Q on top is weaker than A K Q 3 2 in the middle: the first
// three ranks tie, then 0 meets 3.
int compare(const RefValue& a, const RefValue& b)
{
    if (a.category != b.category)
        return a.category < b.category ? -1 : 1;
    for (std::size_t i = 0; i < std::max(a.ranks.size(), b.ranks.size()); ++i) {
        const int x = i < a.ranks.size() ? a.ranks[i] : 0, y = i < b.ranks.size() ? b.ranks[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Ranks grouped by how often they occur, the larger group first, then the higher rank.
std::vector<std::pair<int, int>> groups(const std::vector<RefCard>& cards)
{
    std::map<int, int> counts;
    for (const RefCard& card : cards)
        ++counts[card.rank];
    std::vector<std::pair<int, int>> out; // (count, rank)
    for (auto [rank, count] : counts)
        out.push_back({ count, rank });
    // Sorting the pairs in reverse puts the higher count first and, between equal counts, the
    // higher rank: 9 9 K K A becomes (2,13), (2,9), (1,14).
    std::sort(out.rbegin(), out.rend());
    return out;
}

// Names the row by its rank groups first, then lets a straight or flush take over. The row must
// hold at least one card, as the first group is read without a check.
RefValue refValue(const std::vector<RefCard>& cards)
{
    const auto grouped = groups(cards);
    RefValue value;
    // The groups already stand in tie-breaking order: K K 8 8 8 gives 8 then 13, so the trips are
    // compared before the pair.
    for (auto [count, rank] : grouped)
        value.ranks.push_back(rank);
    const int most = grouped[0].first;
    // A three-card row stops here, so three suited cards in sequence are still only a high card.
    if (cards.size() == 3) {
        value.category = most == 3 ? TRIPS : most == 2 ? PAIR : HIGH;
        return value;
    }
    // With three alike, two groups mean 3+2 and three mean 3+1+1. With two alike, three groups
    // mean 2+2+1 and four mean 2+1+1+1. Five different ranks leave the category at HIGH.
    if (most == 5)
        value.category = FIVE;
    else if (most == 4)
        value.category = QUADS;
    else if (most == 3)
        value.category = grouped.size() == 2 ? FULL_HOUSE : TRIPS;
    else if (most == 2)
        value.category = grouped.size() == 3 ? TWO_PAIR : PAIR;
    bool flush = true;
    for (const RefCard& card : cards)
        flush = flush && card.suit == cards[0].suit;
    int straightHigh = 0;
    // Five different ranks form a run exactly when the highest and lowest are 4 apart, as 9 and 5
    // are. A 5 4 3 2 is 12 apart and needs its own test; it counts as 5 high, so a straight up to
    // 6 beats it.
    if (grouped.size() == 5) {
        std::vector<int> ranks = value.ranks; // highest first
        if (ranks[0] - ranks[4] == 4)
            straightHigh = ranks[0];
        else if (ranks == std::vector<int> { 14, 5, 4, 3, 2 })
            straightHigh = 5;
    }
    // A flush is compared card by card, repeats included. A joker's choice can repeat a card: A A
    // K 5 2 of one suit gives 14, 14, 13, 5, 2, where the groups would give only 14, 13, 5, 2.
    std::vector<int> high;
    for (const RefCard& card : cards)
        high.push_back(card.rank);
    std::sort(high.rbegin(), high.rend());
    if (flush && straightHigh)
        return value.category == FIVE ? value : RefValue { STRAIGHT_FLUSH, { straightHigh } };
    // Suited cards that already make a full house or better by their ranks keep that stronger
    // category.
    if (flush && value.category < FLUSH)
        return { FLUSH, high };
    if (straightHigh && value.category < STRAIGHT)
        return { STRAIGHT, { straightHigh } };
    return value;
}

struct RefBoard {
    std::array<RefValue, 3> rows; // top, middle, bottom
    // Equal rows are in order; only a row stronger than the one below it mis-sets the board. Q Q A
    // over Q Q 4 3 2 is mis-set, because the ace beats the 4 after the equal pairs.
    bool misset() const { return compare(rows[2], rows[1]) < 0 || compare(rows[1], rows[0]) < 0; }
};

RefBoard refBoard(const std::array<std::vector<std::string>, 3>& rows)
{
    return { { refValue(refCards(rows[0])), refValue(refCards(rows[1])), refValue(refCards(rows[2])) } };
}

// True and the number 1 are on. The library does not treat these two as equal, hence two tests.
// Other numbers, the text "true" and an absent key are off.
bool switchOn(const json& rules, const char* key)
{
    if (!rules.contains(key))
        return false;
    const json& value = rules[key];
    return value == true || (value.is_number() && value == 1);
}

// An absent key or a value that is not a number counts as 0, so a royalty left out of the rules
// pays nothing.
long long numberAt(const json& object, const std::string& key)
{
    return object.is_object() && object.contains(key) && object[key].is_number() ? object[key].get<long long>() : 0;
}

// Row 0 is the top, which pays by rank for a pair or trips; rows 1 and 2 pay by category.
long long royalty(const json& rules, int row, const RefValue& value)
{
    if (row == 0) {
        // The first rank is that of the largest group, so Q Q A looks up "Q" (12 - 2 is index 10)
        // and not the ace.
        const std::string rank = RANK_TEXTS[value.ranks[0] - 2];
        if (value.category == PAIR)
            return numberAt(rules.value("m_ShortPairs", json::object()), rank);
        if (value.category != TRIPS)
            return 0;
        const json perRank = rules.value("m_ShortTrips2", json());
        // A table with any entry settles the matter: a rank missing from it pays 0, whatever
        // m_ShortTrips says. Only an absent or empty table falls back to that single figure.
        if (perRank.is_object() && !perRank.empty())
            return numberAt(perRank, rank);
        return numberAt(rules, "m_ShortTrips");
    }
    const std::string prefix = row == 1 ? "m_Middle" : "m_Long";
    // A straight flush stores its high card alone, so 14 is the run from 10 to the ace; the suited
    // A 2 3 4 5 stores 5 and is paid as a plain straight flush.
    const bool royal = value.category == STRAIGHT_FLUSH && value.ranks[0] == 14;
    switch (value.category) {
    case TRIPS: return numberAt(rules, prefix + "Trips");
    case STRAIGHT: return numberAt(rules, prefix + "Straight");
    case FLUSH: return numberAt(rules, prefix + "Flush");
    case FULL_HOUSE: return numberAt(rules, prefix + "FullHouse");
    case QUADS: return numberAt(rules, prefix + "Quads");
    case STRAIGHT_FLUSH: return numberAt(rules, prefix + (royal ? "RoyalFlush" : "StraightFlush"));
    // Five of a kind has a key of its own only for the bottom row; in the middle it is paid like
    // the royal flush.
    case FIVE: return numberAt(rules, row == 1 ? "m_MiddleRoyalFlush" : "m_LongFiveOfAKind");
    default: return 0;
    }
}

// Whether the row is at least the example hand under `key`; an absent or unreadable example is never met.
bool meets(const json& rules, const char* key, const RefValue& row, std::size_t size)
{
    if (!rules.contains(key) || !rules[key].is_string())
        return false;
    const std::vector<std::string> codes = records::splitCodes(rules[key].get<std::string>());
    if (codes.size() != size)
        return false;
    // Matching the example is enough. 2D|2H|3D has the lowest kicker a pair of twos can have, so
    // any pair or trips on top meets it.
    return compare(row, refValue(refCards(codes))) >= 0;
}

// Whether the player is dealt the next round in fantasy land. Getting in depends on the top row
// alone; staying in takes any one of the three rows meeting its own example.
bool refFantasy(const json& rules, const RefBoard& board, bool inFantasy, bool lastRound)
{
    if (lastRound || !switchOn(rules, "m_fantasyLand") || board.misset())
        return false;
    if (!inFantasy)
        return meets(rules, "m_fantasyHand", board.rows[0], 3);
    return meets(rules, "m_fantasyStayShort", board.rows[0], 3) || meets(rules, "m_fantasyStayMiddle", board.rows[1], 5)
        || meets(rules, "m_fantasyStayLong", board.rows[2], 5);
}

// The points of one player. Scoop and standard are negative for the loser, royalties are what the
// player's own rows earn, and roundFinal is net of the opponent's royalties.
struct RefScore {
    bool misset { false };
    long long scoop { 0 };
    std::array<long long, 3> standard {};
    std::array<long long, 3> royalties {};
    bool punishmentBonus { false };
    long long roundFinal { 0 };
    bool fantasy { false };
};

// Settles the three rows first, then the points and royalties for each, then one total that the
// two players share with opposite signs. The penalty for losing in fantasy land comes last, as it
// depends on the sign of that total.
std::pair<RefScore, RefScore> refScoreRound(const json& rules, const RefBoard& a, bool aInFantasy, const RefBoard& b,
    bool bInFantasy, bool lastRound)
{
    RefScore one, two;
    one.misset = a.misset();
    two.misset = b.misset();
    const long long win = numberAt(rules, "m_win"), scoop = numberAt(rules, "m_scoop");
    // Without the key, losing rows do earn royalties. Once the key is there, anything but true or
    // 1 turns them off.
    const bool onLosing = !rules.contains("m_royaltiesOnLosingHand") || switchOn(rules, "m_royaltiesOnLosingHand");
    std::array<int, 3> outcome {}; // for the first board
    // A mis-set board loses all three rows to a sound one, however strong they are; two mis-set
    // boards tie in all three.
    for (int row = 0; row < 3; ++row) {
        if (one.misset && two.misset)
            outcome[row] = 0;
        else if (one.misset)
            outcome[row] = -1;
        else if (two.misset)
            outcome[row] = 1;
        else
            outcome[row] = compare(a.rows[row], b.rows[row]);
    }
    int won = 0;
    for (int row = 0; row < 3; ++row) {
        one.standard[row] = outcome[row] * win;
        two.standard[row] = -outcome[row] * win;
        won += outcome[row];
        // With royalties on losing rows off, a row must be won outright: a tied row pays neither
        // player. A mis-set board earns none in either case.
        if (!one.misset && (onLosing || outcome[row] == 1))
            one.royalties[row] = royalty(rules, row, a.rows[row]);
        if (!two.misset && (onLosing || outcome[row] == -1))
            two.royalties[row] = royalty(rules, row, b.rows[row]);
    }
    // The outcomes add up to 3 or -3 only in a clean sweep; two wins and a tie make 2 and no
    // scoop.
    one.scoop = won == 3 ? scoop : won == -3 ? -scoop : 0;
    two.scoop = -one.scoop;
    long long total = one.scoop;
    // With 1 point a row and 3 for the scoop, a player who wins all rows with royalties of 6
    // against 2 gets 3 + 3 + 6 - 2 = 10, and the other gets -10.
    for (int row = 0; row < 3; ++row)
        total += one.standard[row] + one.royalties[row] - two.royalties[row];
    one.roundFinal = total;
    two.roundFinal = -total;
    // The two totals are opposite, so at most one player is punished, and a round ending at 0
    // punishes nobody.
    one.punishmentBonus = aInFantasy && one.roundFinal < 0;
    two.punishmentBonus = bInFantasy && two.roundFinal < 0;
    if (one.punishmentBonus || two.punishmentBonus) {
        // Both totals are multiplied, which keeps their sum at 0: -4 and 4 with a factor of 3
        // become -12 and 12. An absent key leaves them as they are, while a 0 wipes out the round.
        const long long times = rules.contains("m_fantasyLandLose") ? numberAt(rules, "m_fantasyLandLose") : 1;
        one.roundFinal *= times;
        two.roundFinal *= times;
    }
    one.fantasy = refFantasy(rules, a, aInFantasy, lastRound);
    two.fantasy = refFantasy(rules, b, bInFantasy, lastRound);
    return { one, two };
}

// The mis-set flag is written as text but the other two flags as booleans. comparable brings the
// server's detail to this same form, so the two must be changed together.
json refJson(const RefScore& score)
{
    return { { "misset", score.misset ? "true" : "false" }, { "scoop", score.scoop },
        { "shortHandStandard", score.standard[0] }, { "middleHandStandard", score.standard[1] },
        { "longHandStandard", score.standard[2] }, { "shortHand", score.royalties[0] }, { "middleHand", score.royalties[1] },
        { "longHand", score.royalties[2] }, { "punishmentBonus", score.punishmentBonus }, { "roundFinal", score.roundFinal },
        { "fantasy", score.fantasy } };
}

// The keys the reference and the table both read, so that any extra key of the server's is ignored.
json comparable(const json& detail)
{
    // A key the detail lacks is left out here too, so it shows up as a difference from refJson,
    // which writes them all.
    json out;
    for (const char* key : { "misset", "scoop", "shortHandStandard", "middleHandStandard", "longHandStandard", "shortHand",
             "middleHand", "longHand", "punishmentBonus", "roundFinal", "fantasy" }) {
        if (detail.contains(key))
            out[key] = detail[key];
    }
    // These two flags may come as text or as booleans; both are compared as booleans.
    if (out.contains("punishmentBonus") && out["punishmentBonus"].is_string())
        out["punishmentBonus"] = out["punishmentBonus"] == "true";
    if (out.contains("fantasy") && out["fantasy"].is_string())
        out["fantasy"] = out["fantasy"] == "true";
    return out;
}

// ---------------------------------------------------------------- random boards and rules

using Rows = std::array<std::vector<std::string>, 3>;

// The reverse of refCard; the rank must lie within 2 to 14, as it is used as an index without a
// check.
std::string codeOf(int rank, char suit) { return RANK_TEXTS[rank - 2] + suit; }

// The 52 cards without the joker, in a fixed order, so what a shuffle makes of them follows from
// the generator's state alone.
std::vector<std::string> fullDeck()
{
    std::vector<std::string> deck;
    for (char suit : SUITS)
        for (int rank = 2; rank <= 14; ++rank)
            deck.push_back(codeOf(rank, suit));
    return deck;
}

// Two boards from one deck; now and then a joker's choice that repeats any card, rows ordered by chance
// often enough that both mis-set and sound boards come up, and strong top rows now and then.
std::pair<Rows, Rows> randomBoards(std::mt19937& random)
{
    std::vector<std::string> deck = fullDeck();
    std::shuffle(deck.begin(), deck.end(), random);
    std::pair<Rows, Rows> boards;
    std::size_t next = 0;
    for (Rows* rows : { &boards.first, &boards.second }) {
        // The first board takes cards 0 to 12 of the shuffled deck and the second 13 to 25, so
        // they share no card until the changes below put one in.
        std::vector<std::string> cards(deck.begin() + next, deck.begin() + next + 13);
        next += 13;
        if (random() % 3 == 0)
            cards[random() % 13] = codeOf(2 + int(random() % 13), SUITS[random() % 4]); // the joker as any card
        if (random() % 4 == 0) { // a suited or same-rank run, for the strong rows
            // The start is at most 10, so a suited run of five reaches no higher than the ace. The
            // run fills places 8 to 12, which become the bottom row. With one rank, the fifth card
            // takes the first suit again and makes five of a kind.
            const int start = 2 + int(random() % 9);
            const char suit = SUITS[random() % 4];
            const bool sameRank = random() % 2;
            for (int i = 0; i < 5; ++i)
                cards[8 + i] = sameRank ? codeOf(start, SUITS[i % 4]) : codeOf(start + i, suit);
        }
        (*rows)[0].assign(cards.begin(), cards.begin() + 3);
        (*rows)[1].assign(cards.begin() + 3, cards.begin() + 8);
        (*rows)[2].assign(cards.begin() + 8, cards.end());
        // Sorts only the middle and bottom rows; the top is not looked at and can still mis-set
        // the board.
        if (random() % 2) { // the bottom at least as strong as the middle
            std::sort(rows->begin() + 1, rows->end(), [](const auto& x, const auto& y) {
                return compare(refValue(refCards(x)), refValue(refCards(y))) < 0;
            });
        }
        if (random() % 6 == 0) { // a pair or trips on top
            // Done after the sort, so a strong top may end up above a weaker middle. The third
            // card can draw the same rank by chance and make trips as well.
            const int rank = 2 + int(random() % 13);
            (*rows)[0] = { codeOf(rank, 'C'), codeOf(rank, 'D'), random() % 2 ? codeOf(rank, 'H') : codeOf(2 + int(random() % 13), 'S') };
        }
    }
    // Moving all suits on alike keeps a flush a flush, so the top and middle rows tie unless just
    // one board is mis-set. The bottom rows stay as dealt.
    if (random() % 8 == 0) { // rows of the same value: the same ranks, every suit moved on by one
        for (int row = 0; row < 2; ++row) {
            boards.second[row] = boards.first[row];
            for (std::string& code : boards.second[row])
                code.back() = SUITS[(SUITS.find(code.back()) + 1) % 4];
        }
    }
    return boards;
}

// Passed to gametest::builtinRules exactly as written, including the space at the end of "Wild
// Joker ".
std::vector<std::string> builtinNames() { return { "Default", "Fantasy Land", "Wild Joker ", "Pineapple", "Wild Pineapple" }; }

// An erased number counts as 0 in the reference, except m_fantasyLandLose, whose absence means a
// factor of 1.
const std::vector<std::string> NUMBER_KEYS { "m_scoop", "m_win", "m_fantasyLandLose", "m_LongFiveOfAKind", "m_LongRoyalFlush",
    "m_LongStraightFlush", "m_LongQuads", "m_LongFullHouse", "m_LongFlush", "m_LongStraight", "m_LongTrips",
    "m_MiddleRoyalFlush", "m_MiddleStraightFlush", "m_MiddleQuads", "m_MiddleFullHouse", "m_MiddleFlush",
    "m_MiddleStraight", "m_MiddleTrips" };
// Three cards each, since meets rejects an example whose size differs from its row's. They run
// from the lowest pair, which any pair on top meets, to trips of twos.
const std::vector<std::string> TOP_THRESHOLDS { "2D|2H|3D", "5D|5H|2D", "10D|10H|2D", "QD|QS|2C", "AD|AH|2D", "2D|2H|2C" };
// Five cards each, used for the middle and the bottom. They include A 2 3 4 5 both mixed and
// suited, where an ace counted high would give the wrong threshold.
const std::vector<std::string> LONG_THRESHOLDS { "2D|2C|2S|3D|4H", "AH|2D|3S|4C|5H", "2H|3H|4H|5H|7H", "2D|2H|2C|3S|3H",
    "2D|2H|2C|2S|3D", "AH|2H|3H|4H|5H", "AH|KH|QH|JH|10H" };

// A built-in set with odd values: numbers at 0 or the top of their range, keys left out, the top
// trips in the older single form or as an empty table, other thresholds, royalties on losing rows off.
json oddRules(std::mt19937& random)
{
    json rules = json::parse(gametest::builtinRules(builtinNames()[random() % 5]));
    for (const std::string& key : NUMBER_KEYS) {
        // Cases 4 and 5 leave the built-in value alone, so about a third of the numbers stay as
        // they were.
        switch (random() % 6) {
        case 0: rules[key] = 0; break;
        case 1: rules[key] = 100; break;
        case 2: rules.erase(key); break;
        case 3: rules[key] = int(random() % 7); break;
        default: break;
        }
    }
    // Cases 2 and 3 erase a rank from a table, which throws unless the built-in set holds that
    // table as an object. In case 2 the 99 is a marker: while other ranks remain in the table, it
    // must not appear in a score.
    switch (random() % 5) {
    case 0: rules.erase("m_ShortTrips2"); rules["m_ShortTrips"] = int(random() % 30); break;
    case 1: rules["m_ShortTrips2"] = json::object(); rules["m_ShortTrips"] = int(random() % 30); break;
    case 2: rules["m_ShortTrips2"].erase(RANK_TEXTS[random() % 13]); rules["m_ShortTrips"] = 99; break;
    case 3: rules["m_ShortPairs"].erase(RANK_TEXTS[random() % 13]); break;
    default: break;
    }
    // By switchOn only 1 and true are on; the text "true" is a switch that looks on but is read as
    // off.
    const std::vector<json> switches { false, 1, 0, "true", true };
    if (random() % 5 == 0)
        rules.erase("m_royaltiesOnLosingHand");
    else
        rules["m_royaltiesOnLosingHand"] = switches[random() % switches.size()];
    if (random() % 2 == 0)
        rules["m_fantasyLand"] = switches[random() % switches.size()];
    rules["m_fantasyHand"] = TOP_THRESHOLDS[random() % TOP_THRESHOLDS.size()];
    rules["m_fantasyStayShort"] = TOP_THRESHOLDS[random() % TOP_THRESHOLDS.size()];
    rules["m_fantasyStayMiddle"] = LONG_THRESHOLDS[random() % LONG_THRESHOLDS.size()];
    rules["m_fantasyStayLong"] = LONG_THRESHOLDS[random() % LONG_THRESHOLDS.size()];
    // An example that is absent is never met, so without m_fantasyHand nobody gets into fantasy
    // land.
    if (random() % 8 == 0)
        rules.erase(random() % 2 ? "m_fantasyStayShort" : "m_fantasyHand");
    return rules;
}

std::string describe(const Rows& rows)
{
    return records::joinCodes(rows[0]) + " / " + records::joinCodes(rows[1]) + " / " + records::joinCodes(rows[2]);
}

// Hands over the rows as card codes, so the server side does its own reading of them and takes
// nothing from RefValue.
server::game::BoardValue serverBoard(const Rows& rows)
{
    return gametest::board(records::joinCodes(rows[0]), records::joinCodes(rows[1]), records::joinCodes(rows[2]));
}

// A record of round `round` holding the two boards, each flagged as dealt in fantasy land or not.
server::game::Game recordOf(const Rows& a, bool aIn, const Rows& b, bool bIn, int round)
{
    server::game::Game game;
    game.m_players = std::vector<std::string> { "a", "b" };
    game.m_round = round;
    // The flag for a round is filed under the number of the round before, in which it was earned:
    // a record of round 3 has it under "2", one of round 1 under "0".
    game.m_fantasyLand = std::map<std::string, std::map<std::string, bool>> { { "a", { { std::to_string(round - 1), aIn } } },
        { "b", { { std::to_string(round - 1), bIn } } } };
    game.m_playerHands["a"] = gametest::hand(records::joinCodes(a[0]), records::joinCodes(a[1]), records::joinCodes(a[2]));
    game.m_playerHands["b"] = gametest::hand(records::joinCodes(b[0]), records::joinCodes(b[1]), records::joinCodes(b[2]));
    return game;
}

}

// ---------------------------------------------------------------- the reference's own footing

TEST(RulesReference, RanksRowsAsTheRulesDescribe)
{
    struct Case {
        const char* lower;
        const char* higher;
    };
    // Each pair: the first row is weaker than the second.
    const std::vector<Case> cases {
        { "AH|2D|3S|4C|5H", "2D|3S|4C|5H|6H" }, // the wheel is the lowest straight
        { "KH|KD|KS|KC|AS", "2H|3H|4H|5H|6H" },
        { "9H|10H|JH|QH|KH", "10S|JS|QS|KS|AS" },
        { "10S|JS|QS|KS|AS", "7S|7D|7H|7C|7S" }, // five of a kind above the royal flush
        { "AS|AD|KC|QC|3S", "AH|AC|KD|QD|4S" },
        { "KH|KD|QH", "KS|KC|AH" }, // top kickers count
        { "AS|AD|KH", "2S|2D|2H" },
        { "QS|QD|2C", "QH|QC|2D|3S|4H" }, // a top pair against the same pair with more kickers
        { "QS|QD|AC", "QH|QC|AD|3S|2H" },
        { "AS|KD|QH", "AH|KC|QD|3S|2C" },
        { "8H|8D|8S|AS|KD", "9S|9D|9H" }, // top trips above lower middle trips: a mis-set board
    };
    // Each pair is checked by the reference and by the server's row value, so a mistake in the
    // reference's own order shows here and not only as a disagreement on random boards.
    for (const Case& c : cases) {
        const RefValue low = refValue(refCards(records::splitCodes(c.lower))), high = refValue(refCards(records::splitCodes(c.higher)));
        EXPECT_LT(compare(low, high), 0) << c.lower << " < " << c.higher;
        EXPECT_LT(gametest::row(c.lower), gametest::row(c.higher)) << c.lower << " < " << c.higher;
    }
}

// ---------------------------------------------------------------- random boards, scored directly

TEST(RulesReference, AgreesWithTheServerOnRandomBoardsAndRules)
{
    // The seed is fixed, so a failure comes back on the next run. Rules and boards share this
    // generator: one draw more or less anywhere changes all that follow.
    std::mt19937 random(20261228);
    std::vector<json> ruleSets;
    for (const std::string& name : builtinNames())
        ruleSets.push_back(json::parse(gametest::builtinRules(name)));
    for (int i = 0; i < 40; ++i)
        ruleSets.push_back(oddRules(random));

    // The 5 built-in and 40 odd rule sets with 200 pairs of boards each make 9000 comparisons, so
    // more than 900 mis-set boards are needed below. The last three counters keep the test from
    // passing on boards that never reach those rules.
    int compared = 0, disagreements = 0, missets = 0, fantasies = 0, punished = 0;
    for (const json& rules : ruleSets) {
        const server::game::ScoringRules scoring = gametest::rules(rules.dump());
        const server::game::PreparedRules prepared(scoring);
        for (int i = 0; i < 200; ++i) {
            const auto [a, b] = randomBoards(random);
            const bool aIn = random() % 3 == 0, bIn = random() % 3 == 0;
            // About one pair in five is scored as the last round, the rest as the round before it.
            // With a single round in the rules both choices give 1, and each pair is then a last
            // round.
            const int round = random() % 5 == 0 ? scoring.rounds() : std::max(1, scoring.rounds() - 1);
            const bool last = round >= scoring.rounds();
            const RefBoard refA = refBoard(a), refB = refBoard(b);
            const auto [refOne, refTwo] = refScoreRound(rules, refA, aIn, refB, bIn, last);
            const json expected { refJson(refOne), refJson(refTwo) };
            ++compared;
            missets += refOne.misset + refTwo.misset;
            fantasies += refOne.fantasy + refTwo.fantasy;
            punished += refOne.punishmentBonus + refTwo.punishmentBonus;
            // The boards' values scored as they are, and the record scored as a finished round is,
            // with the rules as read and as prepared once.
            const auto [one, two] = server::game::scoreBoards({ serverBoard(a), aIn }, { serverBoard(b), bIn }, scoring, last);
            const server::game::Game record = recordOf(a, aIn, b, bIn, round);
            const server::game::RoundScores byRecord = server::game::scoreRound(record, scoring).value();
            const server::game::RoundScores byPrepared = server::game::scoreRound(record, prepared).value();
            const std::vector<std::pair<const char*, json>> answers {
                { "boards", { comparable(one.toJson()), comparable(two.toJson()) } },
                { "record", { comparable(byRecord.at("a").toJson()), comparable(byRecord.at("b").toJson()) } },
                { "prepared", { comparable(byPrepared.at("a").toJson()), comparable(byPrepared.at("b").toJson()) } },
            };
            for (const auto& [path, answer] : answers) {
                // The count goes up only on a difference, and only the first ten are printed in
                // full; the final check still sees them all.
                if (answer != expected && ++disagreements <= 10) {
                    ADD_FAILURE() << path << ": " << describe(a) << (aIn ? " (in fantasy land)" : "") << "\n  against "
                                  << describe(b) << (bIn ? " (in fantasy land)" : "") << (last ? ", last round" : "")
                                  << "\n  rules " << rules.dump() << "\n  server    " << answer.dump()
                                  << "\n  reference " << expected.dump();
                }
            }
        }
    }
    EXPECT_EQ(disagreements, 0) << "of " << compared;
    // The random boards reach every path worth comparing.
    EXPECT_GT(missets, compared / 10);
    EXPECT_GT(fantasies, 100);
    EXPECT_GT(punished, 100);
}

// ---------------------------------------------------------------- whole games on the real server

namespace servertest {

namespace {

// Places in the top, middle and bottom row, 13 together, which is the number playRound takes as a
// full board.
constexpr std::array<std::size_t, 3> ROW_SIZES { 3, 5, 5 };

// The board as the scored round shows it, the joker standing as its chosen card.
Rows shownBoard(const json& roundState, const std::string& player)
{
    const SeenHand hand = handIn(roundState, player);
    Rows rows = hand.rows;
    // Without a chosen card the fallback is "RR" itself, so the rows stay as they are.
    for (auto& row : rows)
        std::replace(row.begin(), row.end(), std::string("RR"), hand.raw.value("m_jokerValue", std::string("RR")));
    return rows;
}

// PLAIN leaves the choice to plainTurn; the other two go through randomTurn, which draws from the
// fixture's generator.
enum class Placing { PLAIN, RANDOM, CAREFUL };

// What a part-filled row holds by its rank groups alone.
int groupCategory(const std::vector<std::string>& codes)
{
    // An empty row has no first group to read; it counts as the weakest, so a new board starts out
    // in order.
    if (codes.empty())
        return HIGH;
    const auto grouped = groups(refCards(codes));
    const int most = grouped[0].first, second = grouped.size() > 1 ? grouped[1].first : 0;
    if (most >= 4)
        return QUADS;
    if (most == 3)
        return second >= 2 ? FULL_HOUSE : TRIPS;
    if (most == 2)
        return second == 2 ? TWO_PAIR : PAIR;
    return HIGH;
}

// A turn placing the dealt cards in random free places; in a turn with a discard a random card goes.
// Placed carefully, a card goes where the rows' groups stay ordered bottom to top when it can.
Turn randomTurn(const SeenHand& hand, bool withDiscard, std::mt19937& random, bool careful)
{
    // The dealt cards must fit the free places once the discard is gone, as a free place is picked
    // for each card without asking whether one is left.
    Turn turn;
    std::vector<std::string> cards = hand.dealt;
    if (withDiscard) {
        const std::size_t at = random() % cards.size();
        turn.discard = cards[at];
        cards.erase(cards.begin() + at);
    }
    for (const std::string& card : cards) {
        // A row is listed once for each free place, so a random pick favours the rows with more
        // room. Cards already placed in this turn take up places too.
        std::vector<int> free;
        for (int row = 0; row < 3; ++row)
            for (std::size_t place = hand.rows[row].size() + turn.added[row].size(); place < ROW_SIZES[row]; ++place)
                free.push_back(row);
        std::shuffle(free.begin(), free.end(), random);
        int chosen = free.front(), best = -1;
        for (int row : free) {
            // Without care the loop ends at once and the first place of the shuffled list stands.
            if (!careful)
                break;
            std::array<std::vector<std::string>, 3> rows = hand.rows;
            for (int r = 0; r < 3; ++r)
                rows[r].insert(rows[r].end(), turn.added[r].begin(), turn.added[r].end());
            const int rank = refCard(card).rank;
            const bool pairs = std::any_of(rows[row].begin(), rows[row].end(), [&](const auto& code) { return refCard(code).rank == rank; });
            rows[row].push_back(card);
            // Order outweighs all the rest, which adds up to 38 at most. A king that pairs in the
            // bottom row and keeps the order scores 100 + 22 + 11, plus 0 to 3 by chance; if it
            // broke the order it would score about 33 and lose to any place that keeps it.
            const bool ordered = groupCategory(rows[2]) >= groupCategory(rows[1]) && groupCategory(rows[1]) >= groupCategory(rows[0]);
            // Pairs where they form, low cards on top and high ones at the bottom, the rows' order kept.
            const int score = (ordered ? 100 : 0) + (pairs ? 20 + row : 0) + (row == 0 ? 14 - rank : row == 1 ? 6 : rank - 2)
                + int(random() % 4);
            if (score > best) {
                best = score;
                chosen = row;
            }
        }
        turn.added[chosen].push_back(card);
    }
    const std::vector<std::string> deck = fullDeck();
    // Chosen in each turn whether or not the joker was dealt, and from the full deck, so it may
    // repeat a card already on a board.
    turn.jokerCard = deck[random() % deck.size()];
    return turn;
}

// Some fields of a record hold JSON as text. An absent field or one that is not text gives null;
// malformed text gives a discarded value instead of an exception.
json parsedText(const json& record, const char* key)
{
    return record.contains(key) && record[key].is_string() ? json::parse(record[key].get<std::string>(), nullptr, false) : json();
}

// Plays whole games between two players through the server's scripts and works out beside them,
// from the reference alone, what each round should show. The tallies add up over all games of a
// test and are held against the players' records at the end.
class RulesOnLoopback : public ::testing::Test {
protected:
    // Shared with the function given to the server, and atomic because the server may ask for a
    // seed on another thread. Both seeds must be declared before m_server, whose initializer
    // copies them.
    std::shared_ptr<std::atomic<std::uint64_t>> m_seed { std::make_shared<std::atomic<std::uint64_t>>(1) };
    // A fixed seed deals every round from the same deck; 0 takes a new seed for every deal.
    std::shared_ptr<std::atomic<std::uint64_t>> m_fixedSeed { std::make_shared<std::atomic<std::uint64_t>>(0) };
    // The seed source for each deal: the fixed seed if it is not 0, otherwise the counter, which
    // gives 1, 2, 3 and so on.
    TestServer m_server { [seed = m_seed, fixed = m_fixedSeed](http::ServerSetup& setup) {
        play::addPlayScripts(setup.scripts, [seed, fixed] { return *fixed ? fixed->load() : (*seed)++; });
    } };
    PlayTable m_table { m_server };
    SocialTable m_social { m_server };
    Login m_ann { m_server.createAccount("ann@example.com", "secret", "Ann") };
    Login m_bob { m_server.createAccount("bob@example.com", "secret", "Bob") };
    std::mt19937 m_random { 7 };
    // Games by player id; a player with no entry reads as 0.
    std::map<std::string, int> m_won, m_lost, m_tied;
    int m_punished { 0 }, m_fantasyDeals { 0 }, m_jokerDeals { 0 };

    const Login& other(const Login& who) const { return who.playerID == m_ann.playerID ? m_bob : m_ann; }
    const Login& byID(const std::string& id) const { return id == m_ann.playerID ? m_ann : m_bob; }

    // Plays one round, checking who is to play and what is dealt at every turn; the scored state.
    json playRound(const std::string& gameID, int round, const json& rules, const std::map<std::string, bool>& inFantasy,
        Placing placing)
    {
        const bool pineapple = switchOn(rules, "m_pineapple");
        // Ann starts the odd rounds and Bob the even ones.
        std::string expected = (round % 2 ? m_ann : m_bob).playerID;
        std::map<std::string, std::size_t> placed;
        // A bound, so that a round that never ends fails the test instead of hanging it. The
        // longest regular round takes 18 turns: each player places 5 cards and then 8 single ones.
        for (int step = 0; step < 40; ++step) {
            const json seen = m_table.state(m_ann, gameID, 1000);
            // The state stays empty while cards are still being placed; once it is set, the round
            // has been scored.
            if (!gameState(seen).empty())
                return seen;
            EXPECT_EQ(roundOf(seen), round) << "asked for a later round, the current one is answered";
            const Login& mover = byID(whoseTurn(seen));
            EXPECT_EQ(mover.playerID, expected) << "round " << round << ", step " << step;
            // Asked again as the player to move, because the first answer was Ann's view and the
            // turn is built from the mover's own.
            const json view = m_table.state(mover, gameID, 1000);
            const SeenHand hand = handIn(view, mover.playerID);
            const bool fantasy = inFantasy.at(mover.playerID);
            // Fantasy land deals the whole board at once, with one card extra in pineapple.
            // Otherwise 5 cards come first, then single ones, or three at a time with one thrown
            // away: 5 + 4 x 2 = 13.
            const std::size_t dealt = fantasy ? (pineapple ? 14 : 13) : placed[mover.playerID] == 0 ? 5 : pineapple ? 3 : 1;
            EXPECT_EQ(hand.dealt.size(), dealt) << "round " << round << ", step " << step << (fantasy ? ", in fantasy land" : "");
            m_fantasyDeals += fantasy;
            if (std::find(hand.dealt.begin(), hand.dealt.end(), "RR") != hand.dealt.end()) {
                EXPECT_EQ(hand.raw.value("m_jokerPlacement", json()), hand.cardOrders.value("RR", json())) << hand.raw.dump();
                ++m_jokerDeals;
            }
            // The first five cards of a pineapple round are all placed; only deals of 3 and 14
            // include one to throw away.
            const bool withDiscard = pineapple && (hand.dealt.size() == 3 || hand.dealt.size() == 14);
            const Turn turn = placing == Placing::PLAIN ? plainTurn(hand, withDiscard)
                                                        : randomTurn(hand, withDiscard, m_random, placing == Placing::CAREFUL);
            const json reply = m_table.sendTurn(mover, gameID, round, submittedGameData(view, mover.playerID, turn));
            EXPECT_EQ(reply.value("result", json()), 1) << reply.dump();
            // Counts the cards placed, so a discard, worth 1 here, is taken off.
            placed[mover.playerID] += hand.dealt.size() - withDiscard;
            // The turn passes only to a player with places left. Someone in fantasy land is done
            // after one turn, and the other then moves several times in a row.
            if (placed[other(mover).playerID] < 13)
                expected = other(mover).playerID;
        }
        ADD_FAILURE() << "round " << round << " did not end";
        return {};
    }

    // Plays a whole game and checks every scored round, the totals, the fantasy-land flags, the next
    // starter and the winner against the reference.
    void playGame(const json& rules, Placing placing)
    {
        m_server.clock().advance(1); // a new game id
        const std::string gameID = m_table.startGame(m_ann, m_bob, rules.dump());
        const int rounds = rules["m_rounds"];
        std::map<std::string, bool> inFantasy { { m_ann.playerID, false }, { m_bob.playerID, false } };
        std::map<std::string, long long> totals { { m_ann.playerID, 0 }, { m_bob.playerID, 0 } };
        for (int round = 1; round <= rounds; ++round) {
            const json scored = playRound(gameID, round, rules, inFantasy, placing);
            // Null means the round did not end. The assertion leaves only this method, so the test
            // goes on with its next game.
            ASSERT_FALSE(scored.is_null());
            const bool last = round == rounds;
            const std::string& a = m_ann.playerID;
            const std::string& b = m_bob.playerID;
            const Rows annRows = shownBoard(scored, a), bobRows = shownBoard(scored, b);
            // The flags are those earned in the round before, as they decide who can be punished
            // and which examples apply.
            const auto [annRef, bobRef] = refScoreRound(rules, refBoard(annRows), inFantasy[a], refBoard(bobRows), inFantasy[b], last);
            const json detail = parsedText(scored, "scoreDetail");
            EXPECT_EQ(parsedText(m_table.state(m_bob, gameID, round), "scoreDetail"), detail) << "the same score for both";
            const std::string where = "round " + std::to_string(round) + " of " + rules.dump() + "\n  " + describe(annRows)
                + (inFantasy[a] ? " (in fantasy land)" : "") + "\n  against " + describe(bobRows) + (inFantasy[b] ? " (in fantasy land)" : "");
            EXPECT_EQ(comparable(detail[a]), refJson(annRef)) << where;
            EXPECT_EQ(comparable(detail[b]), refJson(bobRef)) << where;
            m_punished += annRef.punishmentBonus + bobRef.punishmentBonus;

            const json record = gameDataOf(scored);
            // The totals grow from the reference's scores and not the server's, so a wrong round
            // is not carried over into the expected totals.
            totals[a] += annRef.roundFinal;
            totals[b] += bobRef.roundFinal;
            EXPECT_EQ(parsedText(record, "m_currentTotalScore"), json(totals)) << where;
            const json flags = parsedText(record, "m_fantasyLand");
            for (const auto& [player, ref] : { std::pair { a, annRef }, std::pair { b, bobRef } }) {
                // A missing table, player or round counts as not being in fantasy land.
                const json flag = flags.is_object() && flags.contains(player) ? flags[player].value(std::to_string(round), json(false)) : json(false);
                EXPECT_EQ(flag, ref.fantasy) << where;
            }
            // The reference also decides how many cards playRound expects in the next round, so a
            // wrong flag on the server shows up again as a wrong deal.
            inFantasy = { { a, annRef.fantasy }, { b, bobRef.fantasy } };
            if (last)
                break;
            EXPECT_EQ(gameState(scored), "roundDone") << where;
            EXPECT_EQ(whoseTurn(scored), (round % 2 ? m_bob : m_ann).playerID) << "the starter of round " << round + 1;
            // Either player may ask for the next round, so the one who does is drawn at random.
            const json dealt = m_table.deal(m_random() % 2 ? m_ann : m_bob, gameID, round);
            EXPECT_EQ(roundOf(dealt), round + 1) << dealt.dump();
        }
        const json over = gameDataOf(m_table.state(m_ann, gameID, 1000));
        EXPECT_EQ(over.value("m_gameState", ""), "gameDone");
        const std::string winner = totals[m_ann.playerID] == totals[m_bob.playerID] ? "TIE"
            : totals[m_ann.playerID] > totals[m_bob.playerID]                      ? m_ann.playerID
                                                                                   : m_bob.playerID;
        EXPECT_EQ(over.value("m_winner", ""), winner) << rules.dump();
        count(winner);
    }

    // Each game adds one entry for each player: a tie for both, or a win for one and a loss for
    // the other.
    void count(const std::string& winner)
    {
        for (const Login* player : { &m_ann, &m_bob }) {
            if (winner == "TIE")
                ++m_tied[player->playerID];
            else
                ++(winner == player->playerID ? m_won : m_lost)[player->playerID];
        }
    }

    json rulesFor(const std::string& name, int rounds)
    {
        json rules = json::parse(gametest::builtinRules(name));
        rules["m_rounds"] = rounds;
        return rules;
    }
};

TEST_F(RulesOnLoopback, WholeGamesAgreeWithTheReferenceAndTheRecordsCountThem)
{
    // Separate from m_random, so the rule sets do not change with the number of draws made during
    // play.
    std::mt19937 random(99);
    std::vector<json> ruleSets;
    for (const std::string& name : builtinNames())
        ruleSets.push_back(rulesFor(name, 3));
    for (int i = 0; i < 6; ++i) {
        json odd = oddRules(random);
        // Gives 2 and 3 rounds in turn; a game needs at least two for fantasy land to be earned
        // and then played.
        odd["m_rounds"] = 2 + i % 2;
        // Low thresholds, so that random boards enter and keep fantasy land now and then.
        odd["m_fantasyHand"] = "2D|2H|3D";
        odd["m_fantasyStayLong"] = "2D|2C|2S|3D|4H";
        ruleSets.push_back(odd);
    }
    // Of these 11 games, numbers 0, 3, 6 and 9 are played at random and the rest with care, which
    // mis-sets fewer boards and so gives fantasy land a chance.
    for (std::size_t i = 0; i < ruleSets.size(); ++i)
        playGame(ruleSets[i], i % 3 ? Placing::CAREFUL : Placing::RANDOM);

    // Rounds played in fantasy land: a deck (the same for every round) on which the creator, placing
    // plainly, enters fantasy land and then loses the round there.
    for (const char* name : { "Fantasy Land", "Wild Pineapple" }) {
        json rules = rulesFor(name, 3);
        // A factor of 1 would leave the totals of a punished round unchanged; 3 makes the penalty
        // visible in them.
        rules["m_fantasyLandLose"] = 3;
        rules["m_fantasyHand"] = "2D|2H|3D";
        std::uint64_t seed = 1;
        // Tries the seeds from 1 upwards. If none below 5000 does it, the loop stops at 5000 and
        // the assertion fails before a game is played.
        while (!punishesFantasyLand(rules.dump(), seed) && seed < 5000)
            ++seed;
        ASSERT_LT(seed, 5000u) << name;
        *m_fixedSeed = seed;
        // The placing must be PLAIN, since the seed was found for that way of playing; random
        // moves on the same deck could end otherwise.
        playGame(rules, Placing::PLAIN);
        *m_fixedSeed = 0;
    }
    EXPECT_GT(m_fantasyDeals, 0);
    EXPECT_GT(m_punished, 0);
    EXPECT_GT(m_jokerDeals, 0);

    // A game given up after its first round: the other player wins at once, whatever the totals.
    m_server.clock().advance(1);
    const json giveUpRules = rulesFor("Default", 3);
    const std::string givenUp = m_table.startGame(m_ann, m_bob, giveUpRules.dump());
    playRound(givenUp, 1, giveUpRules, { { m_ann.playerID, false }, { m_bob.playerID, false } }, Placing::RANDOM);
    // The second round is dealt first, so Bob gives up in the middle of a game and not between
    // rounds.
    m_table.deal(m_bob, givenUp, 1);
    ASSERT_EQ(m_server.postAs(m_bob, "declineGame.php", { { "gameID", givenUp }, { "playerID", m_bob.playerID }, { "quit", "true" } })["result"],
        true);
    const json quit = gameDataOf(m_table.state(m_ann, givenUp, 1000));
    EXPECT_EQ(quit.value("m_gameState", ""), "gameDone");
    EXPECT_EQ(quit.value("m_winner", ""), m_ann.playerID);
    // This game did not go through playGame, so it is added to the tallies by hand; the withdrawn
    // invitation below is left out of them.
    count(m_ann.playerID);
    // An invitation withdrawn before it was accepted counts for nobody.
    m_server.clock().advance(1);
    const std::string withdrawn = m_table.newGameID(m_ann);
    m_table.createGame(m_ann, m_bob.playerID, rulesFor("Default", 3).dump(), withdrawn);
    m_server.postAs(m_ann, "declineGame.php", { { "playerID", m_ann.playerID }, { "gameID", withdrawn } });

    for (const Login* player : { &m_ann, &m_bob }) {
        const json seen = m_social.opponents(*player);
        ASSERT_EQ(seen.size(), 1u) << seen.dump();
        const json record = seen[0]["overallRecord"][0]; // the opponent's
        // The record shown to a player is the opponent's, so Ann's reply is held against Bob's
        // tallies and the other way round.
        const std::string& id = other(*player).playerID;
        const int won = m_won[id], lost = m_lost[id], tied = m_tied[id];
        EXPECT_EQ(record["won"], won) << seen.dump();
        EXPECT_EQ(record["loss"], lost) << seen.dump();
        EXPECT_EQ(record["tie"], tied) << seen.dump();
        // Ties count as games played: 6 wins, 6 losses and 2 ties would give 6 / 14, not one half.
        EXPECT_DOUBLE_EQ(record["win_rate"].get<double>(), double(won) / (won + lost + tied)) << seen.dump();
    }
}

}

}
