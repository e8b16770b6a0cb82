// The whole game as two people play it: two real apps offscreen against the real game server on
// loopback, driven only through their screens, from making the accounts to a finished two-round game
// and a chat message waiting in the games list.
#include "Settle.h"
#include "tests/server/ServerFixture.h"
#include "tests/TestArtifacts.h"

#include "BuildSettings.h"
#include "app/config/AppConfig.h"
#include "app/scripts/lobby/CreateGame1.h"
#include "app/scripts/lobby/CreateGame3.h"
#include "app/scripts/lobby/CreateGameSelectOpponent.h"
#include "app/scripts/lobby/ListOfGames.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/CreateLogin2.h"
#include "app/scripts/shell/StartUp.h"
#include "app/scripts/lobby/CreateGame2.h"
#include "app/scripts/lobby/SaveScoringRules.h"
#include "records/TarrowindHand.h"
#include "app/scripts/side/ChatWindow.h"
#include "app/scripts/table/GameScreen1.h"
#include "platform/CurlHttpClient.h"
#include "platform/Runtime.h"
#include "platform/TestDriver.h"
#include "platform/TextEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace {

std::filesystem::path artifact(const std::string& name)
{
    return testsupport::artifactPath(name);
}

// One person with the app on their own device, seeing only what its screens show.
class Person {
public:
    // The start-up callback keeps a pointer to this object, so a Person must stay where it was
    // built. The fixture makes both in place as members.
    Person(const servertest::TestServer& server, const std::filesystem::path& documents, std::string alias)
        : m_alias(std::move(alias))
    {
        std::filesystem::create_directories(documents);
        platform::DriverOptions options;
        options.documents = documents;
        // A real HTTP client is put in, so the app's requests travel over loopback to the server.
        options.http = std::make_shared<platform::CurlHttpClient>(std::make_shared<platform::Logger>(false));
        // The port is read from the running server, which therefore has to exist before any Person
        // is made.
        std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/tarrowind";
        // The URL is captured by value because the local string ends with the constructor. The
        // callback starts from the default configuration and changes the base URL alone.
        options.startUp = [this, url](platform::Runtime& runtime) {
            app::AppConfig config = app::defaultConfig();
            config.m_baseUrl = url;
            m_startUp = std::make_unique<app::StartUp>(runtime, config);
            m_startUp->run();
        };
        m_driver = std::make_unique<platform::TestDriver>(options);
        // The first screen is fully up when the constructor returns, so a test can check the scene
        // at once.
        settle();
    }

    platform::TestDriver& driver() { return *m_driver; }
    const std::string& alias() const { return m_alias; }
    std::string scene() const { return m_driver->scene(); }
    // Empty until someone is logged in. It needs m_startUp, which the start-up callback fills.
    std::string playerID() { return m_startUp->context().state().m_playerID.value_or(""); }

    // Until no request is under way and nothing moves.
    void settle() { e2etest::settle(*m_driver); }

    void tap(const std::string& text)
    {
        // After a failed tap the assertion leaves this method before settling, but the caller
        // carries on with its next step.
        ASSERT_TRUE(m_driver->tap(text)) << m_alias << " cannot tap \"" << text << "\" on " << scene() << ": "
                                         << m_driver->lastError();
        settle();
    }
    void type(const std::string& label, const std::string& text)
    {
        // Typing does not settle; the tap that submits the form does that.
        ASSERT_TRUE(m_driver->type(label, text)) << m_alias << " cannot type into " << label << " on " << scene() << ": "
                                                 << m_driver->lastError();
    }
    bool shows(const std::string& text) const { return m_driver->isShowing(text); }
    bool isShown(const std::string& name) const
    {
        // An object can be found and still be hidden, so being there is not enough.
        auto found = m_driver->find(name);
        return found && found->isVisible;
    }

    // Both people write into the same set of names, so each shot needs its own: "invitation"
    // becomes whole_invitation.png.
    void shoot(const std::string& name) { m_driver->screenshot(artifact("whole_" + name + ".png")); }

    std::shared_ptr<app::GameScreen1> table() const
    {
        // Gives null when the scene is not a GameScreen1, and callers check for it. It does not
        // tell whether the table is the scene now on screen; scene() does.
        return std::dynamic_pointer_cast<app::GameScreen1>(m_driver->runtime().scenes().getScene(app::GAME_SCREEN_SCENE));
    }

private:
    std::string m_alias;
    std::unique_ptr<app::StartUp> m_startUp;
    // Declared after m_startUp and so destroyed before it: the app's start-up object is still
    // there while the driver shuts down.
    std::unique_ptr<platform::TestDriver> m_driver;
};

