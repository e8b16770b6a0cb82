/*
 * Answers questions about a game's scoring rules from their parsed JSON. Checking has two degrees:
 * refusal examines a text strictly and says what rules it out, while read takes any JSON object
 * and leaves the accessors to turn missing or unusable values into defaults. The royalty methods
 * map a hand's category to a key and look its number up on each call, and threshold parses its
 * example hand anew each time, so a caller pricing many boards gains by keeping the results.
 */
#include "server/game/ScoringRules.h"

#include "server/game/JsonText.h"

#include <array>
#include <vector>

namespace server::game {

namespace {

// Nested objects are searched too, so per-rank royalty tables meet the same limits. Strings,
// booleans and arrays pass unexamined. The message is written only on failure and names the first
// number refused.
bool numbersWithin(const nlohmann::json& object, std::string& message)
{
    for (const auto& [key, value] : object.items()) {
        if (value.is_object() && !numbersWithin(value, message))
            return false;
        if (!value.is_number())
            continue;
        std::optional<long long> number = wholeNumber(value);
        if (!number || *number < 0 || *number > 100) {
            message = "The scoring rules' " + key + " must be a whole number from 0 to 100.";
            return false;
        }
    }
    return true;
}

const char* thresholdKey(FantasyThreshold which)
{
    switch (which) {
    case FantasyThreshold::ENTER:
        return "m_fantasyHand";
    case FantasyThreshold::STAY_TOP:
        return "m_fantasyStayShort";
    case FantasyThreshold::STAY_MIDDLE:
        return "m_fantasyStayMiddle";
    case FantasyThreshold::STAY_BOTTOM:
        return "m_fantasyStayLong";
    }
    return "";
}

}

Expected<ScoringRules> ScoringRules::read(std::string_view text)
{
    std::optional<nlohmann::json> rules = parseObject(text);
    if (!rules)
        return fail("The scoring rules are not a JSON object.");
    return ScoringRules(std::move(*rules));
}

std::optional<std::string> ScoringRules::refusal(std::string_view text)
{
    std::optional<nlohmann::json> rules = parseObject(text);
    if (!rules)
        return "The scoring rules are not a JSON object.";
    std::string message;
    if (!numbersWithin(*rules, message))
        return message;
    // A number above 100 has already been refused; this catches a missing key or a count below 1,
    // such as 0, which the general range allows.
    auto rounds = rules->find("m_rounds");
    std::optional<long long> count = rounds == rules->end() ? std::nullopt : wholeNumber(*rounds);
    if (!count || *count < 1)
        return "The scoring rules' m_rounds must be a whole number from 1 to 100.";
    return std::nullopt;
}

bool ScoringRules::isOn(std::string_view key) const
{
    auto found = m_rules.find(key);
    return found != m_rules.end() && isSwitchOn(*found);
}

int ScoringRules::number(std::string_view key) const
{
    auto found = m_rules.find(key);
    if (found == m_rules.end())
        return 0;
    std::optional<long long> value = wholeNumber(*found);
    // The bounds are checked before the cast, so a huge value becomes 0 instead of being cut to
    // fit an int: 1500 gives 0, -5 stays -5.
    return value && *value >= -1000 && *value <= 1000 ? static_cast<int>(*value) : 0;
}

bool ScoringRules::royaltiesOnLosingHand() const
{
    // isOn alone would read an absent key as off, hence the separate test.
    return !m_rules.contains("m_royaltiesOnLosingHand") || isOn("m_royaltiesOnLosingHand");
}

// An absent or unusable count reads as 0 and is raised to 1, so rules that never went through
// refusal still give a game one round.
int ScoringRules::rounds() const { return std::max(1, number("m_rounds")); }

int ScoringRules::fantasyLandLose() const
{
    // Presence is tested first because number gives 0 for an absent key, and a multiplier of 0
    // would wipe out the totals.
    return m_rules.contains("m_fantasyLandLose") ? number("m_fantasyLandLose") : 1;
}

int ScoringRules::byRank(std::string_view table, int rank) const
{
    auto found = m_rules.find(table);
    if (found == m_rules.end() || !found->is_object())
        return 0;
    auto entry = found->find(rankText(rank));
    if (entry == found->end())
        return 0;
    std::optional<long long> value = wholeNumber(*entry);
    return value && *value >= -1000 && *value <= 1000 ? static_cast<int>(*value) : 0;
}

int ScoringRules::topRoyalty(const HandValue& top) const
{
    if (top.category == Category::PAIR)
        return byRank("m_ShortPairs", top.ranks[0]);
    if (top.category != Category::TRIPS)
        return 0;
    auto perRank = m_rules.find("m_ShortTrips2");
    // A filled table replaces the flat number entirely: a rank it lacks is worth 0, not
    // m_ShortTrips. An empty table leaves the flat number in force.
    const bool hasPerRank = perRank != m_rules.end() && perRank->is_object() && !perRank->empty();
    return hasPerRank ? byRank("m_ShortTrips2", top.ranks[0]) : number("m_ShortTrips");
}

int ScoringRules::middleRoyalty(const HandValue& middle) const
{
    switch (middle.category) {
    case Category::FIVE_OF_A_KIND:
        // In the middle row five of a kind pays as a royal flush; the bottom row has a separate
        // key for it.
        return number("m_MiddleRoyalFlush");
    case Category::STRAIGHT_FLUSH:
        return number(middle.isRoyalFlush() ? "m_MiddleRoyalFlush" : "m_MiddleStraightFlush");
    case Category::QUADS:
        return number("m_MiddleQuads");
    case Category::FULL_HOUSE:
        return number("m_MiddleFullHouse");
    case Category::FLUSH:
        return number("m_MiddleFlush");
    case Category::STRAIGHT:
        return number("m_MiddleStraight");
    case Category::TRIPS:
        return number("m_MiddleTrips");
    default:
        return 0;
    }
}

int ScoringRules::bottomRoyalty(const HandValue& bottom) const
{
    switch (bottom.category) {
    case Category::FIVE_OF_A_KIND:
        return number("m_LongFiveOfAKind");
    case Category::STRAIGHT_FLUSH:
        return number(bottom.isRoyalFlush() ? "m_LongRoyalFlush" : "m_LongStraightFlush");
    case Category::QUADS:
        return number("m_LongQuads");
    case Category::FULL_HOUSE:
        return number("m_LongFullHouse");
    case Category::FLUSH:
        return number("m_LongFlush");
    case Category::STRAIGHT:
        return number("m_LongStraight");
    case Category::TRIPS:
        return number("m_LongTrips");
    default:
        return 0;
    }
}

std::optional<HandValue> ScoringRules::threshold(FantasyThreshold which) const
{
    auto found = m_rules.find(thresholdKey(which));
    if (found == m_rules.end() || !found->is_string())
        return std::nullopt;
    std::vector<Card> cards;
    for (const std::string& code : splitCodes(found->get<std::string>())) {
        std::optional<Card> card = parseCard(code);
        // One unreadable code discards the whole hand, and scoring treats a missing threshold as
        // not met.
        if (!card)
            return std::nullopt;
        cards.push_back(*card);
    }
    // The top row holds three cards and the others five, so "QD|QS|2C" works as an entry hand but
    // would give nothing for STAY_BOTTOM.
    const std::size_t size = which == FantasyThreshold::ENTER || which == FantasyThreshold::STAY_TOP ? 3 : 5;
    if (cards.size() != size)
        return std::nullopt;
    return evaluateRow(cards);
}

}
