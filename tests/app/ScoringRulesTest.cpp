/*
 * Checks the built-in scoring rules, the reading of rules texts and the named hand thresholds.
 * Expected values are built here from a shared table plus the few fields that differ per set, then
 * compared with what ScoringRules decodes from each set's stored text. The same stored texts are
 * parsed a second time with key order kept, because the decoded object can't show it. The last
 * test ties the two halves together by looking up the built-in thresholds in the hand lists.
 */
#include "records/ScoringRules.h"

#include <gtest/gtest.h>

using app::BuiltinSet;
using app::ScoringRules;
using Json = nlohmann::json;

namespace {

// The values every built-in set shares, written out from the rules' description rather than copied.
Json commonBuiltinValues()
{
    // These 24 keys, the two rank tables below and the five keys each test case adds make up the
    // 31 keys a full rules object must have.
    Json rules = {
        { "m_royaltiesOnLosingHand", true }, { "m_scoop", 3 }, { "m_win", 1 }, { "m_fantasyLandVisible", false },
        { "m_default", 1 }, { "m_fantasyLandLose", 1 }, { "m_fantasyHand", "QD|QS|2C" },
        { "m_fantasyStayShort", "2D|2H|2C" }, { "m_fantasyStayLong", "2D|2H|2C|2S|3D" },
        { "m_LongFiveOfAKind", 35 }, { "m_LongRoyalFlush", 25 }, { "m_LongStraightFlush", 15 },
        { "m_LongQuads", 10 }, { "m_LongFullHouse", 6 }, { "m_LongFlush", 4 }, { "m_LongStraight", 2 },
        { "m_LongTrips", 0 }, { "m_MiddleRoyalFlush", 50 }, { "m_MiddleStraightFlush", 30 },
        { "m_MiddleQuads", 20 }, { "m_MiddleFullHouse", 12 }, { "m_MiddleFlush", 8 }, { "m_MiddleStraight", 4 },
        { "m_MiddleTrips", 2 },
    };
    const std::pair<const char*, int> ranks[] = { { "2", 2 }, { "3", 3 }, { "4", 4 }, { "5", 5 }, { "6", 6 },
        { "7", 7 }, { "8", 8 }, { "9", 9 }, { "10", 10 }, { "J", 11 }, { "Q", 12 }, { "K", 13 }, { "A", 14 } };
    for (auto [rank, value] : ranks) {
        // Trips on the short hand score from 10 for "2" (2 + 8) up to 22 for "A" (14 + 8).
        rules["m_ShortTrips2"][rank] = value + 8;
        // Pairs score nothing up to "5", where 5 - 5 is 0; "6" gives 1 and "A" gives 9. The clamp
        // keeps "2" from becoming -3.
        rules["m_ShortPairs"][rank] = std::max(value - 5, 0);
    }
    return rules;
}

// The order in which keys must stand in the stored text, all 31 of them. A key added to the rules
// has to be added here at the same position, as well as to the expected values.
const char* const KEY_ORDER[] = { "m_royaltiesOnLosingHand", "m_scoop", "m_jokers", "m_pineapple", "m_win",
    "m_fantasyLand", "m_fantasyLandVisible", "m_default", "m_fantasyHand", "m_fantasyStayShort",
    "m_fantasyStayMiddle", "m_fantasyStayLong", "m_fantasyLandLose", "m_rounds", "m_LongFiveOfAKind",
    "m_LongRoyalFlush", "m_LongStraightFlush", "m_LongQuads", "m_LongFullHouse", "m_LongFlush", "m_LongStraight",
    "m_LongTrips", "m_MiddleRoyalFlush", "m_MiddleStraightFlush", "m_MiddleQuads", "m_MiddleFullHouse",
    "m_MiddleFlush", "m_MiddleStraight", "m_MiddleTrips", "m_ShortTrips2", "m_ShortPairs" };

}

