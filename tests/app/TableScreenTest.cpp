/*
 * Plays the card table through the running app: each test builds a Table with a function that
 * plays the server, taps, drags or lets time pass, and then looks at what is shown and which
 * requests went out. The helpers hand, record and roundState build the nested reply from the
 * inside out. Time is advanced by hand, so refresh timers and slides fire exactly when a test
 * wants them to, and idle then lets the replies and redraws finish. Several tests hold a reply
 * back or fail it to check what the player may do meanwhile.
 */
#include "ShellHarness.h"
#include "tests/TestArtifacts.h"

#include "app/scripts/shell/SettingsManager.h"
#include "app/scripts/table/GameScreen1.h"
#include "app/scripts/table/TableBoard.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using shelltest::ShellHarness;

// ME is the logged-in player and OP the opponent. The ids are the keys of the hands, totals and
// aliases in each reply.
const std::string ME = "11111111111111111111111111111111";
const std::string OP = "22222222222222222222222222222222";
const std::string TURN_URL = std::string(shelltest::BASE_URL) + "/isItMyTurn.php";

// Cards are codes joined by "|", for example "KS|RR|AD". The result is JSON text and not an
// object, because a game stores each hand as a string.
std::string hand(const std::string& shortRow, const std::string& middle, const std::string& longRow,
    const std::string& dealt = "", json orders = json::object())
{
    json h = { { "m_shortHand", shortRow }, { "m_middleHand", middle }, { "m_longHand", longRow }, { "m_playableCards", dealt },
        { "m_cardOrders", orders } };
    return h.dump();
}

// A game of two in round 1, with five cards dealt to ME and backs for the opponent. ME leads 12 to
// 5, which the give-up test relies on. The fields in extra are merged last and replace defaults of
// the same name.
json record(json whosTurn, json extra = json::object())
{
    json game = { { "m_id", "g1" }, { "m_players", { ME, OP } }, { "m_round", 1 },
        { "m_currentTotalScore", json({ { ME, 12 }, { OP, 5 } }).dump() },
        { "m_playerHands", { { ME, hand("", "", "", "KS|RR|AD|10C|AC") }, { OP, hand("", "", "", "BB|BB|BB|BB|BB") } } } };
    // A null turn leaves the field out altogether, which is how a game not yet accepted looks.
    if (!whosTurn.is_null())
        game["m_whosTurn"] = whosTurn;
    game.update(extra);
    return game;
}

// The game, the scoring rules and the aliases are each dumped to text inside the outer object, so
// the app has to parse twice. rules changes the scoring data, while extra changes the outer reply,
// for instance chat or result.
std::string roundState(const json& game, json rules = json::object(), json extra = json::object())
{
    json base = { { "m_rounds", 3 }, { "m_pineapple", false }, { "m_jokers", true }, { "m_fantasyLand", false },
        { "m_fantasyLandLose", 2 } };
    base.update(rules);
    json reply = { { "gameData", game.dump() }, { "scoringData", base.dump() },
        { "aliases", json({ { ME, "Ann Lee" }, { OP, "Bob Smith  Jones" } }).dump() }, { "chat", "null" } };
    reply.update(extra);
    return reply.dump();
}

// A logged-in player's app on the table, every table request answered by `answer`.
struct Table {
    // Starts the app, skips the login by setting the player directly and enters the table. When
    // the constructor returns, the first fetch has been answered or has failed, and the table is
    // drawn.
    explicit Table(std::function<std::string(const platform::HttpRequest&)> answer, bool refresh = false,
        json params = { { "gameID", "g1" }, { "roundID", 1 } },
        std::function<bool(const platform::HttpRequest&)> fails = {})
        : harness(shelltest::Boot { .before = [refresh](app::AppContext& context) {
                                       // The preference is saved before the app starts, so that it
                                       // is in place when the table is first entered.
                                       if (refresh) {
                                           app::SettingsManager settings(context.runtime().documents());
                                           settings.setGameScreenRefresh(true);
                                           settings.save();
                                       }
                                   },
            .responder = [answer, fails](const platform::HttpRequest& request) -> std::optional<platform::HttpReply> {
                // The failure test comes first, so a test can break one script while the others go
                // on answering.
                if (fails && fails(request))
                    return shelltest::failure();
                // The start-up post has no script name, and the push registration has a fixed
                // reply, so answer is not called for either.
                if (request.url.find(".php") == std::string::npos)
                    return shelltest::reply("{}");
                if (request.url.ends_with("registerDevice.php"))
                    return shelltest::reply("{\"result\":true}");
                return shelltest::reply(answer(request));
            } })
    {
        harness.driver().idle();
        // Set before the scene is entered, because the table's requests carry the player's id.
        harness.state().m_playerID = ME;
        for (const char* name : { app::LIST_OF_GAMES_SCENE, app::GameScreen1::CHAT_SCENE }) {
            // Empty scenes stand in just where the app has registered none, so a real one is not
            // replaced.
            if (!harness.runtime().scenes().hasScene(name))
                harness.runtime().scenes().registerScene(name, [] { return std::make_shared<platform::Scene>(); });
        }
        harness.runtime().gotoScene(app::GAME_SCREEN_SCENE, platform::SceneOptions { .params = params });
        harness.driver().idle();
    }
    platform::TestDriver& driver() { return harness.driver(); }
    // find also returns hidden objects, so buttons that exist but are switched off need the
    // visibility check as well.
    bool shown(const std::string& name)
    {
        auto found = driver().find(name);
        return found && found->isVisible;
    }
    // Reads the hand from top to bottom by sorting on the upper edge. Each of the five cards of
    // record() must be on the table, since the result of find is dereferenced.
    std::vector<std::string> columnOrder()
    {
        std::vector<std::pair<double, std::string>> cards;
        for (const char* code : { "KS", "RR", "AD", "10C", "AC" })
            cards.emplace_back(driver().find(code)->bounds.top, code);
        std::sort(cards.begin(), cards.end());
        std::vector<std::string> order;
        for (const auto& card : cards)
            order.push_back(card.second);
        return order;
    }
    ShellHarness harness;
};

