// The opponent choice offscreen on scripted replies: the three lists, the search field, and where a row leads.
#include "LobbyTestSupport.h"

#include "app/scripts/lobby/CreateGame3.h"
#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "records/ScoringRules.h"
#include "platform/Runtime.h"
#include "platform/TextEntry.h"

#include <gtest/gtest.h>

namespace {

using lobbytest::Json;
using lobbytest::LobbyApp;
using lobbytest::ME;

const std::string BOB = "b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0";

// Builds one opponent as the server lists it. Fields in extra are merged last, so they add to the
// three basic ones or override them.
Json record(const std::string& id, const std::string& alias, Json extra = Json::object())
{
    Json r { { "player_id", id }, { "alias", alias }, { "avatar_id", "7" } };
    r.update(extra);
    return r;
}

// The record is an array holding one object, and the screen shows it as won/loss/tie, so
// winLoss(5, 2, 1) appears as "5/2/1 ". The win rate is the same for every record and no test
// looks at it.
Json winLoss(int won, int loss, int tie)
{
    return Json::array({ { { "won", won }, { "loss", loss }, { "tie", tie }, { "win_rate", 0.5 } } });
}

// Scripts a reply for each of the three lists before any screen opens. A test that needs another
// answer replaces the reply, or holds it, before the request is made.
class OpponentChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three cases in one list: Bob has both records, the player's own entry must be left out,
        // and Abe has only the record against the player.
        Json past = Json::array({
            record(BOB, "Bob", { { "location", "Oslo" }, { "overallRecord", winLoss(5, 2, 1) }, { "vsRecord", winLoss(1, 0, 0) } }),
            record(ME, "Me myself"),
            record("abe", "Abe", { { "vsRecord", winLoss(0, 3, 0) } }),
        });
        m_app.reply("getOpponents.php", past.dump());
        m_app.reply("browseOpponents.php", Json::array({ record("cat", "Cat") }).dump());
        m_app.reply("searchOpponents.php", Json::array({ record("dan", "Dan B&") }).dump());
    }

    void open() { m_app.go(app::CREATE_GAME_SELECT_OPPONENT_SCENE); }
    size_t sent(const std::string& script) { return m_app.requestsTo(script).size(); }
    const std::vector<std::string>& tracked() { return m_app.harness().analytics().calls(); }

    // The bottom "Search" button, or the one under the search field.
    bool tapSearch(bool bottom)
    {
        // The label alone is ambiguous, since it can be the heading or either button. Text objects
        // and hidden ones are skipped, then the lowest or the highest of the rest is taken. With
        // just one button visible, both values of the argument pick that one.
        auto found = m_app.driver().findAll("Search");
        std::optional<platform::FoundObject> chosen;
        for (const auto& candidate : found) {
            if (candidate.kind == "text" || !candidate.isVisible)
                continue;
            if (!chosen || (bottom ? candidate.bounds.top > chosen->bounds.top : candidate.bounds.top < chosen->bounds.top))
                chosen = candidate;
        }
        if (!chosen)
            return false;
        // The tap goes to the middle of the chosen button, because a tap by label could not say
        // which of the two is meant.
        m_app.driver().tapAt(chosen->bounds.centerX(), chosen->bounds.centerY());
        m_app.driver().idle();
        return true;
    }

    LobbyApp m_app;
};

TEST_F(OpponentChoiceTest, OpensOnThePastOpponentsHeadedByTheRandomRow)
{
    open();
    ASSERT_EQ(sent("getOpponents.php"), 1u);
    EXPECT_EQ(lobbytest::fieldNames(m_app.requestsTo("getOpponents.php")[0].body),
        (std::vector<std::string> { "playerID", "sort", "key", "version", "session" }));
    // The ampersand is part of the pattern so that the whole value is matched: "sort=05" would not
    // pass.
    EXPECT_NE(m_app.requestsTo("getOpponents.php")[0].body.find("sort=0&"), std::string::npos);
    EXPECT_TRUE(m_app.driver().isShowing("Past Opponents"));
    EXPECT_LT(m_app.topOf("Random Opponent"), m_app.topOf("Bob"));
    EXPECT_TRUE(m_app.driver().isShowing("Oslo"));
    EXPECT_TRUE(m_app.driver().isShowing("5/2/1 "));
    EXPECT_TRUE(m_app.driver().isShowing("1/0/0 "));
    EXPECT_FALSE(m_app.driver().isShowing("Me myself"));
    // Without an overall record, the record against the player heads the column.
    auto against = m_app.driver().findAll("Your Record Against");
    // One heading for Bob and one for Abe, and none for the random row.
    ASSERT_EQ(against.size(), 2u);
    auto abe = m_app.driver().find("Abe");
    ASSERT_TRUE(abe.has_value());
    auto abeRecord = m_app.driver().find("0/3/0 ");
    ASSERT_TRUE(abeRecord.has_value());
    // Abe's record must sit close under his name instead of leaving a gap for the absent overall
    // record. The limit is a tenth of the content height, so 113.6 pixels on a height of 1136.
    EXPECT_LT(abeRecord->bounds.top - abe->bounds.top, 0.6 * (m_app.harness().runtime().contentSize().height / 6));
    // Opening the screen loads the past opponents without tracking them; the tracking call comes
    // with a tap on "Past", as the next test shows.
    EXPECT_EQ(std::count(tracked().begin(), tracked().end(), "track Past Opponents"), 0);
    m_app.screenshot("CreateGameSelectOpponent.png");
}