TEST(ScoringRules, TheFiveBuiltinSetsDecodeToTheirValues)
{
    // Holds only what differs between sets. In the table below, both pineapple sets play 20 rounds
    // and need four of a kind to stay with the middle hand, while the others play 10 and need a
    // full house.
    struct Case {
        BuiltinSet which;
        const char* name;
        const char* nameField;
        const char* dataField;
        bool jokers;
        bool pineapple;
        bool fantasyLand;
        int rounds;
        const char* stayMiddle;
    };
    const char* FULL_HOUSE = "2D|2H|2C|3S|3H";
    const char* FOUR_OF_A_KIND = "2D|2H|2C|2S|3D";
    const Case cases[] = {
        { BuiltinSet::DEFAULT, "Default", "m_defaultName", "m_defaultData", false, false, false, 10, FULL_HOUSE },
        { BuiltinSet::FANTASY_LAND, "Fantasy Land", "m_default2Name", "m_defaultFantasyData", false, false, true,
            10, FULL_HOUSE },
        { BuiltinSet::WILD_JOKER, "Wild Joker ", "m_default3Name", "m_defaultJokers", true, false, true, 10,
            FULL_HOUSE },
        { BuiltinSet::PINEAPPLE, "Pineapple", "m_default4Name", "m_defaultPineapple", false, true, true, 20,
            FOUR_OF_A_KIND },
        { BuiltinSet::WILD_PINEAPPLE, "Wild Pineapple", "m_default5Name", "m_defaultEverything", true, true, true,
            20, FOUR_OF_A_KIND },
    };
    // Asserted rather than expected, since the loop indexes the list up to 4 and a shorter list
    // would be read past its end.
    ASSERT_EQ(ScoringRules::builtinSets().size(), 5u);
    for (size_t index = 0; index < 5; ++index) {
        const auto& c = cases[index];
        const auto& set = ScoringRules::builtinSet(c.which);
        // Compares addresses, not contents: the lookup must return the list's own entry, and the
        // list must keep the order of the cases above.
        EXPECT_EQ(&set, &ScoringRules::builtinSets()[index]);
        EXPECT_EQ(set.name, c.name);
        EXPECT_EQ(set.nameField, c.nameField);
        EXPECT_EQ(set.dataField, c.dataField);

        // Built anew for each set so that one set's switches can't carry over into the next
        // comparison.
        Json expected = commonBuiltinValues();
        expected["m_jokers"] = c.jokers;
        expected["m_pineapple"] = c.pineapple;
        expected["m_fantasyLand"] = c.fantasyLand;
        expected["m_rounds"] = c.rounds;
        expected["m_fantasyStayMiddle"] = c.stayMiddle;
        auto rules = ScoringRules::fromText(set.data);
        EXPECT_EQ(rules.object(), expected) << c.name;
        EXPECT_EQ(rules.object().size(), 31u);
        EXPECT_EQ(rules.rounds(), c.rounds);
        EXPECT_EQ(rules.hasJokers(), c.jokers);
        EXPECT_EQ(rules.isPineapple(), c.pineapple);
        EXPECT_EQ(rules.hasFantasyLand(), c.fantasyLand);

        // Fixed texts: compact, keys in the listed order, top-row objects from "A" down to "2".
        EXPECT_EQ(set.data.find(' '), std::string::npos) << c.name;
        // Plain nlohmann::json sorts its keys, so the comparison above passes whatever the order
        // in the text. ordered_json keeps the order as written and makes it testable.
        auto ordered = nlohmann::ordered_json::parse(set.data);
        std::vector<std::string> keys;
        for (const auto& item : ordered.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, std::vector<std::string>(std::begin(KEY_ORDER), std::end(KEY_ORDER))) << c.name;
        // Sorted as strings, the ranks would run from "10" to "Q", so "A" first and "2" last shows
        // that the written order survived.
        EXPECT_EQ(ordered["m_ShortPairs"].begin().key(), "A");
        EXPECT_EQ((--ordered["m_ShortTrips2"].end()).key(), "2");
    }
}

TEST(ScoringRules, BuiltinNamesAreComparedExactly)
{
    // The trailing space is part of the stored name, so the trimmed form on the next line is a
    // different name. Case counts too.
    EXPECT_TRUE(ScoringRules::isBuiltinName("Wild Joker "));
    EXPECT_FALSE(ScoringRules::isBuiltinName("Wild Joker"));
    EXPECT_TRUE(ScoringRules::isBuiltinName("Default"));
    EXPECT_FALSE(ScoringRules::isBuiltinName("default"));
    EXPECT_FALSE(ScoringRules::isBuiltinName("Custom"));
}

