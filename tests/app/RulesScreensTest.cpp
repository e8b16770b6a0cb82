/*
 * Plays through the scoring rules screens as a player would: the list, the viewer that doubles as
 * editor, and the save screen. The screens pass their data on as scene parameters, with the
 * opponent and the chosen set as JSON text, and a saved set goes into the player's settings under
 * "scoring_" and its name. The fixture boots a new shell for each test and puts recording scenes
 * in place of the screens before and after these, so a test can read what was handed over. Rows
 * are addressed by position and are scrolled into view before they are read or tapped.
 */
#include "ShellHarness.h"
#include "tests/TestArtifacts.h"

#include "BuildSettings.h"
#include "app/scripts/lobby/CreateGame1.h"
#include "app/scripts/lobby/CreateGame2.h"
#include "app/scripts/lobby/SaveScoringRules.h"
#include "records/ScoringRules.h"
#include "platform/TextEntry.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Stepper.h"
#include "platform/controls/Switch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using Json = nlohmann::json;
using shelltest::Boot;
using shelltest::ShellHarness;

constexpr const char* PLAYER = "0123456789abcdef0123456789abcdef";
constexpr const char* CREATE_GAME3 = "scripts.CreateGame3";
constexpr const char* SELECT_OPPONENT = "scripts.CreateGameSelectOpponent";
const Json OPPONENT = R"({"player_id":"p2","alias":"Bo","avatar_id":"3"})";

// Stands in for the neighbouring set-up screens: it keeps the parameters of every entry.
class RecordingScene final : public platform::Scene {
public:
    void enter(platform::SceneEvent& event) override { m_entries.push_back(event.params); }
    std::vector<Json> m_entries;
};

// The screenshots are written for people to look at; no test here compares them.
std::filesystem::path artifact(const std::string& name)
{
    return testsupport::artifactPath(name);
}

std::string builtinText(app::BuiltinSet which)
{
    return app::ScoringRules::builtinSet(which).data;
}

class RulesScreens : public ::testing::Test {
protected:
    void SetUp() override { boot("phone"); }

    // Also called from within a test to change the device. The harness from SetUp is then replaced
    // as a whole, with its settings and scenes, so anything saved or opened before is gone.
    void boot(const std::string& device)
    {
        m_neighbours.clear();
        Boot options;
        options.device = device;
        options.responder = [](const platform::HttpRequest&) { return std::optional(shelltest::reply("{}")); };
        m_harness = std::make_unique<ShellHarness>(options);
        // Start-up registers the app's own scenes; the stand-ins replace them afterwards.
        for (const char* name : { CREATE_GAME3, SELECT_OPPONENT }) {
            // The factory returns this same object every time, so entries add up over repeated
            // visits and m_neighbours sees them.
            auto scene = std::make_shared<RecordingScene>();
            m_neighbours[name] = scene;
            runtime().scenes().registerScene(name, [scene] { return scene; });
        }
        driver().idle();
        app::State& state = m_harness->state();
        // No login takes place here. The player and the settings file are set by hand, after
        // start-up has come to rest.
        state.m_playerID = PLAYER;
        state.m_settings = app::SaveToFile::forPlayer(runtime().documents(), PLAYER);
    }

    platform::TestDriver& driver() { return m_harness->driver(); }
    platform::Runtime& runtime() { return m_harness->runtime(); }
    app::SaveToFile& settings() { return *m_harness->state().m_settings; }

    // A failed ASSERT ends just this helper and not the test that called it, which is why many
    // tests check the scene again after later steps.
    void open(const std::string& scene, Json params)
    {
        runtime().gotoScene(scene, { .params = std::move(params) });
        driver().idle();
        ASSERT_EQ(driver().scene(), scene);
    }

    void view(const std::string& name, const std::string& scoring, bool editable)
    {
        open(app::CREATE_GAME2_SCENE,
            { { "scoring", scoring }, { "name", name }, { "editable", editable }, { "opponent", OPPONENT.dump() } });
    }

    // Null means either that the scene was never entered or that it was entered without
    // parameters. A test that cares about the difference checks the current scene as well.
    Json lastEntry(const std::string& scene)
    {
        const auto& entries = m_neighbours.at(scene)->m_entries;
        return entries.empty() ? Json() : entries.back();
    }

