// A player's app left on the games list and on the table for hours against the real server on loopback.

#include "app/scripts/lobby/ListOfGames.h"
#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/SettingsManager.h"
#include "app/scripts/table/GameScreen1.h"
#include "tests/app/LongOpen.h"
#include "tests/e2e/SignedInApp.h"
#include "tests/server/SocialTestSupport.h"

#include <gtest/gtest.h>

namespace {

using longopen::holdings;
using longopen::runFor;

// Matches on the end of the URL, so "/isItMyTurn.php" counts but a URL with a query string after
// it would not. The total covers what driver.requests() holds from earlier steps too, which is why
// the tests compare two counts.
size_t sentTo(platform::TestDriver& driver, const std::string& script)
{
    size_t count = 0;
    for (const auto& request : driver.requests())
        count += request.url.ends_with("/" + script) ? 1 : 0;
    return count;
}

// Member order matters: the logins are made on `server`, and `gameID` needs both logins, so each
// must be declared after what it uses.
struct Players {
    servertest::TestServer server;
    servertest::Login ann = server.createAccount("ann@example.com", "secret", "Ann");
    servertest::Login bob = server.createAccount("bob@example.com", "secret", "Bob");
    std::string gameID = servertest::SocialTable(server).play().startGame(ann, bob, servertest::rulesWith(false, false, 3));
};

TEST(LongOpenE2E, AThousandPollsOfTheGamesListHoldNothingMore)
{
    Players players;
    e2e::SignedInApp ann(players.server, players.ann);
    ann.open(app::LIST_OF_GAMES_SCENE, nullptr);
    ASSERT_TRUE(ann.shows("vs Bob"));
    platform::TestDriver& driver = ann.driver();
    // Five polls run before the baseline, so what the first ones set up is not taken for growth.
    runFor(driver, app::ListOfGames::POLL_MS, 5);
    longopen::Holdings before = holdings(driver);

    runFor(driver, app::ListOfGames::POLL_MS, 1000);
    EXPECT_EQ(holdings(driver), before);
    EXPECT_TRUE(ann.shows("vs Bob"));
    size_t polls = sentTo(driver, "getYourTurnGames.php");
    runFor(driver, 60 * 1000, 10);
    // Ten minutes with 20 more requests is one every 30 seconds, which shows that polling still
    // runs at its pace after the long wait.
    EXPECT_EQ(sentTo(driver, "getYourTurnGames.php"), polls + 20);
}

TEST(LongOpenE2E, AThousandRefreshesOfTheTableHoldNothingMore)
{
    Players players;
    e2e::SignedInApp bob(players.server, players.bob);
    platform::TestDriver& driver = bob.driver();
    // Saved into the documents of the driver's own runtime before the table opens, so that the
    // scene finds refreshing switched on.
    app::SettingsManager settings(driver.runtime().documents());
    settings.setGameScreenRefresh(true);
    settings.save();
    bob.open(app::GAME_SCREEN_SCENE, { { "gameID", players.gameID }, { "roundID", 1 } });
    ASSERT_TRUE(driver.isShowing("Round 1 of 3"));
    runFor(driver, app::GameScreen1::REFRESH_MS, 5);
    longopen::Holdings before = holdings(driver);
    // Nobody plays during the wait, so the dump must come out identical after a thousand
    // refreshes.
    std::string shown = driver.dump();

    runFor(driver, app::GameScreen1::REFRESH_MS, 1000);
    EXPECT_EQ(holdings(driver), before);
    EXPECT_EQ(driver.dump(), shown);
    size_t refreshes = sentTo(driver, "isItMyTurn.php");
    runFor(driver, 60 * 1000, 10);
    // Forty in ten minutes is one every 15 seconds; the tolerance of one allows for a refresh
    // falling on either edge of the span.
    EXPECT_NEAR(sentTo(driver, "isItMyTurn.php"), refreshes + 40, 1);
}

}
