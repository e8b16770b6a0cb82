/*
 * Checks what becomes of a request that fails, is answered late or is refused: the resends, the
 * connection alert, whether the listener runs, and the way back to the login scene. The fixture
 * boots the shell without start-up, enters scene A and sends through requestWithRetry. A test
 * either installs m_responder, which answers at once, or leaves requests open and settles them
 * through http().answer() and http().fail(), naming a request by its position among all those
 * sent. Replies that reach the shared listener gather in m_replies, so an empty m_replies means
 * that listener never ran.
 */
#include "ShellHarness.h"

#include "app/scripts/shell/GuestLogin.h"

#include "app/scripts/shell/RememberedLogin.h"
#include "app/SceneList.h"
#include "app/scripts/shell/Screen.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using shelltest::Boot;
using shelltest::ShellHarness;

constexpr const char* SCRIPT = "http://127.0.0.1:8421/tarrowind/getGames.php";

class EmptyScene final : public platform::Scene { };

// A screen whose spinner turns from the moment it is drawn.
class SpinningScreen final : public app::Screen {
public:
    using app::Screen::Screen;
    // The spinner is placed on the screen's layer, so drawing has to begin first.
    void enter(platform::SceneEvent&) override
    {
        beginDrawing();
        m_listHelper->startSpinner(layer());
    }
    void exit(platform::SceneEvent&) override { endDrawing(); }
    // The helper and its spinner may both be absent, and a screen without them counts as not
    // spinning.
    bool spins() const { return listHelper() && listHelper()->spinner() && listHelper()->spinner()->isVisible(); }
};

// A harness without start-up's own requests: the shell's scenes plus two plain ones, A entered.
class RequestTest : public ::testing::Test {
protected:
    // Start-up is switched off so that request positions count from 0 with the test's own first
    // send. The steps these tests still need, registering the scenes and setting m_url, are
    // therefore done in the before hook.
    explicit RequestTest()
    {
        Boot boot;
        boot.runStartUp = false;
        // The lambda reads m_responder at the time of each request, so a test can replace it after
        // the harness has been built.
        boot.responder = [this](const platform::HttpRequest& request) { return m_responder(request); };
        boot.before = [](app::AppContext& context) {
            app::registerScenes(context);
            context.state().m_url = shelltest::BASE_URL;
            context.runtime().scenes().registerScene("A", [] { return std::make_shared<EmptyScene>(); });
            context.runtime().scenes().registerScene("B", [] { return std::make_shared<EmptyScene>(); });
            context.runtime().scenes().registerScene("S1", [&context] { return std::make_shared<SpinningScreen>(context); });
            context.runtime().scenes().registerScene("S2", [&context] { return std::make_shared<SpinningScreen>(context); });
        };
        m_harness = std::make_unique<ShellHarness>(boot);
        m_harness->runtime().gotoScene("A");
        m_harness->driver().idle();
    }

    void send(app::ReplyListener listener, app::RequestParams params = {})
    {
        m_harness->context().requests().requestWithRetry(SCRIPT, app::RequestMethod::POST, std::move(listener), params);
    }

    ShellHarness& h() { return *m_harness; }

    // An empty optional leaves the request open until the test answers or fails it by position.
    std::function<std::optional<platform::HttpReply>(const platform::HttpRequest&)> m_responder
        = [](const platform::HttpRequest&) { return std::optional<platform::HttpReply>(); };
    std::unique_ptr<ShellHarness> m_harness;
    std::vector<std::string> m_replies;
    app::ReplyListener m_record = [this](const platform::HttpReply& reply) { m_replies.push_back(reply.body); };
};

TEST_F(RequestTest, SixFailedAttemptsThenTheAlertAndNoListener)
{
    // Every attempt fails at once, so a single idle() runs through the first send and its five
    // resends. Each resend must repeat the URL and the body unchanged.
    m_responder = [](const platform::HttpRequest&) { return std::optional(shelltest::failure()); };
    app::RequestParams params;
    params.body = app::FormBody().add("key", "K").add("version", 217);
    send(m_record, params);
    h().driver().idle();
    ASSERT_EQ(h().driver().requests().size(), 6u);
    for (const auto& request : h().driver().requests()) {
        EXPECT_EQ(request.url, SCRIPT);
        EXPECT_EQ(request.body, "key=K&version=217");
    }
    EXPECT_TRUE(m_replies.empty());
    ASSERT_EQ(h().runtime().alerts().all().size(), 1u);
    EXPECT_EQ(h().driver().alert()->message, app::CONNECTION_ALERT_TEXT);
}