    // The search can turn up the list of more than one scene, so the visible one is taken. The
    // result is null when no list is on show, as after a refused record.
    std::shared_ptr<platform::ListView> list()
    {
        for (const auto& found : driver().findAll("rules list"))
            if (found.isVisible)
                return std::dynamic_pointer_cast<platform::ListView>(found.object);
        return nullptr;
    }

    // Scrolls the row to the top of the list, or as far as the list goes.
    std::shared_ptr<platform::Group> reveal(size_t index)
    {
        const platform::ListRow* row = list()->row(index);
        if (!row)
            return nullptr;
        // The view is asked for after the scroll has come to rest, since a row may have none while
        // it is out of sight.
        list()->scrollTo(row->top);
        driver().idle();
        return list()->rowView(index);
    }

    void tapEye(size_t index)
    {
        auto row = reveal(index);
        ASSERT_TRUE(row);
        // The eye is taken by its place in the row, and the check of its name catches a change in
        // the order of the row's parts. The tap goes to the middle of its box, so it has to reach
        // the eye through real hit testing.
        auto eye = row->child(2);
        ASSERT_EQ(eye->name().rfind("eye ", 0), 0u);
        platform::Bounds box = eye->contentBounds();
        ASSERT_TRUE(driver().tapAt(0.5 * (box.left + box.right), 0.5 * (box.top + box.bottom)));
        driver().idle();
    }

    // The text a viewer row shows at its right, for the row at that position.
    std::string shownValue(size_t index)
    {
        auto row = reveal(index);
        if (!row)
            return "<not drawn>";
        // The markers keep three cases apart: a row that is not drawn, a row without a value, and
        // a row whose value is the empty text, which is a proper result for a hand that is not in
        // the list.
        std::string text = "<none>";
        for (const auto& child : row->children())
            if (auto shown = std::dynamic_pointer_cast<platform::Text>(child); shown && child->name().rfind("value ", 0) == 0)
                text = shown->text();
        return text;
    }

    // Gives the row's first child of the wanted type, or null. Null is how the tests recognise
    // view mode, because a stepper or switch is there just while editing. The row is scrolled into
    // view as a side effect.
    template <typename Control> std::shared_ptr<Control> control(size_t index)
    {
        auto row = reveal(index);
        if (!row)
            return nullptr;
        for (const auto& child : row->children())
            if (auto found = std::dynamic_pointer_cast<Control>(child))
                return found;
        return nullptr;
    }

    void tapHalf(const std::shared_ptr<platform::Stepper>& stepper, int half, int times = 1)
    {
        platform::Bounds box = stepper->contentBounds();
        // A negative half aims at the middle of the left half, which lowers the value; otherwise
        // at the middle of the right half, which raises it. For a box from 0 to 100 that is 25 or
        // 75.
        double x = half < 0 ? box.left + 0.25 * (box.right - box.left) : box.right - 0.25 * (box.right - box.left);
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(driver().tapAt(x, 0.5 * (box.top + box.bottom)));
        driver().idle();
    }

    void scrollAwayAndBack()
    {
        // Letting the list come to rest at the far end gives the top rows the chance to leave the
        // view. Without that pause the way back would prove nothing about values being kept.
        list()->scrollTo(list()->maxScrollY());
        driver().idle();
        list()->scrollTo(0);
        driver().idle();
    }

    std::map<std::string, std::shared_ptr<RecordingScene>> m_neighbours;
    std::unique_ptr<ShellHarness> m_harness;
};

// ---- The rules list ----

TEST_F(RulesScreens, NewPlayerSeesTheFiveBuiltInSets)
{
    open(app::CREATE_GAME1_SCENE, { { "opponent", OPPONENT.dump() } });
    EXPECT_TRUE(driver().isShowing("Scoring Rules"));
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->numRows(), 5u);
    const char* names[] = { "Default", "Fantasy Land", "Wild Joker ", "Pineapple", "Wild Pineapple" };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Json::parse(list()->row(i)->params.get<std::string>())["name"], names[i]);
    EXPECT_TRUE(driver().isShowing("Default"));
    EXPECT_TRUE(driver().find("add"));
    driver().screenshot(artifact("rules-list-phone.png"));
}

