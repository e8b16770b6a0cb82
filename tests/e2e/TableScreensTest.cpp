// The table as players with long names in two scripts see it on every device, driven through its own
// buttons: the menu with its badge, giving up, the chat and the rules and back, and every round state
// that a turn's or a deal's reply draws.

#include "TableHarness.h"
#include "RealData.h"
#include "tests/server/PlayTestSupport.h"
#include "app/scripts/table/TableBoard.h"

#include <gtest/gtest.h>

namespace {

using tabletest::App;
using tabletest::Player;
using tabletest::Server;

std::string whoseTurnOn(const Server& server, const Player& viewer, const std::string& gameID)
{
    nlohmann::json game = nlohmann::json::parse(server.state(viewer, gameID).value("gameData", "{}"));
    std::string state = game.value("m_gameState", "");
    return state.empty() ? game.value("m_whosTurn", "") : state;
}

class TableScreens : public ::testing::TestWithParam<std::string> {
protected:
    TableScreens()
        : ann(server.createGuest(realdata::ALIAS_LATIN))
        , bob(server.createGuest(realdata::ALIAS_CHINESE))
        , gameID(server.startGame(ann, bob, tabletest::builtInRules("Default", 3)))
    {
    }

    // The layout check and a screenshot. `under` names a text the screen may cover on purpose (a drop-down
    // menu lies over the player's name).
    void shot(App& app, const std::string& name, const std::string& under = "")
    {
        std::string problems;
        for (const auto& problem : app.driver().layoutProblems())
            if (under.empty() || problem.find(under) == std::string::npos)
                problems += "\n  " + problem;
        if (!problems.empty())
            ADD_FAILURE() << "LAYOUT " << GetParam() << " " << name << ":" << problems;
        app.driver().screenshot(tabletest::artifact("tablescreens-" + GetParam() + "-" + name + ".png"));
    }

    // What a reply drew lies on the table's grey, which covers the whole screen.
    void expectOnGrey(App& app, const std::string& name)
    {
        auto background = app.driver().find("background");
        ASSERT_TRUE(background && background->isVisible) << name << ": no background";
        platform::Size content = app.driver().runtime().contentSize();
        EXPECT_EQ(background->bounds.left, 0) << name;
        EXPECT_EQ(background->bounds.top, 0) << name;
        EXPECT_EQ(background->bounds.right, content.width) << name;
        EXPECT_EQ(background->bounds.bottom, content.height) << name;
        EXPECT_EQ(background->colour, (platform::Colour { 115, 115, 115, 255 })) << name;
        shot(app, name);
    }