TEST(ScoringRules, SwitchesAreOnOnlyForTrueOrOne)
{
    struct Case {
        Json value;
        bool on;
    };
    // Numbers count by value, so 1.0 is as good as 1. Strings are not converted, and an array
    // holding true is not itself true.
    const Case cases[] = { { true, true }, { 1, true }, { 1.0, true }, { false, false }, { 0, false },
        { "true", false }, { "1", false }, { nullptr, false }, { Json::array({ true }), false } };
    for (const auto& c : cases) {
        EXPECT_EQ(ScoringRules::isSwitchOn(c.value), c.on) << c.value.dump();
        // The inner pair starts with a string, so the braces build an object with one key, not an
        // array. This takes the same value through a rules object, which must agree with the
        // direct call.
        EXPECT_EQ(ScoringRules(Json { { "m_pineapple", c.value } }).isPineapple(), c.on) << c.value.dump();
    }
}

TEST(ScoringRules, RulesTextsMissingKeysOrNotJsonReadWithoutCrashing)
{
    // Text that fails to parse, or parses to something other than an object, must end up the same
    // as an empty object, so callers need only handle missing keys.
    for (const char* text : { "", "junk", "[1]", "{\"m_rounds\":", "{}" }) {
        auto rules = ScoringRules::fromText(text);
        EXPECT_TRUE(rules.object().empty()) << text;
        EXPECT_FALSE(rules.rounds());
        EXPECT_FALSE(rules.isPineapple());
        EXPECT_TRUE(rules.value("m_fantasyLandLose").is_null());
        EXPECT_EQ(rules.text(), "{}");
    }
    // A round count written as a string is not converted, whereas 12.0 below is a number with a
    // whole value and reads as 12.
    EXPECT_FALSE(ScoringRules::fromText(R"({"m_rounds":"10"})").rounds());
    EXPECT_EQ(ScoringRules::fromText(R"({"m_rounds":12.0})").rounds(), 12);

    // The last text has five entries, the right number, but the first one's data is not JSON and
    // the rest are not objects. The result must be empty rather than a partial list.
    for (const char* file : { "", "[]", "{}", R"([{"name":"x"}])",
             R"([{"name":"a","nameField":"b","dataField":"c","data":"not json"},1,2,3,4])" })
        EXPECT_TRUE(ScoringRules::readBuiltinSets(file).empty()) << file;
}

TEST(ScoringRules, ThresholdListsNameEveryHandAndNothingElse)
{
    const auto& shortList = app::handListForShortHand();
    const auto& longList = app::handListForLongHand();
    // Stops the test on a wrong size, before front() is called on either list.
    ASSERT_EQ(shortList.size(), 14u);
    ASSERT_EQ(longList.size(), 7u);
    EXPECT_EQ(app::thresholdDescription(shortList, "QD|QS|2C"), "Q's or better");
    // Also a pair of queens with a two, but in other suits than the listed "QD|QS|2C". Entries
    // match by exact text; the hand is not evaluated.
    EXPECT_EQ(app::thresholdDescription(shortList, "QD|QH|2D"), "");
    EXPECT_EQ(app::thresholdDescription(shortList, "2D|2H|2C"), "3 of a kind");
    EXPECT_EQ(app::thresholdDescription(shortList, "10D|10H|2D"), "10's or better");
    EXPECT_EQ(app::thresholdDescription(longList, "2D|2H|2C|3S|3H"), "Full House or better");
    EXPECT_EQ(app::thresholdDescription(longList, "AH|KH|QH|JH|10H"), "Royal Flush");
    // A three-card threshold has no entry in the five-card list, so each key must be looked up in
    // the list for its own hand.
    EXPECT_EQ(app::thresholdDescription(longList, "QD|QS|2C"), "");
    EXPECT_EQ(app::thresholdDescription(longList, ""), "");
    EXPECT_EQ(longList.front().description, "3 of a kind or better");
    EXPECT_EQ(shortList.front().hand, "2D|2H|3D");

    // Every built-in threshold is a list entry.
    for (const auto& set : ScoringRules::builtinSets()) {
        auto rules = ScoringRules::fromText(set.data);
        // The get call throws if a set lacks the key or holds something other than a string, which
        // fails the test as well.
        for (const char* key : { "m_fantasyHand", "m_fantasyStayShort" })
            EXPECT_NE(app::thresholdDescription(shortList, rules.value(key).get<std::string>()), "") << key;
        for (const char* key : { "m_fantasyStayMiddle", "m_fantasyStayLong" })
            EXPECT_NE(app::thresholdDescription(longList, rules.value(key).get<std::string>()), "") << key;
    }
}