TEST_F(OpponentChoiceTest, BrowseAndPastReplaceTheList)
{
    open();
    ASSERT_TRUE(m_app.driver().tap("Browse"));
    m_app.driver().idle();
    ASSERT_EQ(sent("browseOpponents.php"), 1u);
    EXPECT_EQ(lobbytest::fieldNames(m_app.requestsTo("browseOpponents.php")[0].body),
        (std::vector<std::string> { "key", "version", "session" }));
    EXPECT_TRUE(m_app.driver().isShowing("Browse Opponents"));
    EXPECT_TRUE(m_app.driver().isShowing("Cat"));
    EXPECT_FALSE(m_app.driver().isShowing("Bob"));
    ASSERT_TRUE(m_app.driver().tap("Past"));
    m_app.driver().idle();
    // Going back to the past opponents fetches them again, so the count rises to two.
    EXPECT_EQ(sent("getOpponents.php"), 2u);
    EXPECT_TRUE(m_app.driver().isShowing("Bob"));
    EXPECT_NE(std::find(tracked().begin(), tracked().end(), "track Browse Opponents"), tracked().end());
    EXPECT_NE(std::find(tracked().begin(), tracked().end(), "track Past Opponents"), tracked().end());
}

TEST_F(OpponentChoiceTest, SearchSendsTheTypedTextEncodedAndNothingWhenEmpty)
{
    open();
    // The first tap on the bottom button only opens the field. The second, on the button under it,
    // finds no text and sends nothing, yet the search has been tracked by then.
    ASSERT_TRUE(tapSearch(true));
    EXPECT_TRUE(m_app.driver().isShowing("Search"));
    EXPECT_FALSE(m_app.driver().isShowing("Bob")) << "the list hides behind the field";
    ASSERT_TRUE(tapSearch(false));
    EXPECT_EQ(sent("searchOpponents.php"), 0u);
    EXPECT_NE(std::find(tracked().begin(), tracked().end(), "track Search Opponents"), tracked().end());

    auto field = m_app.driver().find("Search Field");
    ASSERT_TRUE(field.has_value() && field->object->textEntry());
    // The text goes straight into the entry object, while the Return key is queued as an input
    // event and takes effect once the harness has settled.
    field->object->textEntry()->typeText("Dan B&");
    m_app.harness().runtime().queueTextInput({ .kind = platform::TextInputKind::Submit });
    m_app.harness().settle();
    EXPECT_EQ(sent("searchOpponents.php"), 0u) << "Return only closes the keyboard";
    EXPECT_FALSE(m_app.harness().runtime().isKeyboardShown());

    ASSERT_TRUE(tapSearch(false));
    ASSERT_EQ(sent("searchOpponents.php"), 1u);
    // The space becomes a plus sign and the ampersand becomes %26, since a bare one would end the
    // search field early. The key is encoded in the same way.
    EXPECT_EQ(m_app.requestsTo("searchOpponents.php")[0].body,
        "search=Dan+B%26&key=" + app::urlencode(std::string_view(m_app.state().m_key)) + "&playerID=" + ME
            + "&session=" + lobbytest::SESSION);
    EXPECT_TRUE(m_app.driver().isShowing("Dan B&"));
    // The field is hidden after a successful search but still exists, so its visibility is checked
    // and not its absence. That is also how the text is still there when the field opens again.
    EXPECT_FALSE(m_app.driver().find("Search Field")->isVisible);

    ASSERT_TRUE(tapSearch(true));
    EXPECT_EQ(m_app.driver().find("Search Field")->object->textEntry()->enteredText(), "Dan B&");
}