TEST_F(RulesScreens, RowChoosesTheSetForGameCreationWithTheOpponent)
{
    open(app::CREATE_GAME1_SCENE, { { "opponent", OPPONENT.dump() } });
    reveal(2);
    ASSERT_TRUE(driver().tap("Wild Joker "));
    driver().idle();
    ASSERT_EQ(driver().scene(), CREATE_GAME3);
    ASSERT_EQ(m_neighbours[CREATE_GAME3]->m_entries.size(), 1u);
    Json params = lastEntry(CREATE_GAME3);
    EXPECT_EQ(params["opponent"], OPPONENT.dump());
    Json set = Json::parse(params["scoring"].get<std::string>());
    // The set is handed on whole, with its rules still as text and unchanged from the built-in
    // record.
    EXPECT_EQ(set, Json({ { "name", "Wild Joker " }, { "data", builtinText(app::BuiltinSet::WILD_JOKER) },
                       { "editable", false } }));
}

TEST_F(RulesScreens, EyeOpensTheViewerReadOnlyForBuiltInNamesOnly)
{
    // Two saved sets whose names sit on the edge: "Default" equals a built-in name, while "Wild
    // Joker" lacks the space at the end of the built-in one. They follow the five built-in sets as
    // rows 5 and 6.
    settings().saveSetting("scoring_Default", builtinText(app::BuiltinSet::PINEAPPLE));
    settings().saveSetting("scoring_Wild Joker", builtinText(app::BuiltinSet::WILD_JOKER));
    struct Case {
        size_t row;
        std::string title;
        bool hasCheck;
    };
    // The name decides about editing, not where the set comes from: row 5 is a saved set but has
    // no check because it is called "Default". Row 6 has one.
    const Case cases[] = { { 0, "Default", false }, { 2, "Wild Joker ", false }, { 5, "Default", false },
        { 6, "Wild Joker", true } };
    for (const auto& c : cases) {
        open(app::CREATE_GAME1_SCENE, { { "opponent", OPPONENT.dump() } });
        ASSERT_EQ(list()->numRows(), 7u);
        tapEye(c.row);
        ASSERT_EQ(driver().scene(), app::CREATE_GAME2_SCENE) << c.row;
        EXPECT_TRUE(driver().isShowing(c.title)) << c.row;
        EXPECT_EQ(driver().find("check").has_value(), c.hasCheck) << c.row;
        EXPECT_FALSE(control<platform::Stepper>(0)) << c.row;
    }
    EXPECT_TRUE(m_harness->analytics().calls().back() == "track Create Game View Scoring");
}

TEST_F(RulesScreens, AddStartsACustomSetInEditModeAndBackLeavesAtOnce)
{
    open(app::CREATE_GAME1_SCENE, { { "opponent", OPPONENT.dump() } });
    ASSERT_TRUE(driver().tap("add"));
    driver().idle();
    ASSERT_EQ(driver().scene(), app::CREATE_GAME2_SCENE);
    EXPECT_EQ(m_harness->analytics().calls().back(), "track Custom Scoring");
    EXPECT_TRUE(driver().isShowing("Custom"));
    EXPECT_TRUE(control<platform::Stepper>(0));
    driver().screenshot(artifact("rules-editor-phone.png"));
    // One Back is enough here. A set opened for viewing and then edited needs two, since its first
    // Back returns to view mode.
    ASSERT_TRUE(driver().tap("Back"));
    driver().idle();
    ASSERT_EQ(driver().scene(), app::CREATE_GAME1_SCENE);
    ASSERT_TRUE(driver().tap("Back"));
    driver().idle();
    EXPECT_EQ(driver().scene(), SELECT_OPPONENT);
    // The way back to the opponent screen carries no parameters; the scene check above shows that
    // the screen was in fact entered.
    EXPECT_EQ(lastEntry(SELECT_OPPONENT), Json());
}

// ---- The viewer and editor ----

TEST_F(RulesScreens, ViewerShowsTheSetsValues)
{
    view("Default", builtinText(app::BuiltinSet::DEFAULT), false);
    EXPECT_EQ(shownValue(0), "1");
    EXPECT_EQ(shownValue(2), "10");
    EXPECT_EQ(shownValue(6), "No");
    EXPECT_EQ(shownValue(8), "Q's or better");
    EXPECT_EQ(shownValue(11), "4 of a Kind or better");
    driver().screenshot(artifact("rules-viewer-phone.png"));
    view("Fantasy Land", builtinText(app::BuiltinSet::FANTASY_LAND), false);
    EXPECT_EQ(shownValue(6), "Yes");

    // A record with three oddities: a hand that is not in the list is shown as an empty text, the
    // text "true" reads as Yes, and a missing number is shown as 0.
    Json odd = Json::parse(builtinText(app::BuiltinSet::DEFAULT));
    odd["m_fantasyHand"] = "QD|QH|2D";
    odd["m_jokers"] = "true";
    odd.erase("m_win");
    view("Scoring", odd.dump(), false);
    EXPECT_EQ(shownValue(8), "");
    EXPECT_EQ(shownValue(3), "Yes");
    EXPECT_EQ(shownValue(0), "0");
}