TEST(TableScreen, AGameNotYetAcceptedShowsOnlyTheWaitingText)
{
    Table table([](const platform::HttpRequest&) { return roundState(record(json())); });
    EXPECT_TRUE(table.driver().isShowing(app::GameScreen1::WAITING_TEXT));
    EXPECT_TRUE(table.driver().isShowing("Round 1 of 3"));
    EXPECT_FALSE(table.driver().find("EC"));
    EXPECT_FALSE(table.driver().find("Done"));
    EXPECT_TRUE(table.driver().find(app::JOKER_ICON));
    // The menu already works at this stage, so the invitation can still be given up.
    ASSERT_TRUE(table.driver().tap("options"));
    EXPECT_TRUE(table.shown("Give Up"));
    EXPECT_FALSE(table.driver().find("Chat")) << "no chat before the game is accepted";
}

TEST(TableScreen, TheOpponentsTurnNamesThemAndRefreshesOnlyWithThePreference)
{
    for (bool refresh : { false, true }) {
        Table table([](const platform::HttpRequest&) { return roundState(record(OP), json::object(), { { "chat", json { { OP, "2" } } } }); },
            refresh);
        EXPECT_TRUE(table.driver().isShowing("It is Bob"));
        // The leading and double blanks are part of the expected text: the alias has more than two
        // words, so the rest is kept as it stands.
        EXPECT_TRUE(table.driver().isShowing(" Smith  Jones's turn."));
        EXPECT_TRUE(table.shown("Next"));
        EXPECT_FALSE(table.shown("Done"));
        EXPECT_TRUE(table.driver().isShowing("2")) << "the unread badge";
        size_t fetches = table.harness.requestsTo(TURN_URL);
        // The extra 100 ms carry the clock safely past the first refresh but not as far as a
        // second, so one more fetch is expected with the preference and none without it.
        table.driver().advance(app::GameScreen1::REFRESH_MS + 100);
        table.driver().idle();
        EXPECT_EQ(table.harness.requestsTo(TURN_URL), fetches + (refresh ? 1 : 0)) << refresh;
    }
}

TEST(TableScreen, SortingTogglesSuitThenValueOrder)
{
    Table table([](const platform::HttpRequest&) { return roundState(record(ME)); });
    // Before any sorting, the cards stand in the order in which they were dealt.
    EXPECT_EQ(table.columnOrder(), (std::vector<std::string> { "KS", "RR", "AD", "10C", "AC" }));
    ASSERT_TRUE(table.driver().tap("options"));
    ASSERT_TRUE(table.driver().tap("Sort Hand"));
    // By suit: clubs, diamonds, spades, then the joker, with the ace counting low, so AC comes
    // before 10C.
    EXPECT_EQ(table.columnOrder(), (std::vector<std::string> { "AC", "10C", "AD", "KS", "RR" }));
    EXPECT_FALSE(table.shown("Sort Hand"));
    // A shake does the same as the menu entry, so this second sort switches to value order: the
    // joker first, then the aces, 10 and king.
    table.harness.runtime().queueShake();
    table.driver().idle();
    EXPECT_EQ(table.columnOrder(), (std::vector<std::string> { "RR", "AC", "AD", "10C", "KS" }));
}

TEST(TableScreen, DoneShowsOnceEveryCardIsPlacedAndOnlyResultOneIsAccepted)
{
    // The number 1 and the text "1" count as accepted. Booleans, the text "true", zero and a
    // missing result do not, even though the reply around them is complete.
    const struct {
        json result;
        bool accepted;
    } cases[] = { { 1, true }, { "1", true }, { true, false }, { "true", false }, { 0, false }, { json(), false } };
    for (const auto& row : cases) {
        // From the moment the turn arrives, the server reports the opponent's turn, so a later
        // fetch and the accepted reply show the same table.
        bool sent = false;
        Table table([&](const platform::HttpRequest& request) {
            if (request.url.ends_with("updateRound.php")) {
                sent = true;
                json extra = json::object();
                if (!row.result.is_null())
                    extra["result"] = row.result;
                return roundState(record(OP), json::object(), extra);
            }
            return roundState(record(sent ? OP : ME));
        });
        auto screen = std::dynamic_pointer_cast<app::GameScreen1>(table.harness.runtime().scenes().getScene(app::GAME_SCREEN_SCENE));
        const auto& places = screen->dealtCards()->placement().rowPlaces();
        std::vector<std::string> codes { "KS", "RR", "AD", "10C", "AC" };
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_FALSE(table.shown("Done"));
            // Fills the places from the last one backwards, aiming at the centre, because a
            // covered centre outranks places that are merely touched.
            const auto& place = places[places.size() - 1 - i];
            ASSERT_TRUE(table.driver().drag(codes[i], place.x + place.width / 2, place.y + place.height / 2));
        }
        ASSERT_TRUE(table.shown("Done"));
        size_t fetches = table.harness.requestsTo(TURN_URL);
        ASSERT_TRUE(table.driver().tap("Done"));
        table.driver().idle();
        // A refused result causes another fetch after the update, so the update is then the
        // request before the last.
        const auto& update = table.driver().requests().back().url.ends_with("updateRound.php")
            ? table.driver().requests().back()
            : table.driver().requests()[table.driver().requests().size() - 2];
        EXPECT_NE(update.body.find("gameData="), std::string::npos);
        // An accepted reply is drawn as it is, without a fetch. Otherwise the round is asked for
        // once more.
        EXPECT_EQ(table.harness.requestsTo(TURN_URL), fetches + (row.accepted ? 0 : 1)) << row.result.dump();
        EXPECT_TRUE(table.driver().isShowing("It is Bob")) << row.result.dump();
    }
}