// Each call that fails ends in an alert of its own, answered on its own; the spinner stopped is the one of
// the screen shown when the last attempt failed, whichever screen sent the request.
TEST_F(RequestTest, CallsFailingTogetherEachAlertAndStopTheSpinnerShownThen)
{
    // Both calls are sent from S1, but S2 is on show before any attempt fails, so S2's spinner is
    // the one that has to stop.
    h().runtime().gotoScene("S1");
    h().driver().idle();
    send(m_record);
    send(m_record);
    h().settle();
    h().runtime().gotoScene("S2");
    h().driver().idle();
    auto shown = [this](const char* name) {
        return std::dynamic_pointer_cast<SpinningScreen>(h().runtime().scenes().getScene(name));
    };
    ASSERT_TRUE(shown("S2")->spins());
    // Two calls with six attempts each make 12. Failing request 0 sends request 2 and failing
    // request 1 sends request 3, so counting upwards meets an open request every time, provided
    // the resend is let out by settle() before the next step.
    for (size_t attempt = 0; attempt < 12; ++attempt) {
        ASSERT_TRUE(h().http().fail(attempt));
        h().settle();
    }
    EXPECT_EQ(h().driver().requests().size(), 12u);
    EXPECT_FALSE(shown("S2")->spins());
    EXPECT_TRUE(m_replies.empty());
    ASSERT_EQ(h().runtime().alerts().all().size(), 2u);
    // The alerts are shown one after the other: the second can be read and pressed once the first
    // has been answered.
    for (int alert = 0; alert < 2; ++alert) {
        ASSERT_TRUE(h().driver().alert());
        EXPECT_EQ(h().driver().alert()->title, "Alert");
        EXPECT_EQ(h().driver().alert()->message, "A connection to the game server cannot be made.  Is your internet available?");
        EXPECT_EQ(h().driver().alert()->buttons, std::vector<std::string> { "OK" });
        ASSERT_TRUE(h().driver().pressAlert("OK"));
        h().settle();
    }
    EXPECT_FALSE(h().driver().alert());
    EXPECT_EQ(h().driver().scene(), "S2");
}

// A call behind the screens (the push registration) failing with one of the player's shows no second
// alert, whichever of the two fails first; on its own it shows the alert.
TEST_F(RequestTest, ABackgroundCallFailingWithAnotherSharesItsAlert)
{
    app::RequestParams background;
    background.connectionAlert = app::ConnectionAlert::SharedWhileShown;
    auto failAll = [this](size_t attempts) {
        // Six attempts belong to one call, so attempts / 6 is the number of calls just sent, and
        // first is the position of the earliest of them. In the second round 12 old requests and 2
        // new ones give 14 - 2 = 12; for the single call at the end it is 25 - 1 = 24.
        size_t first = h().driver().requests().size() - attempts / 6;
        for (size_t attempt = 0; attempt < attempts; ++attempt) {
            ASSERT_TRUE(h().http().fail(first + attempt));
            h().settle();
        }
    };
    for (bool backgroundFirst : { true, false }) {
        send(m_record, backgroundFirst ? background : app::RequestParams {});
        send(m_record, backgroundFirst ? app::RequestParams {} : background);
        h().settle();
        failAll(12);
        // all() holds the alerts still waiting for an answer. The one pressed in the first round
        // is gone by the second, so the expected count is 1 in both.
        EXPECT_EQ(h().runtime().alerts().all().size(), 1u) << backgroundFirst;
        ASSERT_TRUE(h().driver().pressAlert("OK"));
        h().settle();
        EXPECT_FALSE(h().driver().alert()) << backgroundFirst;
    }
    send(m_record, background);
    h().settle();
    failAll(6);
    EXPECT_EQ(h().runtime().alerts().all().size(), 1u);
}

TEST_F(RequestTest, AReplyAfterFiveFailuresReachesTheListenerOnce)
{
    int attempts = 0;
    // Attempts 1 to 5 fail and the sixth, the last one allowed, is answered. This pins the edge
    // between a late success and the alert.
    m_responder = [&attempts](const platform::HttpRequest&) {
        return std::optional(++attempts <= 5 ? shelltest::failure() : shelltest::reply("{\"result\":true}"));
    };
    send(m_record);
    h().driver().idle();
    EXPECT_EQ(attempts, 6);
    EXPECT_EQ(m_replies, std::vector<std::string> { "{\"result\":true}" });
    EXPECT_FALSE(h().driver().alert().has_value());
}