TEST_F(RulesScreens, TextThatIsNoRulesRecordShowsARefusal)
{
    // The set is passed as editable, yet there is no check: with no rows there is nothing to edit.
    // Back still has to lead out to the list.
    view("Scoring", "not json", true);
    EXPECT_TRUE(driver().isShowing("These scoring rules cannot be shown."));
    EXPECT_FALSE(driver().find("check"));
    ASSERT_TRUE(driver().tap("Back"));
    driver().idle();
    EXPECT_EQ(driver().scene(), app::CREATE_GAME1_SCENE);
}

TEST_F(RulesScreens, EditedValuesSurviveScrollingAndModeChangesButNotANewSet)
{
    view("Mine", builtinText(app::BuiltinSet::DEFAULT), true);
    // A set with a name of its own opens for viewing even when it may be edited. The first check
    // turns the same scene into the editor.
    EXPECT_FALSE(control<platform::Stepper>(0));
    ASSERT_TRUE(driver().tap("check"));
    driver().idle();
    ASSERT_TRUE(control<platform::Switch>(6));
    EXPECT_FALSE(control<platform::Switch>(6)->isOn());
    platform::Bounds box = control<platform::Switch>(6)->contentBounds();
    ASSERT_TRUE(driver().tapAt(0.5 * (box.left + box.right), 0.5 * (box.top + box.bottom)));
    driver().idle();
    // One tap on the left half moves the threshold one hand down the list, from Full House to
    // Flush.
    tapHalf(control<platform::Stepper>(10), -1);
    EXPECT_TRUE(driver().isShowing("Flush or better"));
    scrollAwayAndBack();
    // The switch is looked up again after the scroll, so the state must have been kept outside the
    // control that was tapped.
    EXPECT_TRUE(control<platform::Switch>(6)->isOn());
    reveal(10);
    EXPECT_TRUE(driver().isShowing("Flush or better"));

    // Back while editing leaves edit mode but not the scene, and it keeps the values without
    // saving them.
    ASSERT_TRUE(driver().tap("Back"));
    driver().idle();
    EXPECT_EQ(driver().scene(), app::CREATE_GAME2_SCENE);
    EXPECT_FALSE(control<platform::Stepper>(0));
    EXPECT_TRUE(driver().find("check"));
    EXPECT_EQ(shownValue(6), "Yes");
    EXPECT_EQ(shownValue(10), "Flush or better");

    // Opening another set starts from that set's own record. The choices are kept by row position,
    // so leftovers from "Mine" would show up in the same rows here.
    view("Other", builtinText(app::BuiltinSet::DEFAULT), true);
    EXPECT_EQ(shownValue(6), "No");
    EXPECT_EQ(shownValue(10), "Full House or better");
}

TEST_F(RulesScreens, SteppersStopAtTheirBounds)
{
    // The name for a custom set opens the editor directly, without a tap on the check.
    view(app::CUSTOM_SET_NAME, builtinText(app::BuiltinSet::DEFAULT), true);
    auto rounds = control<platform::Stepper>(2);
    ASSERT_TRUE(rounds);
    // Rounds starts at 10, so 12 taps down would reach -2 without the lower bound of 1. From there
    // 101 taps up would give 102, and the upper bound holds it at 100.
    tapHalf(rounds, -1, 12);
    EXPECT_EQ(control<platform::Stepper>(2)->value(), 1);
    tapHalf(control<platform::Stepper>(2), +1, 101);
    EXPECT_EQ(control<platform::Stepper>(2)->value(), 100);
    // A pair may go down to 0, while the multiplier in row 12 stops at 1 because its row sets a
    // minimum.
    tapHalf(control<platform::Stepper>(14), -1, 2);
    EXPECT_EQ(control<platform::Stepper>(14)->value(), 0);
    tapHalf(control<platform::Stepper>(12), -1, 2);
    EXPECT_EQ(control<platform::Stepper>(12)->value(), 1);
    reveal(2);
    EXPECT_TRUE(driver().isShowing("100"));
}