TEST(TableScreen, ATurnWhoseEveryAttemptFailedShowsTheRoundAsTheServerHoldsIt)
{
    bool networkDown = true;
    Table table([](const platform::HttpRequest&) { return roundState(record(ME)); }, false,
        { { "gameID", "g1" }, { "roundID", 1 } },
        [&networkDown](const platform::HttpRequest& request) { return networkDown && request.url.ends_with("updateRound.php"); });
    // The screen object is kept, but its dealt cards are looked up again for each placing, because
    // the redraw after the failure deals them anew.
    auto screen = std::dynamic_pointer_cast<app::GameScreen1>(table.harness.runtime().scenes().getScene(app::GAME_SCREEN_SCENE));
    auto placeAll = [&] {
        const auto& places = screen->dealtCards()->placement().rowPlaces();
        std::vector<std::string> codes { "KS", "RR", "AD", "10C", "AC" };
        for (size_t i = 0; i < codes.size(); ++i) {
            const auto& place = places[places.size() - 1 - i];
            ASSERT_TRUE(table.driver().drag(codes[i], place.x + place.width / 2, place.y + place.height / 2));
        }
    };
    placeAll();
    size_t fetches = table.harness.requestsTo(TURN_URL);
    ASSERT_TRUE(table.driver().tap("Done"));
    table.driver().idle();
    // One tap on Done makes six attempts before the alert appears.
    EXPECT_EQ(table.harness.requestsTo(std::string(shelltest::BASE_URL) + "/updateRound.php"), 6u);
    ASSERT_TRUE(table.driver().pressAlert("OK"));
    table.driver().idle();
    EXPECT_EQ(table.harness.requestsTo(TURN_URL), fetches + 1) << "the round is fetched again";
    // The server never took the turn, so the cards are dealt again and can be placed and sent anew.
    placeAll();
    networkDown = false;
    ASSERT_TRUE(table.shown("Done"));
    ASSERT_TRUE(table.driver().tap("Done"));
    table.driver().idle();
    // The second turn succeeds at its first attempt: 6 + 1 = 7.
    EXPECT_EQ(table.harness.requestsTo(std::string(shelltest::BASE_URL) + "/updateRound.php"), 7u);
}

TEST(TableScreen, ScoreChipsFollowTheServersRoundScore)
{
    // The two missets differ in type on purpose. The text "true" counts, so ME gets MISSET and the
    // total -6, while the opponent's JSON true does not count, and their chips are drawn.
    json detail = { { ME, { { "misset", "true" }, { "roundFinal", -6 }, { "scoop", -3 } } },
        { OP, { { "misset", true }, { "scoop", 3 }, { "shortHandStandard", -3 }, { "middleHand", 0 }, { "punishmentBonus", "true" },
                  { "roundFinal", 6 }, { "fantasy", true } } } };
    // A finished round is marked both in the turn field and in the game state. The button is then
    // Deal, not Next.
    json game = record("roundDone", { { "m_gameState", "roundDone" } });
    game["m_playerHands"] = { { ME, hand("2C|3C|4C", "5C|6C|7C|8C|9C", "JD|QD|KD|AD|10D") },
        { OP, hand("2H|3H|4H", "5H|6H|7H|8H|9H", "JS|QS|KS|AS|10S") } };
    Table table([&](const platform::HttpRequest&) { return roundState(game, json::object(), { { "scoreDetail", detail.dump() } }); });
    EXPECT_TRUE(table.driver().isShowing("MISSET"));
    EXPECT_TRUE(table.driver().isShowing("-6"));
    EXPECT_TRUE(table.driver().isShowing("3")) << "a JSON true misset draws the chips";
    EXPECT_TRUE(table.driver().isShowing("-3"));
    EXPECT_TRUE(table.driver().isShowing("2x"));
    EXPECT_TRUE(table.driver().isShowing("6"));
    EXPECT_TRUE(table.shown("Deal"));
    EXPECT_FALSE(table.shown("Next"));
    // The picture is for looking at; no expectation depends on it.
    table.driver().screenshot(testsupport::artifactPath("table_chips.png"));
}