TEST_F(OpponentChoiceTest, ARefusedSearchSaysWhyAndKeepsTheField)
{
    const std::string refusal = "A search can have at most 40 characters.";
    // This replaces the list reply from SetUp, and a refusal is an object where a list would be an
    // array.
    m_app.reply("searchOpponents.php", Json { { "result", false }, { "message", refusal } }.dump());
    open();
    ASSERT_TRUE(tapSearch(true));
    auto field = m_app.driver().find("Search Field");
    ASSERT_TRUE(field.has_value() && field->object->textEntry());
    // 41 characters are one more than the refusal allows. The app sends them all the same, so the
    // limit is the server's to apply.
    field->object->textEntry()->typeText(std::string(41, 'x'));
    ASSERT_TRUE(tapSearch(false));
    ASSERT_EQ(sent("searchOpponents.php"), 1u);
    ASSERT_TRUE(m_app.driver().alert().has_value());
    EXPECT_EQ(m_app.driver().alert()->message, refusal);
    m_app.driver().pressAlert("OK");
    EXPECT_TRUE(m_app.driver().find("Search Field")->isVisible) << "the text can be mended and sent again";
    EXPECT_EQ(m_app.driver().find("Search Field")->object->textEntry()->enteredText(), std::string(41, 'x'));

    // A list still follows Past or Browse; the refusal is said over it.
    m_app.reply("browseOpponents.php", Json { { "result", false }, { "message", "Not now." } }.dump());
    ASSERT_TRUE(m_app.driver().tap("Browse"));
    m_app.driver().idle();
    ASSERT_TRUE(m_app.driver().alert().has_value());
    EXPECT_EQ(m_app.driver().alert()->message, "Not now.");
    m_app.driver().pressAlert("OK");
    // A refused list still changes the heading and keeps the random row, so the player can go on
    // from there.
    EXPECT_TRUE(m_app.driver().isShowing("Random Opponent"));
    EXPECT_TRUE(m_app.driver().isShowing("Browse Opponents"));
}

TEST_F(OpponentChoiceTest, SearchDoesNothingWhileAListIsFetched)
{
    // With the reply held, the list is still being fetched when the search button is tapped.
    m_app.hold("getOpponents.php");
    open();
    ASSERT_TRUE(tapSearch(true));
    // Here the field must not exist at all, which is stricter than being hidden. The tap itself
    // succeeds, because the button is there to be hit.
    EXPECT_FALSE(m_app.driver().find("Search Field").has_value());
    EXPECT_TRUE(m_app.driver().isShowing("Past Opponents"));
    m_app.release("getOpponents.php");
    // A reply that cannot be parsed counts as an empty list: the random row stays and no opponents
    // follow.
    EXPECT_TRUE(m_app.answer("getOpponents.php", "not json"));
    m_app.driver().idle();
    EXPECT_TRUE(m_app.driver().isShowing("Random Opponent"));
    EXPECT_FALSE(m_app.driver().isShowing("Bob"));
}

TEST_F(OpponentChoiceTest, APlayerLeadsToTheRulesAndTheRandomRowStraightToCreation)
{
    // Each recorder keeps the parameters its scene is entered with, so the test can read what the
    // opponent screen handed over.
    auto rules = m_app.record("scripts.CreateGame1");
    auto creation = m_app.record(app::CREATE_GAME3_SCENE);
    open();
    ASSERT_TRUE(m_app.driver().tap("Bob"));
    m_app.driver().idle();
    ASSERT_EQ(rules->m_entries.size(), 1u);
    // The opponent travels as JSON text inside the parameters and has to be parsed again. Fields
    // beyond the basic three, such as the location and the records, must come through unchanged.
    Json bob = Json::parse(rules->m_entries[0]["opponent"].get<std::string>());
    EXPECT_EQ(bob["player_id"], BOB);
    EXPECT_EQ(bob["location"], "Oslo");
    EXPECT_EQ(bob["overallRecord"], winLoss(5, 2, 1));

    // The tap on Bob left the screen, so it is opened again for the random row, and once more
    // below for Back.
    open();
    ASSERT_TRUE(m_app.driver().tap("Random Opponent"));
    m_app.driver().idle();
    ASSERT_EQ(creation->m_entries.size(), 1u);
    const Json& params = creation->m_entries[0];
    Json scoring = Json::parse(params["scoring"].get<std::string>());
    const app::BuiltinScoringRules& fantasy = app::ScoringRules::builtinSet(app::BuiltinSet::FANTASY_LAND);
    // The random row skips the rules screen, so it has to bring the scoring itself: the built-in
    // Fantasy Land set with its name.
    EXPECT_EQ(scoring, (Json { { "name", "Fantasy Land" }, { "data", fantasy.data } }));
    EXPECT_EQ(Json::parse(params["opponent"].get<std::string>()),
        (Json { { "playerID", -1 }, { "alias", "Random Opponent" }, { "avatar_id", -1 } }));

    open();
    ASSERT_TRUE(m_app.driver().tap("Back"));
    m_app.driver().idle();
    EXPECT_EQ(m_app.driver().scene(), app::LIST_OF_GAMES_SCENE);
    EXPECT_EQ(m_app.lobby().mode(), app::ListOfGames::YOURTURN);
}

}