TEST_F(RulesScreens, SavingHandsTheEditedRecordToTheSaveScreen)
{
    view("Mine", builtinText(app::BuiltinSet::PINEAPPLE), true);
    ASSERT_TRUE(driver().tap("check"));
    driver().idle();
    tapHalf(control<platform::Stepper>(0), +1, 2);
    list()->scrollTo(list()->maxScrollY());
    driver().idle();
    auto five = control<platform::Stepper>(56);
    ASSERT_TRUE(five);
    tapHalf(five, -1);
    // The check has two meanings: in view mode it starts editing, and in edit mode, as here, it
    // goes on to the save screen with the edited record.
    ASSERT_TRUE(driver().tap("check"));
    driver().idle();
    ASSERT_EQ(driver().scene(), app::SAVE_SCORING_RULES_SCENE);
    EXPECT_TRUE(driver().isShowing("Save"));
    EXPECT_TRUE(driver().isShowing("Save As"));
    auto* field = driver().find("name field")->object->textEntry();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->enteredText(), "Mine");
    driver().screenshot(artifact("rules-save-phone.png"));

    // The expected record is the built-in one without the key that has no row, marked with
    // m_default 0, and with the two edits: two taps up leave m_win at 3, one tap down leaves
    // m_LongFiveOfAKind at 34.
    Json expected = Json::parse(builtinText(app::BuiltinSet::PINEAPPLE));
    expected.erase("m_royaltiesOnLosingHand");
    expected["m_default"] = 0;
    expected["m_win"] = 3;
    expected["m_LongFiveOfAKind"] = 34;
    ASSERT_TRUE(driver().tap("OK"));
    driver().idle();
    ASSERT_EQ(driver().scene(), app::CREATE_GAME1_SCENE);
    Json stored = settings().get();
    ASSERT_TRUE(stored.contains("scoring_Mine"));
    EXPECT_EQ(Json::parse(stored["scoring_Mine"].get<std::string>()), expected);
    // Five built-in sets and the new one, which therefore sits in row 5.
    EXPECT_EQ(list()->numRows(), 6u);
    reveal(5);
    ASSERT_TRUE(driver().tap("Mine"));
    driver().idle();
    Json set = Json::parse(lastEntry(CREATE_GAME3)["scoring"].get<std::string>());
    // The text handed to game creation must equal the stored text exactly, not just mean the same
    // rules.
    EXPECT_EQ(set["data"], stored["scoring_Mine"]);
    EXPECT_EQ(lastEntry(CREATE_GAME3)["opponent"], OPPONENT.dump());
}

TEST_F(RulesScreens, BackFromTheSaveScreenShowsTheEditedValues)
{
    view("Mine", builtinText(app::BuiltinSet::DEFAULT), true);
    ASSERT_TRUE(driver().tap("check"));
    driver().idle();
    tapHalf(control<platform::Stepper>(1), +1, 4);
    ASSERT_TRUE(driver().tap("check"));
    driver().idle();
    // Text typed into the name field is dropped by Back: the editor still shows "Mine", and the
    // settings stay empty.
    ASSERT_TRUE(driver().type("Save As", " typed"));
    ASSERT_TRUE(driver().tap("Back"));
    driver().idle();
    ASSERT_EQ(driver().scene(), app::CREATE_GAME2_SCENE);
    EXPECT_TRUE(driver().isShowing("Mine"));
    // Four taps up on Scoop were made before the save screen opened, and they have to come back
    // from it.
    EXPECT_EQ(shownValue(1), "7");
    EXPECT_TRUE(driver().find("check"));
    EXPECT_EQ(settings().get().size(), 0u);
}

// ---- The Save screen ----