// The helpers follow the order of the test: accounts, opponent, rules, then turns. Each starts by
// checking that the person is on the screen it expects, so a wrong turn shows up where it happens.
class WholeGame : public ::testing::Test {
protected:
    // The login screen's account creation, the mailed link followed, and a typed login.
    void makeAccount(Person& person, const std::string& email)
    {
        ASSERT_EQ(person.scene(), app::LOGIN_SCENE);
        person.tap("Create Account");
        person.type("Email", email);
        person.type("Alias", person.alias());
        person.type("Password", "Secret 1");
        person.type("Repeat Password", "Secret 1");
        person.type("Location", "Harbour");
        person.tap("Next");
        person.tap("avatar 1");
        person.tap("Create Account");
        ASSERT_TRUE(person.shows(app::ACCOUNT_MAILED_TEXT)) << person.driver().dump();
        person.tap("OK");
        ASSERT_EQ(person.scene(), app::HELP_TOUR_SCENE);
        // Both accounts' mails come to the same server, so the link is chosen by address.
        ASSERT_EQ(m_server.followLink(email), 200);
        // Leaving the tour at its start; an unfinished account is not logged in, so the way goes to the login.
        person.tap("Back");
        if (person.scene() != app::LOGIN_SCENE)
            FAIL() << "leaving the help tour after creating an account led to " << person.scene();
        person.type("Email", email);
        person.type("Password", "Secret 1");
        person.tap("Submit");
        ASSERT_EQ(person.scene(), app::LIST_OF_GAMES_SCENE) << person.driver().dump();
        EXPECT_TRUE(person.shows("Games"));
    }

    // Searches the opponent choice for the alias and taps the person found.
    void pickOpponent(Person& person, const std::string& alias)
    {
        person.tap("add");
        ASSERT_EQ(person.scene(), app::CREATE_GAME_SELECT_OPPONENT_SCENE);
        // More than one object answers to "Search", so the last one is tapped by its position
        // instead of its name. tapAt does not settle, hence the call after it.
        auto buttons = person.driver().findAll("Search");
        ASSERT_FALSE(buttons.empty());
        ASSERT_TRUE(person.driver().tapAt(buttons.back().bounds.centerX(), buttons.back().bounds.centerY()));
        person.settle();
        auto field = person.driver().find("Search Field");
        // Checked from left to right: the field was found, then it takes text. The text goes
        // straight into its entry on the next line.
        ASSERT_TRUE(field && field->object->textEntry()) << "the opponent choice shows no search field";
        field->object->textEntry()->typeText(alias);
        bool searched = false;
        for (const auto& button : person.driver().findAll("Search")) {
            // Takes the first visible group that starts above, beside or just under the field.
            // With the field's bottom at 100, a top of 104 is accepted and 105 is not, which
            // leaves out a "Search" further down.
            if (button.kind == "group" && button.isVisible && button.bounds.top < field->bounds.bottom + 5) {
                searched = person.driver().tapAt(button.bounds.centerX(), button.bounds.centerY());
                break;
            }
        }
        // False both when no button qualified and when the tap on it failed.
        ASSERT_TRUE(searched) << "no Search button beside the search field";
        person.settle();
        person.shoot("opponent_search");
        ASSERT_TRUE(person.shows(alias)) << "the search for " << alias << " does not show them";
        person.tap(alias);
        ASSERT_EQ(person.scene(), app::CREATE_GAME1_SCENE);
    }

