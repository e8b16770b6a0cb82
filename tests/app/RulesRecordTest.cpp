/*
 * Checks the scoring rules as data, without any screen: a rules record is unfolded into a flat
 * list of editor rows, the rows and the player's choices are folded back into a record, and the
 * saved settings are read as a list of rule sets. A row's position ties these steps together,
 * because the choices are keyed by it. Inserting or removing a row therefore shifts the numbers
 * used in these tests.
 */
#include "app/scripts/lobby/ScoringEditorRow.h"
#include "app/scripts/lobby/ScoringRuleSet.h"
#include "records/ScoringRules.h"

#include <gtest/gtest.h>

using app::EditorRowKind;
using app::ScoringRules;
using Json = nlohmann::json;

namespace {

Json builtin(app::BuiltinSet which)
{
    return Json::parse(ScoringRules::builtinSet(which).data);
}

// Stops at the end of the rows, so a list that is too short gives fewer names and a failed
// comparison instead of a read past the end.
std::vector<std::string> labels(const std::vector<app::ScoringEditorRow>& rows, size_t from, size_t count)
{
    std::vector<std::string> names;
    for (size_t i = from; i < from + count && i < rows.size(); ++i)
        names.push_back(rows[i].name);
    return names;
}

}

TEST(RulesEditorRows, BuiltinSetGivesFiftySevenRowsInOrder)
{
    auto rows = app::buildEditorRows(builtin(app::BuiltinSet::DEFAULT));
    // Rows 0 to 12 are the general rules, row 13 heads the top hand, and 14 to 26 and 27 to 39 are
    // its 13 pairs and 13 threes. Row 40 heads the middle hand with 7 rows, row 48 the bottom hand
    // with 8: 13 + 1 + 26 + 8 + 9 = 57.
    ASSERT_EQ(rows.size(), 57u);
    EXPECT_EQ(labels(rows, 0, 14),
        (std::vector<std::string> { "Win", "Scoop", "Rounds", "Joker", "Pineapple", "Fantasy Land", "Fantasy Land",
            "Opponent Can See Hand", "To Enter", "To Stay Top Hand", "Or Middle Hand", "Or Bottom Hand",
            "Punishment - Multiply By", "Top Hand" }));
    EXPECT_EQ(labels(rows, 14, 13),
        (std::vector<std::string> { "22", "33", "44", "55", "66", "77", "88", "99", "TT", "JJ", "QQ", "KK", "AA" }));
    // The label "TT" and the key "10" differ: variableExtra is the key in the record's pair table,
    // and 14 + 8 puts the tens at row 22.
    EXPECT_EQ(rows[22].variableExtra, "10");
    EXPECT_EQ(rows[22].defaultValue, 5);
    EXPECT_EQ(rows[27].name, "222");
    EXPECT_EQ(rows[35].name, "TTT");
    EXPECT_EQ(rows[39].name, "AAA");
    EXPECT_EQ(rows[39].defaultValue, 22);
    EXPECT_EQ(labels(rows, 40, 1), std::vector<std::string> { "Middle Hand" });
    EXPECT_EQ(rows[40].kind, EditorRowKind::Category);
    EXPECT_EQ(rows[48].name, "Bottom Hand");
    EXPECT_EQ(rows[56].name, "5 of a Kind (joker)");
    EXPECT_EQ(rows[56].variable, "m_LongFiveOfAKind");
    // Rows 5 and 6 share one label, but row 5 is a header.
    EXPECT_EQ(rows[5].kind, EditorRowKind::Header);
    EXPECT_EQ(rows[2].min, 1);
    EXPECT_EQ(rows[12].min, 1);
    EXPECT_TRUE(rows[8].shortHand);
    EXPECT_FALSE(rows[10].shortHand);
    EXPECT_EQ(rows[10].toJson(),
        Json::parse(R"({"name":"Or Middle Hand","default":"2D|2H|2C|3S|3H","variable":"m_fantasyStayMiddle","ShortHand":"false"})"));
    EXPECT_EQ(rows[2].toJson(), Json::parse(R"({"name":"Rounds","default":10,"variable":"m_rounds","min":1})"));
}

TEST(RulesEditorRows, OlderTopRowFormShowsOneThreeOfAKindRow)
{
    Json rules = builtin(app::BuiltinSet::FANTASY_LAND);
    rules.erase("m_ShortTrips2");
    rules["m_ShortTrips"] = 12;
    auto rows = app::buildEditorRows(rules);
    // The single m_ShortTrips value replaces the table of 13 threes, so 45 rows remain and the
    // middle hand moves up from row 40 to row 28.
    ASSERT_EQ(rows.size(), 57u - 13 + 1);
    EXPECT_EQ(rows[27].name, "Three of a Kind");
    EXPECT_EQ(rows[27].variable, "m_ShortTrips");
    EXPECT_EQ(rows[28].name, "Middle Hand");
}

TEST(RulesEditorRows, RecordsWithoutPairTableGiveNoRows)
{
    // Rows need a table under m_ShortPairs. The fourth text has the key with a number in it, which
    // is not enough.
    for (const char* text : { "[]", "\"x\"", "{}", R"({"m_ShortPairs":3})", R"({"m_win":1})" })
        EXPECT_TRUE(app::buildEditorRows(Json::parse(text)).empty()) << text;
}