TEST_F(RulesScreens, SaveScreenNamesAndStoresTheSet)
{
    const std::string text = builtinText(app::BuiltinSet::FANTASY_LAND);
    auto save = [&](const std::string& received, const std::string& typed) {
        open(app::SAVE_SCORING_RULES_SCENE, { { "scoring", text }, { "name", received }, { "opponent", OPPONENT.dump() } });
        // "New" stands for a set without a name, so the field starts empty; other names are filled
        // in as received.
        EXPECT_EQ(driver().find("name field")->object->textEntry()->enteredText(), received == "New" ? "" : received);
        if (!typed.empty()) {
            EXPECT_TRUE(driver().type("Save As", typed));
        }
        ASSERT_TRUE(driver().tap("OK"));
        driver().idle();
    };
    // An empty name is refused: OK stays on the save screen and stores nothing.
    save("New", "");
    EXPECT_EQ(driver().scene(), app::SAVE_SCORING_RULES_SCENE);
    EXPECT_EQ(settings().get(), Json::object());

    // Three blanks do count as a name and are stored as they are. "Custom" is saved twice and
    // overwrites itself, so four saves leave three sets, and the list has 5 + 3 = 8 rows.
    save("New", "   ");
    save("Custom", "");
    save("Default", "");
    save("Custom", "");
    EXPECT_EQ(driver().scene(), app::CREATE_GAME1_SCENE);
    EXPECT_EQ(settings().get(), Json({ { "scoring_   ", text }, { "scoring_Custom", text }, { "scoring_Default", text } }));
    EXPECT_EQ(list()->numRows(), 8u);
    // Saved sets are listed in the order of their keys: the blanks in row 5, "Custom" in row 6 and
    // "Default" in row 7.
    EXPECT_EQ(Json::parse(list()->row(7)->params.get<std::string>())["name"], "Default");

    // A saved "Custom" opens straight in the editor.
    tapEye(6);
    EXPECT_TRUE(control<platform::Stepper>(0));
}

TEST_F(RulesScreens, SaveScreenBackReturnsToTheEditorWithoutStoring)
{
    open(app::SAVE_SCORING_RULES_SCENE,
        { { "scoring", builtinText(app::BuiltinSet::DEFAULT) }, { "name", "Mine" }, { "opponent", OPPONENT.dump() } });
    ASSERT_TRUE(driver().tap("Back"));
    driver().idle();
    ASSERT_EQ(driver().scene(), app::CREATE_GAME2_SCENE);
    EXPECT_TRUE(driver().find("check"));
    ASSERT_TRUE(driver().tap("Back"));
    driver().idle();
    ASSERT_EQ(driver().scene(), app::CREATE_GAME1_SCENE);
    ASSERT_TRUE(driver().tap("Default"));
    driver().idle();
    // The opponent was given to the save screen alone. It has to travel back through the editor
    // and the list to arrive here.
    EXPECT_EQ(lastEntry(CREATE_GAME3)["opponent"], OPPONENT.dump());
    EXPECT_EQ(settings().get(), Json::object());
}

TEST_F(RulesScreens, FailedWriteKeepsTheSaveScreenAndSaysSo)
{
    open(app::SAVE_SCORING_RULES_SCENE, { { "scoring", builtinText(app::BuiltinSet::DEFAULT) }, { "name", "Mine" } });
    // The injector answers false for every step of a write, so saving fails. The screen must stay
    // and say so, with the name kept for another try.
    runtime().documents().setFaultInjector([](platform::WriteStep) { return false; });
    ASSERT_TRUE(driver().tap("OK"));
    driver().idle();
    ASSERT_TRUE(driver().alert());
    EXPECT_EQ(driver().alert()->message, app::SAVE_FAILED_TEXT);
    ASSERT_TRUE(driver().pressAlert("OK"));
    EXPECT_EQ(driver().scene(), app::SAVE_SCORING_RULES_SCENE);
    // With the injector removed, the same OK succeeds without the name being typed again.
    runtime().documents().setFaultInjector(nullptr);
    ASSERT_TRUE(driver().tap("OK"));
    driver().idle();
    EXPECT_EQ(driver().scene(), app::CREATE_GAME1_SCENE);
}