TEST_F(RequestTest, AnErrorStatusIsAReply)
{
    // A status of 500 still carries an answer from the server, so its body goes to the listener
    // and nothing is sent again. Just a request that gets no answer at all counts as failed.
    m_responder = [](const platform::HttpRequest&) { return std::optional(shelltest::reply("<html>oops</html>", 500)); };
    send(m_record);
    h().driver().idle();
    EXPECT_EQ(m_replies, std::vector<std::string> { "<html>oops</html>" });
    EXPECT_EQ(h().driver().requests().size(), 1u);
}

TEST_F(RequestTest, RepliesArriveInAnyOrder)
{
    std::vector<std::string> first, second;
    send([&first](const platform::HttpReply& r) { first.push_back(r.body); });
    send([&second](const platform::HttpReply& r) { second.push_back(r.body); });
    h().settle();
    // The second request is answered before the first. Each body must find the listener it was
    // sent with, not the one that has waited longest.
    ASSERT_TRUE(h().http().answer(1, "two"));
    h().settle();
    ASSERT_TRUE(h().http().answer(0, "one"));
    h().settle();
    EXPECT_EQ(first, std::vector<std::string> { "one" });
    EXPECT_EQ(second, std::vector<std::string> { "two" });
}

TEST_F(RequestTest, ALeftScreensListenerNeverRunsButTheResendsAndAlertGoOn)
{
    // With default parameters a listener belongs to the scene on show when it is sent. Leaving A
    // for B cuts it off, while the call itself carries on.
    send(m_record);
    h().settle();
    h().runtime().gotoScene("B");
    h().driver().idle();
    for (size_t attempt = 0; attempt < 6; ++attempt) {
        // One more request exists before each failure, which shows that the resend went out
        // although its screen is gone. After the sixth failure the count stays at 6.
        ASSERT_EQ(h().driver().requests().size(), attempt + 1);
        ASSERT_TRUE(h().http().fail(attempt));
        h().settle();
    }
    EXPECT_EQ(h().driver().requests().size(), 6u);
    EXPECT_TRUE(h().driver().alert().has_value());

    h().driver().pressAlert("OK");
    // The same rule for a call that succeeds: sent from B as request 6, answered after B has been
    // left, its body is dropped without a word to the listener.
    send(m_record);
    h().settle();
    h().runtime().gotoScene("A");
    h().driver().idle();
    ASSERT_TRUE(h().http().answer(6, "late"));
    h().settle();
    EXPECT_TRUE(m_replies.empty());
}

TEST_F(RequestTest, AListenerHandedOverOutlivesItsScreen)
{
    app::RequestParams params;
    // Lifetime::App takes the listener out of the scene's hands, so the change to B does not
    // silence it.
    params.listenerLifetime = platform::Lifetime::App;
    send(m_record, params);
    h().settle();
    h().runtime().gotoScene("B");
    h().driver().idle();
    ASSERT_TRUE(h().http().answer(0, "created"));
    h().settle();
    EXPECT_EQ(m_replies, std::vector<std::string> { "created" });
}

TEST_F(RequestTest, OneBodyBuilderEncodesEveryValueOnceAndAddsTheSession)
{
    app::RequestParams params;
    params.body = app::FormBody()
                      .add("email", "a+b@c.d")
                      .add("scoring", "{\"m_win\":1,\"name\":\"My rules\"}")
                      .add("playerID", "0123abcd")
                      .add("version", 217);
    send({}, params);
    // The session is read when a request is sent, not when its body is built: the same params go
    // out without it first and with it at the end of the body the second time. A request with an
    // empty body stays empty even while a session is set.
    h().state().m_session = "5e55";
    send({}, params);
    send({});
    h().settle();
    ASSERT_EQ(h().driver().requests().size(), 3u);
    const std::string fields = "email=a%2Bb%40c%2Ed&scoring=%7B%22m%5Fwin%22%3A1%2C%22name%22%3A%22My+rules%22%7D"
                               "&playerID=0123abcd&version=217";
    EXPECT_EQ(h().driver().requests()[0].body, fields);
    EXPECT_EQ(h().driver().requests()[1].body, fields + "&session=5e55");
    EXPECT_EQ(h().driver().requests()[2].body, "");
}