TEST(RulesEditorRows, ValuesAsShown)
{
    struct Case {
        Json value;
        bool yes;
        std::string number;
    };
    // Yes is the boolean true, the number 1 or the text "true"; the text "1" and the number 2 mean
    // no. A whole number loses its decimals and null reads as "0". The number given for a boolean
    // is not compared.
    const Case cases[] = { { true, true, "0" }, { 1, true, "1" }, { "true", true, "true" }, { false, false, "0" },
        { 0, false, "0" }, { "1", false, "1" }, { 2.0, false, "2" }, { 2.5, false, "2.5" }, { Json(), false, "0" } };
    for (const auto& c : cases) {
        EXPECT_EQ(app::isYes(c.value), c.yes) << c.value.dump();
        if (!c.value.is_boolean()) {
            EXPECT_EQ(app::numberText(c.value), c.number) << c.value.dump();
        }
    }
    // A hand is found by its exact text, not by its poker value: "QD|QS|2C" is in the list, while
    // "QD|QH|2D", also a pair of queens, has no position.
    EXPECT_EQ(app::thresholdPosition(app::handListForShortHand(), "QD|QS|2C"), 11);
    EXPECT_EQ(app::thresholdPosition(app::handListForLongHand(), "AH|KH|QH|JH|10H"), 7);
    EXPECT_EQ(app::thresholdPosition(app::handListForShortHand(), "QD|QH|2D"), std::nullopt);
    EXPECT_EQ(app::thresholdPosition(app::handListForShortHand(), 11), std::nullopt);
}

TEST(RulesEditedRecord, KeepsRowKeysOnlyAndMarksTheSetAsNotBuiltIn)
{
    Json shown = builtin(app::BuiltinSet::WILD_JOKER);
    auto rows = app::buildEditorRows(shown);
    Json record = app::editedRules(rows, {});
    Json expected = shown;
    // No row shows m_royaltiesOnLosingHand, so it is lost on the way through the rows, and
    // m_default is set to 0 even when nothing was chosen.
    expected.erase("m_royaltiesOnLosingHand");
    expected["m_default"] = 0;
    EXPECT_EQ(record, expected);

    // The keys are row positions: 14 is the first pair and 27 the first three, both stored under
    // "2" in their tables. The pair table keeps 13 entries, as the choice replaces one.
    app::ChosenValues chosen { { 0, 4 }, { 4, true }, { 11, "2H|3H|4H|5H|7H" }, { 14, 3 }, { 27, 50 } };
    record = app::editedRules(rows, chosen);
    EXPECT_EQ(record["m_win"], 4);
    EXPECT_EQ(record["m_pineapple"], true);
    EXPECT_EQ(record["m_fantasyStayLong"], "2H|3H|4H|5H|7H");
    EXPECT_EQ(record["m_ShortPairs"]["2"], 3);
    EXPECT_EQ(record["m_ShortTrips2"]["2"], 50);
    EXPECT_EQ(record["m_ShortPairs"].size(), 13u);
}

TEST(RulesEditedRecord, AbsentKeysStayAbsentAndTextSwitchesBecomeBooleans)
{
    Json shown = { { "m_ShortPairs", { { "A", 9 } } }, { "m_jokers", "true" }, { "m_pineapple", "false" },
        { "m_ShortTrips", 7 }, { "m_royaltiesOnLosingHand", false } };
    auto rows = app::buildEditorRows(shown);
    Json record = app::editedRules(rows, { { 0, 2 } });
    // Missing values are not filled with defaults: the pair table still has its one entry. m_win
    // appears because row 0 was chosen, and the table of threes is written even though it is
    // empty.
    EXPECT_EQ(record,
        Json::parse(R"({"m_win":2,"m_jokers":true,"m_pineapple":false,"m_ShortTrips":7,
            "m_ShortPairs":{"A":9},"m_ShortTrips2":{},"m_default":0})"));
}

TEST(RulesList, BuiltinSetsFirstThenSavedOnes)
{
    // A set's name is what follows the first "scoring_" in the key, wherever that stands, so "old
    // scoring_scoring_x" is listed as "scoring_x". Keys without it are passed over.
    Json settings = { { "aliases", { { "p2", { { "alias", "Bo" } } } } }, { "scoring_Default", "{\"m_win\":2}" },
        { "scoring_Wild Joker", "{}" }, { "old scoring_scoring_x", "{}" }, { "other", 1 } };
    auto sets = app::listRuleSets(settings);
    std::vector<std::string> names;
    for (const auto& set : sets)
        names.push_back(set.name);
    EXPECT_EQ(names,
        (std::vector<std::string> { "Default", "Fantasy Land", "Wild Joker ", "Pineapple", "Wild Pineapple",
            "scoring_x", "Default", "Wild Joker" }));
    // The built-in name ends in a space, which keeps it apart from the saved "Wild Joker" at the
    // end.
    EXPECT_FALSE(sets[2].editable);
    EXPECT_EQ(sets[2].data, ScoringRules::builtinSet(app::BuiltinSet::WILD_JOKER).data);
    EXPECT_TRUE(sets[6].editable);
    EXPECT_EQ(sets[6].data, "{\"m_win\":2}");
    EXPECT_EQ(Json::parse(sets[2].text()),
        Json({ { "name", "Wild Joker " }, { "data", sets[2].data }, { "editable", false } }));
    // Settings that are not an object still give the five built-in sets.
    EXPECT_EQ(app::listRuleSets(Json::array()).size(), 5u);
}