TEST_F(RulesScreens, AnyTypedNameIsStoredAndListedAsTypedAndFitsTheList)
{
    const std::string text = builtinText(app::BuiltinSet::DEFAULT);
    std::string pasted;
    // "Long name " has 10 bytes, so the loop ends at exactly 10,000.
    while (pasted.size() < 10000)
        pasted += "Long name ";
    // The names cover form and escape characters, markup and quotes, several scripts, text running
    // from right to left, and a very long paste. Each one has to be stored byte for byte and still
    // fit the screens.
    const std::vector<std::string> names = { "a&b=c %zz +", "<b>\"Mine\"</b> 'x'", "\U0001F600 \u0928\u092e\u0938\u094d\u0924\u0947 \u0e44\u0e17\u0e22",
        "\u0645\u0631\u062d\u0628\u0627 \u4f60\u597d", pasted };
    Json stored = Json::object();
    for (const std::string& name : names) {
        open(app::SAVE_SCORING_RULES_SCENE, { { "scoring", text }, { "name", "New" }, { "opponent", OPPONENT.dump() } });
        ASSERT_TRUE(driver().type("Save As", name));
        EXPECT_TRUE(driver().checkLayout()) << driver().lastError();
        ASSERT_TRUE(driver().tap("OK"));
        driver().idle();
        ASSERT_EQ(driver().scene(), app::CREATE_GAME1_SCENE);
        stored["scoring_" + name] = text;
    }
    EXPECT_EQ(settings().get(), stored);
    std::vector<std::string> listed;
    for (size_t i = 5; i < list()->numRows(); ++i)
        listed.push_back(Json::parse(list()->row(i)->params.get<std::string>())["name"]);
    std::vector<std::string> expected = names;
    // The list follows the order of the keys, not the order of typing, so both sides are sorted
    // before they are compared. EXPECT_TRUE keeps the long name out of a failure's output.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(listed == expected);
    for (size_t i = 5; i < list()->numRows(); ++i) {
        // The layout check is repeated with each saved row scrolled into view, not just for the
        // part of the list shown first.
        list()->scrollTo(list()->row(i)->top);
        driver().idle();
        EXPECT_TRUE(driver().checkLayout()) << i << ": " << driver().lastError();
    }
    driver().screenshot(artifact("rules-list-typed-names.png"));
    for (size_t i = 5; i < names.size() + 5; ++i) {
        // The eye leads away to the viewer, so the list is opened again for every name.
        open(app::CREATE_GAME1_SCENE, { { "opponent", OPPONENT.dump() } });
        tapEye(i);
        EXPECT_TRUE(driver().checkLayout()) << "viewer " << i << ": " << driver().lastError();
    }
}

TEST_F(RulesScreens, TabletAndAndroidLayouts)
{
    // "android" has to come last: the harness it leaves behind, with the rules list open, is the
    // one that receives the back key below.
    for (const char* device : { "tablet", "android" }) {
        boot(device);
        view(app::CUSTOM_SET_NAME, builtinText(app::BuiltinSet::WILD_PINEAPPLE), true);
        driver().screenshot(artifact(std::string("rules-editor-") + device + ".png"));
        open(app::CREATE_GAME1_SCENE, { { "opponent", OPPONENT.dump() } });
        driver().screenshot(artifact(std::string("rules-list-") + device + ".png"));
    }
    // The Android back key does what Back does.
    runtime().queueKey({ .keyName = "back", .phase = platform::KeyPhase::Up });
    driver().idle();
    EXPECT_EQ(driver().scene(), SELECT_OPPONENT);
}

}

// The widest values beside the longest labels, in both modes, on every device: no row's texts meet.
TEST_F(RulesScreens, TheWidestValuesFitBesideTheirLabelsOnEveryDevice)
{
    // The replaced values are the longest texts the rows can be given here: the longest hand name
    // for the two thresholds, and numbers with three digits.
    Json widest = Json::parse(builtinText(app::BuiltinSet::WILD_PINEAPPLE));
    widest["m_fantasyStayMiddle"] = "AH|2H|3H|4H|5H"; // "Straight Flush or better"
    widest["m_fantasyStayLong"] = "AH|2H|3H|4H|5H";
    widest["m_fantasyLandLose"] = 100;
    widest["m_LongFiveOfAKind"] = 100;
    for (const char* device : { "phone", "tablet", "android" }) {
        boot(device);
        for (bool editing : { false, true }) {
            // The name selects the mode: a custom set opens in the editor with its steppers,
            // "Mine" opens for viewing with plain texts.
            view(editing ? app::CUSTOM_SET_NAME : "Mine", widest.dump(), true);
            for (size_t i = 0; i < list()->numRows(); ++i) {
                // Each row is brought into view first, so that its label and value are laid out
                // when the check runs.
                ASSERT_TRUE(reveal(i));
                EXPECT_TRUE(driver().checkLayout()) << device << (editing ? " editing" : " viewing") << " row " << i << ": "
                                                    << driver().lastError();
            }
            driver().screenshot(artifact(std::string("rules-widest-") + device + (editing ? "-editing" : "") + ".png"));
        }
    }
}