TEST_F(RequestTest, AReloginRefusalForgetsTheLoginAndEntersLoginWithItsMessage)
{
    platform::Runtime& runtime = h().runtime();
    app::RememberedLoginStore store(runtime.protectedStorage(), runtime.documents());
    // The remembered login is put in both places it can be kept, protected storage and the older
    // file, and with different players. read() must then find nothing, so clearing one place and
    // falling back to the other would fail the test.
    ASSERT_TRUE(store.write({ "p1", "digest", "a@b.c", "s1" }));
    runtime.documents().write(app::REMEMBER_FILE, json { { "remember", "p0" }, { "hash", "h" } }.dump());
    runtime.documents().write(app::GUEST_FILE, json { { "playerID", "g1" }, { "secret", "x" }, { "session", "s2" } }.dump());
    h().state().m_session = "s1";

    send(m_record);
    h().settle();
    ASSERT_TRUE(h().http().answer(0, R"({"result":false,"message":"Please log in again.","relogin":true})"));
    h().driver().idle();

    // The refusal is handled before the listener's turn, so the sender never sees it.
    EXPECT_TRUE(m_replies.empty());
    EXPECT_EQ(h().driver().scene(), app::LOGIN_SCENE);
    EXPECT_TRUE(h().driver().isShowing("Please log in again."));
    EXPECT_FALSE(store.read().has_value());
    EXPECT_FALSE(h().state().m_session.has_value());
    auto guest = app::GuestLoginStore(runtime.protectedStorage(), runtime.documents()).read();
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->toJson(), (json { { "playerID", "g1" }, { "secret", "x" } })) << "the guest is kept, its session is not";
    EXPECT_EQ(app::SaveToFile(runtime.documents(), app::GUEST_FILE).get(), (json { { "playerID", "g1" } }))
        << "the guest file of an earlier version is moved to protected storage";
}

TEST_F(RequestTest, OnlyATrueReloginCounts)
{
    send(m_record);
    send(m_record);
    h().settle();
    // The first reply holds the text "true" instead of the boolean, the second wraps its object in
    // an array. Neither counts as a refusal, so both go to the listener as ordinary replies and
    // scene A stays.
    ASSERT_TRUE(h().http().answer(0, R"({"result":false,"message":"No.","relogin":"true"})"));
    ASSERT_TRUE(h().http().answer(1, R"([{"relogin":true}])"));
    h().driver().idle();
    EXPECT_EQ(m_replies.size(), 2u);
    EXPECT_EQ(h().driver().scene(), "A");
}

}

namespace {

// Three requests of one login refused together: the first leads to the login scene; once the player has
// logged in again, the other two refusals (of the session given up) leave the new login alone.
TEST_F(RequestTest, RefusalsOfOneSessionLeadToTheLoginSceneOnceAndSpareTheNextLogin)
{
    h().state().m_playerID = "p1";
    h().state().m_session = "s1";
    // All three requests are sent while the session is "s1", and that is the session their
    // refusals speak about, however late they arrive.
    for (int request = 0; request < 3; ++request)
        send(m_record);
    h().settle();
    const char* refusal = R"({"result":false,"message":"Please log in again.","relogin":true})";
    ASSERT_TRUE(h().http().answer(0, refusal));
    h().driver().idle();
    ASSERT_EQ(h().driver().scene(), app::LOGIN_SCENE);
    EXPECT_FALSE(h().state().m_playerID) << "no screen sees the forgotten player";

    // The new session has to be in place before the two late refusals are answered. If a refusal
    // were applied to whatever session is current, p2 would be logged out here for a refusal given
    // to p1.
    ASSERT_TRUE(h().context().session().signIn("p2", "s2"));
    h().runtime().gotoScene("A");
    h().driver().idle();
    ASSERT_TRUE(h().http().answer(1, refusal));
    ASSERT_TRUE(h().http().answer(2, refusal));
    h().driver().idle();
    EXPECT_EQ(h().driver().scene(), "A");
    EXPECT_EQ(h().state().m_session, "s2");
    EXPECT_EQ(h().state().m_playerID, "p2");
    EXPECT_TRUE(m_replies.empty());
}

}