    Server server;
    Player ann;
    Player bob;
    std::string gameID;
};

TEST_P(TableScreens, TheMenuWithItsBadgeLeadsToTheChatAndTheRulesAndBackToTheRoundShown)
{
    for (int i = 0; i < realdata::UNREAD; ++i)
        server.postAs(bob, "createChat.php", { { "fromPlayerID", bob.playerID }, { "toPlayerID", ann.playerID },
            { "messageID", platform::secureRandomHex(16) }, { "message", "Message " + std::to_string(i) } });
    App a(server, ann, GetParam());
    a.openGame(gameID, 1);
    std::vector<platform::FoundObject> counts = a.driver().findAll(std::to_string(realdata::UNREAD));
    auto options = a.driver().find("options");
    ASSERT_EQ(counts.size(), 1u) << "the badge on the options button";
    ASSERT_TRUE(options);
    EXPECT_LT(counts[0].bounds.width(), options->bounds.width()) << "the badge leaves most of the button in sight";
    shot(a, "badge");

    ASSERT_TRUE(a.driver().tap("options"));
    double above = 0;
    for (const char* entry : { "Sort Hand", "Scoring", "Give Up", "Chat" }) {
        auto found = a.driver().find(entry);
        ASSERT_TRUE(found && found->isVisible) << entry;
        EXPECT_GT(found->bounds.top, above) << entry << " in its place from the top";
        above = found->bounds.top;
    }
    EXPECT_EQ(a.driver().findAll(std::to_string(realdata::UNREAD)).size(), 2u) << "the Chat entry carries the badge too";
    shot(a, "menu", realdata::ALIAS_LATIN);

    ASSERT_TRUE(a.driver().tap("Give Up"));
    ASSERT_TRUE(a.driver().alert());
    EXPECT_EQ(a.driver().alert()->title, "Alert");
    EXPECT_EQ(a.driver().alert()->message, app::GameScreen1::GIVE_UP_QUESTION);
    
    ASSERT_TRUE(a.driver().pressAlert("No"));
    a.settle();
    EXPECT_FALSE(a.isShown("Give Up")) << "No hides the menu";
    EXPECT_EQ(whoseTurnOn(server, ann, gameID), ann.playerID) << "and gives nothing up";

    ASSERT_TRUE(a.driver().tap("options"));
    ASSERT_TRUE(a.driver().tap("Chat"));
    a.settle();
    ASSERT_EQ(a.driver().scene(), app::GameScreen1::CHAT_SCENE);
    EXPECT_TRUE(a.driver().find(realdata::ALIAS_CHINESE)) << "the chat is titled with the opponent's alias";
    EXPECT_TRUE(a.isShown("Message 119"));
    shot(a, "chat");
    ASSERT_TRUE(a.driver().tap("Back"));
    a.settle();
    ASSERT_EQ(a.driver().scene(), app::GAME_SCREEN_SCENE);
    EXPECT_EQ(a.table()->roundID(), 1);
    EXPECT_TRUE(a.driver().findAll(std::to_string(realdata::UNREAD)).empty()) << "read in the chat, the badge is gone";

    ASSERT_TRUE(a.driver().tap("options"));
    ASSERT_TRUE(a.driver().tap("Scoring"));
    a.settle();
    ASSERT_EQ(a.driver().scene(), app::GameScreen1::RULES_SCENE);
    EXPECT_TRUE(a.driver().isShowing("Scoring"));
    shot(a, "rules");
    ASSERT_TRUE(a.driver().tap("Back"));
    a.settle();
    ASSERT_EQ(a.driver().scene(), app::GAME_SCREEN_SCENE);
    EXPECT_EQ(a.whoseTurn(), ann.playerID);
    EXPECT_EQ(a.table()->dealtCards()->placement().playableCards().size(), 5u) << "the dealt cards laid out again";
}

// The table draws a turn's and a deal's reply at once, in place of what it showed: that drawing has the
// table's grey under it as much as a round fetched does.
TEST_P(TableScreens, TheRoundsThatATurnOrADealAnswersWithLieOnTheTablesGrey)
{
    App a(server, ann, GetParam());
    App b(server, bob, GetParam());
    a.openGame(gameID, 1);
    a.playTurn();
    ASSERT_EQ(a.whoseTurn(), bob.playerID);
    EXPECT_TRUE(a.isShown("It is "));
    // A name too long for its line is cut, but the line still says whose turn it is.
    std::string dump = a.driver().dump();
    size_t turn = dump.find("'s turn.\" ");
    ASSERT_NE(turn, std::string::npos) << dump;
    std::string line = dump.substr(dump.rfind('\n', turn) + 1, dump.find('\n', turn) - dump.rfind('\n', turn) - 1);
    EXPECT_FALSE(line.ends_with(" cut")) << line;
    EXPECT_NE(line.find("\"" + realdata::ALIAS_CHINESE.substr(0, 9)), std::string::npos) << line;
    expectOnGrey(a, "after-turn");

    App* last = nullptr;
    for (int turn = 0; turn < 40; ++turn) {
        std::string next = whoseTurnOn(server, ann, gameID);
        if (next != ann.playerID && next != bob.playerID)
            break;
        last = next == ann.playerID ? &a : &b;
        last->openGame(gameID, 1);
        last->playTurn();
    }
    ASSERT_TRUE(last);
    ASSERT_EQ(last->whoseTurn(), "roundDone");
    EXPECT_TRUE(last->isShown("Deal"));
    expectOnGrey(*last, "after-last-turn");

    ASSERT_TRUE(last->driver().tap("Deal"));
    last->settle();
    EXPECT_EQ(last->table()->roundID(), 2);
    expectOnGrey(*last, "after-deal");
}

INSTANTIATE_TEST_SUITE_P(Devices, TableScreens, ::testing::Values("phone", "tablet", "android"));


// Rules of a hundred points a row and a hundred for the scoop: every chip of a scored round holds three
// digits or more, and the round's totals reach four hundred.
TEST(TableChips, ThreeDigitScoresFitTheirChipsOnEveryDevice)
{
    Server server(7);
    Player ann = server.createGuest(realdata::ALIAS_LATIN);
    Player bob = server.createGuest(realdata::ALIAS_CHINESE);
    nlohmann::json rules = nlohmann::json::parse(tabletest::builtInRules("Default", 3));
    rules["m_win"] = 100;
    rules["m_scoop"] = 100;
    std::string gameID = server.startGame(ann, bob, rules.dump());
    servertest::PlayTable play(server);
    nlohmann::json scored = play.playRound({ ann.playerID, ann.session, "", "" }, { bob.playerID, bob.session, "", "" }, gameID, false);
    nlohmann::json detail = nlohmann::json::parse(scored.value("scoreDetail", "{}"));
    ASSERT_GE(std::abs(detail[ann.playerID].value("roundFinal", 0)), 100) << "this deck scores big: " << detail.dump();
    for (const char* device : { "phone", "tablet", "android" }) {
        App a(server, ann, device);
        a.openGame(gameID, 1);
        ASSERT_EQ(a.whoseTurn(), "roundDone");
        for (const char* total : { "-400", "400", "-300", "300", "-100", "100" }) {
            for (const auto& found : a.driver().findAll(total)) {
                if (auto* text = dynamic_cast<platform::Text*>(found.object.get())) {
                    EXPECT_FALSE(text->isCut()) << device << " " << total;
                }
            }
        }
        std::string problems;
        for (const auto& problem : a.driver().layoutProblems())
            problems += "\n  " + problem;
        EXPECT_TRUE(problems.empty()) << device << ":" << problems;
        a.driver().screenshot(tabletest::artifact(std::string("tablechips-") + device + ".png"));
    }
}


// The rules' three icons stand in the bottom-right corner; the opponent's chips or dealt cards there move
// them left, but never under the opponent's rows, which lie above them.
TEST(TableIcons, TheVariantIconsKeepClearOfTheOpponentsRowsAndChips)
{
    Server server(1); // a deck on which the opponent wins rows and so has chips on every row
    Player ann = server.createGuest(realdata::ALIAS_LATIN);
    Player bob = server.createGuest(realdata::ALIAS_CHINESE);
    nlohmann::json rules = nlohmann::json::parse(tabletest::builtInRules("Pineapple", 3));
    rules["m_jokers"] = true;
    rules["m_fantasyLand"] = true;
    std::string scored = server.startGame(ann, bob, rules.dump());
    servertest::PlayTable play(server);
    play.playRound({ ann.playerID, ann.session, "", "" }, { bob.playerID, bob.session, "", "" }, scored, true);
    server.clock().advance(60);
    std::string theirTurn = server.startGame(ann, bob, rules.dump());
    play.playTurn({ ann.playerID, ann.session, "", "" }, theirTurn, true);
    play.playTurn({ bob.playerID, bob.session, "", "" }, theirTurn, true);
    play.playTurn({ ann.playerID, ann.session, "", "" }, theirTurn, true);
    for (const char* device : { "phone", "tablet", "android" }) {
        for (const auto& [gameID, state] : { std::pair { scored, "scored" }, std::pair { theirTurn, "their-turn" } }) {
            App a(server, ann, device);
            a.openGame(gameID, 1);
            const app::TarrowindHand* theirs = a.table()->game()->getPlayerHand(bob.playerID);
            ASSERT_TRUE(theirs);
            std::vector<platform::Bounds> covered;
            for (int row : { app::TarrowindHand::SHORT, app::TarrowindHand::MIDDLE, app::TarrowindHand::LONG })
                for (const std::string& code : *theirs->getHand(row))
                    covered.push_back(a.driver().find(code)->bounds);
            for (const char* chip : { "images/standard_chip.png", "images/royalty_chip.png", "images/green_chip.png", "images/red_chip.png" })
                for (const auto& found : a.driver().findAll(chip))
                    covered.push_back(found.bounds);
            for (const auto& found : a.driver().findAll("BB"))
                covered.push_back(found.bounds);
            platform::Size content = a.driver().runtime().contentSize();
            for (const char* icon : { app::PINEAPPLE_ICON, app::FANTASY_LAND_ICON, app::JOKER_ICON }) {
                // The joker's card is drawn from the joker icon's picture too: the icon is the one named so.
                std::optional<platform::FoundObject> shown;
                for (const auto& found : a.driver().findAll(icon))
                    shown = found.name == icon ? found : shown;
                ASSERT_TRUE(shown && shown->isVisible) << device << " " << state << " " << icon;
                platform::Bounds b = shown->bounds;
                EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= content.width && b.bottom <= content.height) << device << " " << state << " " << icon;
                for (const platform::Bounds& c : covered)
                    EXPECT_FALSE(b.left < c.right && c.left < b.right && b.top < c.bottom && c.top < b.bottom)
                        << device << " " << state << ": " << icon << " under a card or chip at " << c.left << "," << c.top;
            }
            a.driver().screenshot(tabletest::artifact(std::string("tableicons-") + device + "-" + state + ".png"));
        }
    }
}

}