TEST(TableScreen, TheGiveUpQuestionWarnsAWinningPlayer)
{
    // The decline has a reply of its own; everything else gets the opponent's turn, in which ME
    // still leads 12 to 5.
    Table table([](const platform::HttpRequest& request) {
        if (request.url.ends_with("declineGame.php"))
            return std::string("{\"result\":true}");
        return roundState(record(OP));
    });
    ASSERT_TRUE(table.driver().tap("options"));
    EXPECT_TRUE(table.shown("Chat"));
    ASSERT_TRUE(table.driver().tap("Give Up"));
    ASSERT_TRUE(table.driver().alert());
    EXPECT_EQ(table.driver().alert()->message, app::GameScreen1::FORFEIT_QUESTION);
    ASSERT_TRUE(table.driver().pressAlert("No"));
    table.driver().idle();
    // Answering No sends nothing and also closes the menu, so the options have to be opened again
    // before the second try.
    EXPECT_FALSE(table.shown("Give Up"));
    EXPECT_EQ(table.harness.requestsTo(std::string(shelltest::BASE_URL) + "/declineGame.php"), 0u);
    ASSERT_TRUE(table.driver().tap("options"));
    ASSERT_TRUE(table.driver().tap("Give Up"));
    ASSERT_TRUE(table.driver().pressAlert("Yes"));
    table.driver().idle();
    EXPECT_EQ(table.harness.requestsTo(std::string(shelltest::BASE_URL) + "/declineGame.php"), 1u);
    // After Yes the request is sent once, and the player ends up on the games list.
    EXPECT_EQ(table.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

// The value of one field of a form body, as sent.
std::string formField(const std::string& body, const std::string& name)
{
    // Walks the body from one "&" to the next. In "a=1&gameID=g2" the first pair does not match,
    // start moves to 4, and "g2" is returned. Including "=" in the comparison keeps gameID from
    // matching a longer name such as gameIDList. The value is not url-decoded, and a missing field
    // gives an empty string.
    for (size_t start = 0; start <= body.size();) {
        size_t end = body.find('&', start);
        std::string pair = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (pair.starts_with(name + "="))
            return pair.substr(name.size() + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return "";
}

// Remembers the parameters it was entered with.
struct RecordingScene final : platform::Scene {
    // Holds a reference, so the caller's JSON must outlive the scene.
    explicit RecordingScene(json& seen)
        : m_seen(seen)
    {
    }
    void enter(platform::SceneEvent& event) override { m_seen = event.params; }
    json& m_seen;
};

TEST(TableScreen, NextWalksTheQueueThenReloadsUntilNothingIsListed)
{
    // The first reload lists g1 again. After that reply the list is emptied, so the second reload
    // finds nothing.
    json list = json::array({ { { "game_id", "g1" }, { "current_round", 1 } } });
    std::vector<std::string> opened;
    // g1 is both the game being opened and an unshown entry, and g3 is already marked as shown, so
    // g2 is the one game Next can take from this queue.
    json params = { { "gameID", "g1" }, { "roundID", 1 },
        { "gameIDList", { { { "gameID", "g1" }, { "roundID", 1 }, { "shown", false } },
                            { { "gameID", "g2" }, { "roundID", "2" }, { "shown", false } },
                            { { "gameID", "g3" }, { "roundID", 1 }, { "shown", true } } } } };
    Table table(
        [&](const platform::HttpRequest& request) {
            if (request.url.ends_with("getListOfGames.php")) {
                std::string reply = list.dump();
                list = json::array();
                return reply;
            }
            if (!request.url.ends_with("isItMyTurn.php"))
                return std::string("{}");
            std::string gameID = formField(request.body, "gameID");
            opened.push_back(gameID);
            // Sends back the game and round that were asked for, so the title on the table proves
            // which request was drawn.
            return roundState(record(OP, { { "m_id", gameID }, { "m_round", std::stoi(formField(request.body, "roundID")) } }));
        },
        false, params);
    // The new table appears after a slide, so the clock is moved a little beyond its length before
    // the replies are handled.
    auto next = [&] {
        EXPECT_TRUE(table.shown("Next"));
        EXPECT_TRUE(table.driver().tap("Next"));
        table.driver().advance(app::GameScreen1::SLIDE_MS + 50);
        table.driver().idle();
    };
    next();
    EXPECT_EQ(opened.back(), "g2") << "g1 was marked shown on entry; g3 came already shown";
    EXPECT_TRUE(table.driver().isShowing("Round 2 of 3"));
    // The queue is now used up, so this tap asks the server for the list and opens the game it
    // names.
    next();
    const std::string listUrl = std::string(shelltest::BASE_URL) + "/getListOfGames.php";
    ASSERT_EQ(table.harness.requestsTo(listUrl), 1u);
    const auto& reload = *std::find_if(table.driver().requests().begin(), table.driver().requests().end(),
        [&](const platform::HttpRequest& request) { return request.url == listUrl; });
    // This request starts with the player and the key and carries no version, unlike the push
    // registration.
    EXPECT_TRUE(reload.body.starts_with("playerID=" + ME + "&key="));
    EXPECT_EQ(reload.body.find("version="), std::string::npos);
    EXPECT_EQ(opened.back(), "g1") << "a game the server lists again is shown again";
    next();
    EXPECT_EQ(table.harness.requestsTo(listUrl), 2u) << "the queue is reloaded again once used up";
    EXPECT_EQ(table.driver().scene(), app::LIST_OF_GAMES_SCENE);
    // In order: g1 on entry, g2 from the queue and g1 from the reload. The last tap opens no
    // table.
    EXPECT_EQ(opened.size(), 3u);
}

TEST(TableScreen, AFinishedGameTellsTheServerItWasLeftAndNamesTheWinner)
{
    // A tie has fixed wording over two lines, while a winner's alias is shown whole, double blank
    // included, and is not split as in the turn lines.
    const struct {
        json winner;
        std::string first, second;
    } cases[] = { { "TIE", "The game", "ended in a tie." }, { OP, "Bob Smith  Jones", "is the winner!" } };
    for (const auto& row : cases) {
        json game = record("gameDone", { { "m_gameState", "gameDone" }, { "m_winner", row.winner } });
        Table table([&](const platform::HttpRequest& request) {
            if (request.url.ends_with("getListOfGames.php"))
                return std::string("[]");
            // Ten rounds, while the game record stands at round 1, so the number sent later shows
            // which of the two it is based on.
            return roundState(game, { { "m_rounds", 10 } });
        });
        // The winner's alias also stands on their board's label, in white.
        auto yellow = [&](const std::string& text) -> std::optional<platform::FoundObject> {
            for (const auto& found : table.driver().findAll(text)) {
                if (found.colour == platform::Colour { 255, 255, 0, 255 })
                    return found;
            }
            return std::nullopt;
        };
        auto first = yellow(row.first);
        auto second = yellow(row.second);
        ASSERT_TRUE(first && second) << row.first;
        // Coordinates grow downwards, so a smaller top means the first line stands above the
        // second.
        EXPECT_LT(first->bounds.top, second->bounds.top);
        ASSERT_TRUE(table.driver().tap("options"));
        EXPECT_FALSE(table.driver().find("Give Up")) << "a finished game cannot be given up";
        // The second tap closes the menu again before Next is used.
        ASSERT_TRUE(table.driver().tap("options"));
        ASSERT_TRUE(table.driver().tap("Next"));
        table.driver().idle();
        const std::string url = std::string(shelltest::BASE_URL) + "/incrementRound.php";
        ASSERT_EQ(table.harness.requestsTo(url), 1u);
        for (const auto& request : table.driver().requests()) {
            if (request.url == url) {
                // Leaving a finished game reports the round after the last one: 10 + 1 = 11,
                // although the record says round 1.
                EXPECT_EQ(formField(request.body, "roundID"), "11");
            }
        }
        EXPECT_EQ(table.driver().scene(), app::LIST_OF_GAMES_SCENE);
    }
}

// Asked before the server has recorded that the player left the finished game, the list could name that
// game again, and Next would show it again.
TEST(TableScreen, NextOnAFinishedGameReloadsTheQueueOnlyOnceTheServerHasRecordedTheMoveOn)
{
    for (bool recorded : { true, false }) {
        json game = record("gameDone", { { "m_gameState", "gameDone" }, { "m_winner", "TIE" } });
        Table table([&](const platform::HttpRequest& request) {
            if (request.url.ends_with("getListOfGames.php"))
                return std::string("[]");
            return roundState(game);
        });
        const std::string incrementUrl = std::string(shelltest::BASE_URL) + "/incrementRound.php";
        const std::string listUrl = std::string(shelltest::BASE_URL) + "/getListOfGames.php";
        platform::ScriptedHttpClient& http = table.harness.http();
        // Replaced after the table has been drawn. Returning nothing leaves the request open,
        // neither answered nor failed, so the test decides when the move on ends.
        http.setResponder([&](const platform::HttpRequest& request) -> std::optional<platform::HttpReply> {
            if (request.url == incrementUrl)
                return std::nullopt;
            return shelltest::reply(request.url == listUrl ? "[]" : roundState(game));
        });
        ASSERT_TRUE(table.driver().tap("Next"));
        table.driver().idle();
        EXPECT_EQ(table.harness.requestsTo(listUrl), 0u) << "the reload waits for the move on";
        EXPECT_EQ(table.driver().scene(), app::GAME_SCREEN_SCENE);
        // Every attempt answered, or every attempt failing: either way the reload follows and the table is left.
        for (int attempt = 0; attempt < app::REQUEST_ATTEMPTS && http.unanswered() > 0; ++attempt) {
            const size_t last = http.requests().size() - 1;
            ASSERT_EQ(http.requests()[last].url, incrementUrl);
            ASSERT_TRUE(recorded ? http.answer(last, "{}") : http.fail(last));
            table.driver().idle();
        }
        // The reload has already been sent while the failure alert is still open; it does not wait
        // for OK.
        EXPECT_EQ(table.harness.requestsTo(listUrl), 1u) << recorded;
        if (!recorded) {
            ASSERT_TRUE(table.driver().alert());
            EXPECT_EQ(table.driver().alert()->message, app::CONNECTION_ALERT_TEXT);
            ASSERT_TRUE(table.driver().pressAlert("OK"));
        }
        table.driver().idle();
        EXPECT_EQ(table.driver().scene(), app::LIST_OF_GAMES_SCENE) << recorded;
    }
}

// A turn, a deal or the move on from a finished game that the server has not yet answered: the games list,
// asked now, would still show the game awaiting the player.
TEST(TableScreen, BackWhileAChangeIsUnderWayOpensTheGamesListOnceTheServerHasAnsweredIt)
{
    // Each row names the button, the script it calls and whether the server answers in the end or
    // every attempt fails.
    const struct {
        const char* button;
        const char* script;
        bool recorded;
    } cases[] = { { "Done", "updateRound.php", true }, { "Done", "updateRound.php", false },
        { "Deal", "dealNewRound.php", true }, { "Next", "incrementRound.php", true },
        { "Next", "incrementRound.php", false } };
    for (const auto& row : cases) {
        const std::string button = row.button;
        // Each button needs its own kind of game: Done a turn of ME, Deal a finished round and
        // Next a finished game.
        json game = button == "Done" ? record(ME)
            : button == "Deal"       ? record("roundDone", { { "m_gameState", "roundDone" } })
                                     : record("gameDone", { { "m_gameState", "gameDone" }, { "m_winner", "TIE" } });
        // Next moves on to the next queued game, whose table shows while the move on is under way.
        json params = { { "gameID", "g1" }, { "roundID", 1 },
            { "gameIDList", { { { "gameID", "g2" }, { "roundID", 1 }, { "shown", false } } } } };
        Table table([&](const platform::HttpRequest&) { return roundState(game); }, false, params);
        const std::string changeUrl = std::string(shelltest::BASE_URL) + "/" + row.script;
        platform::ScriptedHttpClient& http = table.harness.http();
        http.setResponder([&](const platform::HttpRequest& request) -> std::optional<platform::HttpReply> {
            if (request.url == changeUrl)
                return std::nullopt;
            // After Next the table fetches g2 while the report on the finished game is still open,
            // so that fetch must be answered with g2.
            return shelltest::reply(roundState(button == "Next" ? record(OP, { { "m_id", "g2" } }) : game));
        });
        if (button == "Done") {
            auto screen = std::dynamic_pointer_cast<app::GameScreen1>(table.harness.runtime().scenes().getScene(app::GAME_SCREEN_SCENE));
            const auto& places = screen->dealtCards()->placement().rowPlaces();
            std::vector<std::string> codes { "KS", "RR", "AD", "10C", "AC" };
            // Done appears once the whole hand has been placed, so the five cards are put down
            // first.
            for (size_t i = 0; i < codes.size(); ++i) {
                const auto& place = places[places.size() - 1 - i];
                ASSERT_TRUE(table.driver().drag(codes[i], place.x + place.width / 2, place.y + place.height / 2));
            }
        }
        ASSERT_TRUE(table.driver().tap(button)) << button;
        table.driver().advance(app::GameScreen1::SLIDE_MS + 50);
        table.driver().idle();
        ASSERT_TRUE(table.driver().tap("Back"));
        table.driver().idle();
        // Back is accepted but held: the scene stays, and the games list is not requested until
        // the change has ended.
        EXPECT_EQ(table.driver().scene(), app::GAME_SCREEN_SCENE) << button << ": the list waits for the reply";
        EXPECT_EQ(table.harness.requestsTo(std::string(shelltest::BASE_URL) + "/getYourTurnGames.php"), 0u) << button;
        // Every attempt answered, or every attempt failing: either way the games list follows.
        for (int attempt = 0; attempt < app::REQUEST_ATTEMPTS && http.unanswered() > 0; ++attempt) {
            size_t last = http.requests().size() - 1;
            // The newest request need not be the change, for Next also fetches the following game.
            // The search goes back to the latest attempt at the change.
            while (http.requests()[last].url != changeUrl)
                --last;
            ASSERT_TRUE(row.recorded ? http.answer(last, roundState(record(OP))) : http.fail(last));
            table.driver().idle();
        }
        // After failed attempts the alert is open and has to be closed before the scene is
        // checked.
        if (!row.recorded) {
            ASSERT_TRUE(table.driver().pressAlert("OK"));
        }
        table.driver().idle();
        EXPECT_EQ(table.driver().scene(), app::LIST_OF_GAMES_SCENE) << button << " " << row.recorded;
    }
}

// A redraw by the refresh timer while the question is open must not swallow the answer.
TEST(TableScreen, GivingUpWorksAlsoWhenTheTableRefreshedWhileTheQuestionWasOpen)
{
    Table table([](const platform::HttpRequest& request) {
        if (request.url.ends_with("declineGame.php"))
            return std::string("{\"result\":true}");
        return roundState(record(OP));
    },
        true);
    ASSERT_TRUE(table.driver().tap("options"));
    ASSERT_TRUE(table.driver().tap("Give Up"));
    ASSERT_TRUE(table.driver().alert());
    // Counted while the question is open, so the difference below belongs to the refresh alone.
    size_t fetches = table.harness.requestsTo(TURN_URL);
    table.driver().advance(app::GameScreen1::REFRESH_MS + 100);
    table.driver().idle();
    ASSERT_EQ(table.harness.requestsTo(TURN_URL), fetches + 1) << "the table was drawn anew";
    // The alert outlived the drawing it was opened from, and its answer must still reach the
    // table.
    ASSERT_TRUE(table.driver().pressAlert("Yes"));
    table.driver().idle();
    EXPECT_EQ(table.harness.requestsTo(std::string(shelltest::BASE_URL) + "/declineGame.php"), 1u);
    EXPECT_EQ(table.driver().scene(), app::LIST_OF_GAMES_SCENE);
}

TEST(TableScreen, TheMenuOpensTheRulesAndTheChatWithTheRoundShown)
{
    // Shared by both rounds of the loop and declared outside it, since the recording scenes write
    // into it by reference. Entering a scene overwrites the previous values.
    json seen;
    for (const char* entry : { "Scoring", "Chat" }) {
        Table table([](const platform::HttpRequest&) { return roundState(record(OP)); });
        // Registered after Table has put in its empty chat scene, so these recorders are the ones
        // entered.
        for (const char* name : { app::GameScreen1::RULES_SCENE, app::GameScreen1::CHAT_SCENE })
            table.harness.runtime().scenes().registerScene(name, [&seen] { return std::make_shared<RecordingScene>(seen); });
        ASSERT_TRUE(table.driver().tap("options"));
        ASSERT_TRUE(table.driver().tap(entry));
        table.driver().advance(app::GameScreen1::SLIDE_MS + 50);
        table.driver().idle();
        EXPECT_EQ(seen.value("back", ""), app::GAME_SCREEN_SCENE) << entry;
        EXPECT_EQ(seen.value("gameID", ""), "g1");
        // Compared as JSON, so the round has to arrive as the number 1; the text "1" would not be
        // equal.
        EXPECT_EQ(seen.value("roundID", json()), 1);
        const auto& calls = table.harness.analytics().calls();
        std::string event = std::string("track ") + (std::string(entry) == "Scoring" ? "Game Screen View Scoring" : "Chat From GameScreen");
        EXPECT_NE(std::find(calls.begin(), calls.end(), event), calls.end()) << event;
        if (std::string(entry) == "Scoring") {
            EXPECT_EQ(seen.value("name", ""), "Scoring");
            EXPECT_TRUE(seen["scoring"].is_string());
            // The rules travel as text and are parsed here; 3 is the number of rounds that
            // roundState sets. Without an editable entry the rules are opened for reading.
            EXPECT_EQ(json::parse(seen["scoring"].get<std::string>()).value("m_rounds", 0), 3);
            EXPECT_FALSE(seen.contains("editable"));
        } else {
            // The chat is given the other player's id and alias, not those of ME.
            EXPECT_EQ(seen.value("chatPlayerID", ""), OP);
            EXPECT_EQ(seen.value("alias", ""), "Bob Smith  Jones");
        }
    }
}

TEST(TableScreen, ARefreshRemovesTheMenuShownBefore)
{
    Table table([](const platform::HttpRequest&) { return roundState(record(OP)); }, true);
    ASSERT_TRUE(table.driver().tap("options"));
    EXPECT_TRUE(table.shown("Scoring"));
    table.driver().advance(app::GameScreen1::REFRESH_MS + 100);
    table.driver().idle();
    // find must come back empty, not merely hidden: the redraw removes the open menu together with
    // the old table.
    EXPECT_FALSE(table.driver().find("Scoring"));
    EXPECT_TRUE(table.driver().isShowing("It is Bob"));
}

TEST(TableScreen, TenRefreshesLeaveNothingOfTheEarlierDrawingsBehind)
{
    Table table([](const platform::HttpRequest&) { return roundState(record(OP), json::object(), { { "chat", json { { OP, "2" } } } }); },
        true);
    const platform::Group& stage = *table.harness.runtime().stage();
    // Counted once the first drawing is complete and used as the measure for the ten that follow.
    size_t drawn = shelltest::countObjects(stage);
    for (int refresh = 0; refresh < 10; ++refresh) {
        table.driver().advance(app::GameScreen1::REFRESH_MS);
        table.driver().idle();
    }
    // One fetch on entry and one for each of the ten refreshes.
    EXPECT_GE(table.harness.requestsTo(TURN_URL), 11u);
    EXPECT_EQ(shelltest::countObjects(stage), drawn);
    EXPECT_EQ(table.driver().findAll("2").size(), 1u) << "one unread badge";
    // Each drawing has to stop the timer of the one before. Otherwise the timers, and with them
    // the fetches, would pile up.
    EXPECT_EQ(table.harness.runtime().timers().count(), 1u) << "only the refresh of the drawing shown";
}


TEST(TableScreen, ACardGoesToTheCoveredPlaceOrElseTheEarliestAndTouchingEdgesIsNoDrop)
{
    Table table([](const platform::HttpRequest&) { return roundState(record(ME)); });
    auto screen = std::dynamic_pointer_cast<app::GameScreen1>(table.harness.runtime().scenes().getScene(app::GAME_SCREEN_SCENE));
    const auto& placement = screen->dealtCards()->placement();
    // Copied, so the positions used below stay the same while cards are moved.
    const auto places = placement.rowPlaces();
    auto centreX = [&](size_t i) { return places[i].x + places[i].width / 2; };
    auto centreY = [&](size_t i) { return places[i].y + places[i].height / 2; };

    // Between the first two top-row places, covering neither centre: the left one.
    ASSERT_TRUE(table.driver().drag("KS", (centreX(0) + centreX(1)) / 2, centreY(0)));
    EXPECT_EQ(places[0].x, table.driver().find("KS")->bounds.left);
    EXPECT_EQ(placement.placements().front(), (std::pair<std::string, int> { "KS", 0 }));
    // Edge to edge with the first bottom-row place: no overlap, so no drop.
    size_t bottom = places.size() - 5;
    // The card's centre goes half a width to the left of the place, so its right edge meets the
    // place's left edge. Touching edges score nothing, and the one placement from before remains.
    ASSERT_TRUE(table.driver().drag("AD", places[bottom].x - places[bottom].width / 2, centreY(bottom)));
    EXPECT_EQ(placement.placements().size(), 1u);
    for (size_t i = 0; i < 4; ++i) {
        const char* code = std::vector<const char*> { "RR", "AD", "10C", "AC" }[i];
        // Four cards in the bottom row and KS in the top row make all five placed, so Done
        // appears.
        ASSERT_TRUE(table.driver().drag(code, centreX(bottom + i), centreY(bottom + i)));
    }
    EXPECT_TRUE(table.shown("Done"));
    // A touch on a placed card without a move frees its place.
    auto card = table.driver().find("KS");
    // Pressing a card lifts it, and without a move no new drop follows. The turn is open again
    // although the card has not moved on screen, so Done must vanish.
    ASSERT_TRUE(table.driver().tapAt(card->bounds.centerX(), card->bounds.centerY()));
    EXPECT_FALSE(table.shown("Done"));
    EXPECT_EQ(places[0].x, table.driver().find("KS")->bounds.left) << "it stays where it was";
    ASSERT_TRUE(table.driver().drag("KS", centreX(1), centreY(1)));
    EXPECT_TRUE(table.shown("Done"));
}


TEST(TableScreen, TheJokersStandInShowsTheJokersTurnAndTheOpponentsCardsFillTwoColumns)
{
    // The hand holds KS, while the joker's fields say that it stands for KS. In the orders KS has
    // 6 and the joker RR has 9.
    json mine = json::parse(hand("KS|2C|3C", "", "", "", { { "2C", 1 }, { "3C", 2 }, { "KS", 6 }, { "RR", 9 } }));
    mine.update({ { "m_jokerValue", "KS" }, { "m_jokerWhichHand", 0 }, { "m_jokerPlacement", 9 } });
    json game = record(OP);
    game["m_playerHands"] = { { ME, mine.dump() }, { OP, hand("", "", "", "BB|BB|BB|BB|BB|BB|BB|BB|BB") } };
    Table table([&](const platform::HttpRequest&) { return roundState(game); });
    auto card = table.driver().find("KS");
    ASSERT_TRUE(card);
    // Looks for a text whose centre lies inside the card, since the same digit may also stand
    // elsewhere on the table.
    auto on = [&](const std::string& text) {
        for (const auto& found : table.driver().findAll(text)) {
            if (found.bounds.centerX() > card->bounds.left && found.bounds.centerX() < card->bounds.right
                && found.bounds.centerY() > card->bounds.top && found.bounds.centerY() < card->bounds.bottom)
                return true;
        }
        return false;
    };
    // Order 9 is shown as turn 9 - 4 = 5. The card's own order 6 would give 6 - 4 = 2, which must
    // not appear on it.
    EXPECT_TRUE(on("5")) << "the joker's turn number";
    EXPECT_FALSE(on("2")) << "not the card's own";
    EXPECT_TRUE(on("J"));

    auto backs = table.driver().findAll("BB");
    ASSERT_EQ(backs.size(), 9u);
    std::map<long, int> columns;
    for (const auto& back : backs)
        ++columns[std::lround(back.bounds.right)];
    ASSERT_EQ(columns.size(), 2u);
    // The map is sorted by position, so begin is the left column with one card and rbegin the
    // right one with eight.
    EXPECT_EQ(columns.begin()->second, 1) << "the ninth card starts a second column to the left";
    EXPECT_EQ(columns.rbegin()->second, 8);
}


TEST(TableScreen, AnUnusableReplyIsShownOnceWithAWayBack)
{
    json scored = record("roundDone", { { "m_gameState", "roundDone" } });
    scored.erase("m_currentTotalScore");
    // From worst to mildest: no JSON at all, an array, an empty game, a game without rules or
    // aliases, and a finished round whose totals are missing and whose details and aliases are
    // unusable.
    const std::string replies[] = { "<html>", "[]", json({ { "gameData", "{}" } }).dump(),
        json({ { "gameData", record(OP).dump() } }).dump(),
        roundState(scored, json::object(), { { "scoreDetail", "not json" }, { "aliases", "[1]" } }) };
    for (const std::string& text : replies) {
        Table table([&](const platform::HttpRequest&) { return text; });
        table.driver().advance(5 * app::GameScreen1::REFRESH_MS);
        table.driver().idle();
        // Five refresh periods pass without a second fetch, so a bad reply is not asked for over
        // and over, and Back still leads out.
        EXPECT_EQ(table.harness.requestsTo(TURN_URL), 1u) << text;
        ASSERT_TRUE(table.driver().tap("Back")) << text;
        table.driver().idle();
        EXPECT_EQ(table.driver().scene(), app::LIST_OF_GAMES_SCENE) << text;
    }
}


TEST(TableScreen, ARefreshWithinASlideLeavesTheViewInPlace)
{
    Table table(
        [](const platform::HttpRequest& request) {
            if (!request.url.ends_with("isItMyTurn.php"))
                return std::string("{}");
            // The reply follows the round asked for: round 2 is the opponent's turn, which
            // refreshes, and other rounds are finished.
            int round = std::stoi(formField(request.body, "roundID"));
            return roundState(record(round == 2 ? json(OP) : json("roundDone"), { { "m_round", round } }));
        },
        true, { { "gameID", "g1" }, { "roundID", 2 } });
    ASSERT_TRUE(table.driver().isShowing("Round 2 of 3"));
    // Stops 100 ms before the refresh is due, so that the tap starts a slide and the next 200 ms
    // carry the clock past the refresh while the view is moving.
    table.driver().advance(app::GameScreen1::REFRESH_MS - 100);
    ASSERT_TRUE(table.driver().tap("-"));
    table.driver().advance(200);
    table.driver().idle();
    table.driver().advance(app::GameScreen1::SLIDE_MS);
    table.driver().idle();
    auto view = table.harness.runtime().scenes().getScene(app::GAME_SCREEN_SCENE)->view();
    // Wherever the slide was interrupted, the view must end at x = 0, or the table would stay
    // partly off the screen.
    EXPECT_EQ(view->x(), 0);
    // Either round is accepted here; which one must win is checked by the next test.
    EXPECT_TRUE(table.driver().isShowing("Round 2 of 3") || table.driver().isShowing("Round 1 of 3"));
    EXPECT_EQ(table.driver().findAll("Next").size(), 1u) << "one drawing, not two";
}

// The refresh timer firing while the table slides out to the round or the game the player chose must not
// draw the table it is leaving again: the choice was lost, and Next had already taken its game from the queue.
TEST(TableScreen, ARefreshWithinASlideDoesNotUndoTheChoiceThatStartedIt)
{
    const struct {
        const char* button;
        const char* gameID;
        const char* title;
    } cases[] = { { "Next", "g2", "Round 2 of 3" }, { "-", "g1", "Round 1 of 3" } };
    for (const auto& c : cases) {
        // Each fetch is noted as game and round, for example "g2 2", so the last entry tells which
        // table was asked for in the end.
        std::vector<std::string> asked;
        json params = { { "gameID", "g1" }, { "roundID", 2 },
            { "gameIDList", { { { "gameID", "g1" }, { "roundID", 2 }, { "shown", false } },
                                { { "gameID", "g2" }, { "roundID", 2 }, { "shown", false } } } } };
        Table table(
            [&](const platform::HttpRequest& request) {
                if (!request.url.ends_with("isItMyTurn.php"))
                    return std::string("{}");
                std::string gameID = formField(request.body, "gameID");
                int round = std::stoi(formField(request.body, "roundID"));
                asked.push_back(gameID + " " + std::to_string(round));
                return roundState(record(round == 2 ? json(OP) : json("roundDone"), { { "m_id", gameID }, { "m_round", round } }));
            },
            true, params);
        ASSERT_TRUE(table.driver().isShowing("Round 2 of 3")) << c.button;
        // Again 100 ms short of the refresh, so it comes due during the slide that the tap starts.
        table.driver().advance(app::GameScreen1::REFRESH_MS - 100);
        ASSERT_TRUE(table.driver().tap(c.button)) << c.button;
        table.driver().advance(app::GameScreen1::SLIDE_MS + 50);
        table.driver().idle();
        // Next must end on g2 in round 2 and the minus button on g1 in round 1. The std::string
        // makes this a comparison of text and not of pointers.
        EXPECT_EQ(asked.back(), std::string(c.gameID) + (c.button == std::string("-") ? " 1" : " 2")) << c.button;
        EXPECT_TRUE(table.driver().isShowing(c.title)) << c.button;
    }
}

}