    // A custom set on the rules list, its rounds stepped down to two, saved under a name and chosen.
    void makeTwoRoundRules(Person& person, const std::string& name)
    {
        EXPECT_TRUE(person.shows("Scoring Rules"));
        EXPECT_TRUE(person.shows("Default"));
        person.tap("add");
        ASSERT_EQ(person.scene(), app::CREATE_GAME2_SCENE);
        auto rounds = person.driver().find("stepper Rounds");
        ASSERT_TRUE(rounds) << "the rules editor shows no Rounds stepper";
        EXPECT_TRUE(person.shows("10"));
        // Eight steps down from the 10 checked above: 9, 8 and so on to 2. Another default number
        // of rounds would need another count here.
        for (int step = 0; step < 8; ++step) {
            // Looked up again on each pass, so the tap uses the stepper as it is after the last
            // step and not as it was before.
            rounds = person.driver().find("stepper Rounds");
            ASSERT_TRUE(rounds);
            platform::Bounds box = rounds->bounds;
            // A quarter of the width is the middle of the left half, the side that counts down. A
            // stepper from 100 to 300 is tapped at 150.
            ASSERT_TRUE(person.driver().tapAt(box.left + 0.25 * (box.right - box.left), box.centerY()));
            person.settle();
        }
        EXPECT_TRUE(person.shows("2")) << "the Rounds stepper did not step down to 2";
        person.shoot("rules_editor");
        person.tap("check");
        ASSERT_EQ(person.scene(), app::SAVE_SCORING_RULES_SCENE);
        auto field = person.driver().find("name field");
        ASSERT_TRUE(field && field->object->textEntry());
        field->object->textEntry()->typeText(name);
        person.tap("OK");
        ASSERT_EQ(person.scene(), app::CREATE_GAME1_SCENE);
        // The sixth row lies below the screen's bottom; a person drags the list up to reach it.
        auto lowest = person.driver().find("Pineapple");
        ASSERT_TRUE(lowest);
        // The drag needs something to hold, and this row serves for it. Moving it 600 up, say from
        // 900 to 300, brings the rows below it into view.
        ASSERT_TRUE(person.driver().drag("Pineapple", lowest->bounds.centerX(), lowest->bounds.centerY() - 600));
        person.settle();
        person.shoot("rules_list_saved");
        ASSERT_TRUE(person.shows(name)) << "the saved set is not on the rules list" << person.driver().dump();
        person.tap(name);
        ASSERT_EQ(person.scene(), app::CREATE_GAME3_SCENE);
    }

    // From the games list, opens the game with the other person when the list shows it, then places
    // every dealt card on a free place, bottom row first, and presses Done. False when the list
    // shows no game of theirs to play.
    bool playTurnIfDue(Person& person, const Person& other, int round)
    {
        // This method returns a bool, so googletest's ASSERT macros, which return nothing, do not
        // compile here. Failures are recorded with EXPECT or ADD_FAILURE, and the caller has to
        // ask HasFailure() afterwards.
        if (person.scene() != app::LIST_OF_GAMES_SCENE)
            return false;
        // The two texts are looked for on the whole screen, not in one row. That is enough while
        // these two people share a single game.
        if (!person.shows("vs " + other.alias()) || !person.shows("Your Turn"))
            return false;
        person.tap("vs " + other.alias());
        EXPECT_EQ(person.scene(), app::GAME_SCREEN_SCENE);
        EXPECT_TRUE(person.shows("Round " + std::to_string(round) + " of 2")) << person.alias();
        auto screen = person.table();
        // Tested in this order because each part is reached through the one before it.
        if (!screen || !screen->game() || !screen->dealtCards()) {
            ADD_FAILURE() << person.alias() << "'s table shows no game";
            return false;
        }
        const app::TarrowindHand* hand = screen->game()->getPlayerHand(person.playerID());
        if (!hand) {
            ADD_FAILURE() << person.alias() << "'s table holds no hand of theirs";
            return false;
        }
        // A copy of the codes, so placing cards cannot disturb the loop. The placement below is a
        // reference, so it shows the table as it changes.
        std::vector<std::string> dealt = hand->getPlayableCards();
        const app::CardPlacement& placement = screen->dealtCards()->placement();
        for (const std::string& code : dealt) {
            const auto& places = placement.rowPlaces();
            // Searches from the back, so the last free place is taken first. With thirteen free
            // places, five dealt cards go to indexes 12, 11, 10, 9 and 8. It works because each
            // drop makes its place no longer free before the next search.
            auto free = std::find_if(places.rbegin(), places.rend(), [](const app::TargetLocation& p) { return p.isFree(); });
            if (free == places.rend()) {
                ADD_FAILURE() << "no free place for " << code;
                return false;
            }
            // A place is stored by its corner, so half its width and height are added to drop the
            // card on its middle.
            EXPECT_TRUE(person.driver().drag(code, free->x + free->width / 2, free->y + free->height / 2))
                << person.driver().lastError();
        }
        person.settle();
        // Done is expected once every dealt card lies on a place, so its absence means that a drop
        // did not take.
        if (!person.isShown("Done")) {
            ADD_FAILURE() << person.alias() << " placed every dealt card but sees no Done";
            return false;
        }
        person.tap("Done");
        EXPECT_FALSE(person.isShown("Done")) << person.alias() << "'s Done stays after pressing it";
        return true;
    }

    // The mover's table after the last Done of a round: Deal for the next round, or the winner.
    static bool roundEnded(const Person& person)
    {
        // Looks at the screen as it is, without waiting. Someone back on the games list counts as
        // not ended, so it must be asked before the last mover leaves the table.
        return person.scene() == app::GAME_SCREEN_SCENE
            && (person.isShown("Deal") || person.shows("is the winner!") || person.shows("ended in a tie."));
    }

    // Must stay the first member: both people read its port and folder while being built. Being
    // destroyed last, it also outlives their apps.
    servertest::TestServer m_server;
    // Each person has a folder of their own under the server's, so the two remembered logins never
    // meet.
    Person m_ann { m_server, m_server.folder() / "ann-device", "Ann" };
    Person m_bob { m_server, m_server.folder() / "bob-device", "Bobby" };
};

TEST_F(WholeGame, TwoPeopleMeetPlayTwoRoundsToAWinnerAndChat)
{
    makeAccount(m_ann, "ann@example.com");
    // A fatal failure in a helper ends the helper alone. Without this check the test would go on
    // with an account that was never finished.
    ASSERT_FALSE(HasFatalFailure());
    makeAccount(m_bob, "bobby@example.com");
    ASSERT_FALSE(HasFatalFailure());

    // Ann invites Bobby to a game of two rounds on rules she makes.
    pickOpponent(m_ann, "Bobby");
    ASSERT_FALSE(HasFatalFailure());
    makeTwoRoundRules(m_ann, "Quick Two");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(m_ann.shows("Bobby"));
    m_ann.shoot("create_game");
    m_ann.tap("Create Game");
    ASSERT_EQ(m_ann.scene(), app::LIST_OF_GAMES_SCENE);
    // The line breaks belong to the text as the row shows it, so they must be given here too.
    EXPECT_TRUE(m_ann.shows("Waiting for\nBobby\nto accept.")) << m_ann.driver().dump();

    // Bobby's list, reloaded on its next poll, shows the invitation.
    m_bob.driver().advance(31000);
    m_bob.settle();
    ASSERT_TRUE(m_bob.shows("vs Ann")) << "Bobby's games list shows no invitation";
    m_bob.shoot("invitation");
    m_bob.tap("Accept");
    EXPECT_FALSE(m_bob.shows("Accept"));

    // Ann pulls her list of all games down to reload it, and sees the first turn is hers.
    m_ann.driver().advance(7000);
    auto row = m_ann.driver().find("vs Bobby");
    ASSERT_TRUE(row);
    ASSERT_TRUE(m_ann.driver().drag("vs Bobby", row->bounds.centerX(), row->bounds.centerY() + 400));
    m_ann.settle();
    ASSERT_TRUE(m_ann.shows("Your Turn")) << m_ann.driver().dump();

    for (int round = 1; round <= 2; ++round) {
        int idle = 0;
        int turns = 0;
        // Two limits stop a stuck game: three passes in a row without a turn, or forty passes in
        // all. A pass lets both people try, so nine turns each fit well within forty.
        for (int turn = 0; turn < 40 && idle < 3; ++turn) {
            bool played = false;
            for (auto [mover, other] : { std::pair { &m_ann, &m_bob }, std::pair { &m_bob, &m_ann } }) {
                // After a turn the mover is still at the table, and playTurnIfDue works only from
                // the games list.
                if (mover->scene() == app::GAME_SCREEN_SCENE)
                    mover->tap("Back");
                mover->settle();
                if (playTurnIfDue(*mover, *other, round)) {
                    played = true;
                    ++turns;
                }
                // Includes the non-fatal failures that playTurnIfDue records, so one broken turn
                // does not repeat itself through the remaining passes.
                if (HasFailure())
                    return;
            }
            // Counts passes in a row: two idle passes and then a turn bring it back to 0.
            idle = played ? 0 : idle + 1;
            // Nobody could move, so both lists get time to poll for the other's turn. Passes with
            // a turn skip this.
            if (!played) {
                m_ann.driver().advance(31000);
                m_bob.driver().advance(31000);
                m_ann.settle();
                m_bob.settle();
            }
            // Asked after both have tried. The one who ended the round has not gone back yet, so
            // their table still shows the result.
            if (roundEnded(m_ann) || roundEnded(m_bob))
                break;
        }
        // Also picks Bobby when neither table shows an end; the assertion below then fails if he
        // is on the list.
        Person& last = roundEnded(m_ann) ? m_ann : m_bob;
        ASSERT_EQ(last.scene(), app::GAME_SCREEN_SCENE) << "round " << round << " did not end on a table";
        // Five cards, then one a turn to thirteen: nine turns each.
        EXPECT_EQ(turns, 18) << "round " << round;
        // The chips are pictures, so they are looked for by file name in the driver's dump. Either
        // colour will do, as the test does not fix who scores.
        EXPECT_TRUE(last.driver().dump().find("green_chip.png") != std::string::npos
            || last.driver().dump().find("red_chip.png") != std::string::npos)
            << "no score chips after round " << round;
        if (round == 1) {
            ASSERT_TRUE(last.isShown("Deal")) << "round 1 was scored but no Deal is offered";
            last.shoot("round_scored");
            // Whoever made the last move deals the next round, and their table must change to
            // round 2 without leaving the scene.
            last.tap("Deal");
            EXPECT_TRUE(last.shows("Round 2 of 2"));
            last.tap("Back");
        } else {
            EXPECT_TRUE(last.shows("is the winner!") || last.shows("ended in a tie.")) << last.driver().dump();
            last.shoot("game_done");
        }
    }

    // Both find the finished game in their lists and see its winner or the tie.
    for (Person* person : { &m_ann, &m_bob }) {
        if (person->scene() == app::GAME_SCREEN_SCENE)
            person->tap("Back");
        ASSERT_EQ(person->scene(), app::LIST_OF_GAMES_SCENE);
        // A finished game may have left the short list, so the full one is opened when its row is
        // not showing.
        if (!person->shows("vs " + (person == &m_ann ? m_bob : m_ann).alias()))
            person->tap("See all of your games");
        std::string opponent = "vs " + (person == &m_ann ? m_bob : m_ann).alias();
        ASSERT_TRUE(person->shows(opponent)) << person->alias() << "'s list lost the game";
        person->tap(opponent);
        ASSERT_EQ(person->scene(), app::GAME_SCREEN_SCENE);
        EXPECT_TRUE(person->shows("is the winner!") || person->shows("ended in a tie.")) << person->alias();
        EXPECT_TRUE(person->driver().dump().find("_chip.png") != std::string::npos);
        person->tap("Back");
    }

    // Ann writes to Bobby from the games list; Bobby's list shows the unread message.
    if (!m_ann.shows("vs Bobby"))
        m_ann.tap("See all of your games");
    auto annRow = m_ann.driver().find("vs Bobby");
    ASSERT_TRUE(annRow);
    std::smatch named;
    // Kept in a variable because the match points into this string; regex_search does not accept a
    // temporary here.
    std::string shown = m_ann.driver().dump();
    // The button's name ends in an id the test does not know, so it is read from the dump:
    // "name=chat 5f2a" gives "chat 5f2a". The first match is enough with one game in the list.
    ASSERT_TRUE(std::regex_search(shown, named, std::regex("name=(chat [0-9a-zA-Z]+)"))) << "the game's row has no chat button";
    std::string chatButton = named[1].str();
    m_ann.tap(chatButton);
    ASSERT_EQ(m_ann.scene(), app::CHAT_WINDOW_SCENE);
    EXPECT_TRUE(m_ann.shows("Bobby"));
    auto box = m_ann.driver().find("Message");
    ASSERT_TRUE(box && box->object->textEntry());
    box->object->textEntry()->typeText("Well played");
    m_ann.tap("Send");
    // Checks the sender's own window before turning to Bobby, so a message that was never sent is
    // not mistaken for one that did not arrive.
    EXPECT_TRUE(m_ann.shows("Well played"));

    // Bobby does nothing himself: his list has to learn of the message by its own poll.
    m_bob.driver().advance(31000);
    m_bob.settle();
    if (!m_bob.shows("vs Ann"))
        m_bob.tap("See all of your games");
    ASSERT_TRUE(m_bob.shows("vs Ann"));
    EXPECT_TRUE(m_bob.driver().dump().find("unread_chat.png") != std::string::npos)
        << "Bobby's games list shows no unread message from Ann";
    m_bob.tap("More");
    // One message was sent and not yet opened, so the count is 1.
    EXPECT_TRUE(m_bob.shows("1")) << "the menu's Chat entry shows no unread count";
    m_bob.shoot("unread_chat");
    // An alert on either device would mean that something went wrong along the way without
    // stopping the game.
    EXPECT_FALSE(m_ann.driver().alert());
    EXPECT_FALSE(m_bob.driver().alert());
}

}
