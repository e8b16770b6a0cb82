/*
 * Boots the shell harness and leaves it at rest, with a responder that takes one body off a
 * script's queue per request. A test queues bodies first, then drives the screen, then reads back
 * the sent bodies, the state or the stored login. The queues are shared between this object and
 * the responder, so replies added after start-up still reach it. Since bodies are used up, a
 * script that is asked twice needs two of them.
 */
#pragma once
// The real app offscreen, past start-up onto the login screen, with the game server's replies scripted
// per script name: a queue of bodies each, "{}" when none is queued, and "held" keeps a request waiting.

#include "ShellHarness.h"
#include "tests/TestArtifacts.h"

#include <gtest/gtest.h>

#include "app/scripts/shell/AppContext.h"
#include "app/scripts/shell/RememberedLogin.h"

#include <deque>
#include <filesystem>
#include <map>

namespace logintest {

inline constexpr const char* HELD = "held";
inline constexpr const char* FAILED = "failed";

class LoginApp {
public:
    explicit LoginApp(std::function<void(app::AppContext&)> before = {}, std::string device = "phone")
        : m_replies(std::make_shared<std::map<std::string, std::deque<std::string>>>())
    {
        shelltest::Boot boot;
        boot.device = std::move(device);
        // Passed on to the harness boot, which lets a test put records into storage before
        // start-up looks for them.
        boot.before = std::move(before);
        // The responder gets its own share of the map and not a pointer to this object, so the
        // queues live as long as either needs them.
        auto replies = m_replies;
        boot.responder = [replies](const platform::HttpRequest& request) -> std::optional<platform::HttpReply> {
            std::string script = request.url.substr(request.url.rfind('/') + 1);
            // Indexing creates an empty queue for a script not seen before, which then falls into
            // the "{}" default.
            auto& queue = (*replies)[script];
            if (queue.empty())
                return shelltest::reply("{}");
            std::string body = queue.front();
            queue.pop_front();
            // The marker has already been taken off the queue, so it holds back one request; the
            // next one gets the next body. FAILED likewise fails a single attempt.
            if (body == HELD)
                return std::nullopt;
            if (body == FAILED)
                return shelltest::failure();
            return shelltest::reply(body);
        };
        m_harness = std::make_unique<shelltest::ShellHarness>(boot);
        driver().idle();
    }

    shelltest::ShellHarness& harness() { return *m_harness; }
    platform::TestDriver& driver() { return m_harness->driver(); }
    app::State& state() { return m_harness->state(); }
    platform::Runtime& runtime() { return m_harness->runtime(); }

    void reply(const std::string& script, std::string body) { (*m_replies)[script].push_back(std::move(body)); }

    // The bodies sent to one script, in order.
    std::vector<std::string> bodiesTo(const std::string& script) const
    {
        std::vector<std::string> bodies;
        // Compares the whole address, so a script of the same name under another path does not
        // count.
        for (const auto& request : m_harness->driver().requests())
            if (request.url == std::string(shelltest::BASE_URL) + "/" + script)
                bodies.push_back(request.body);
        return bodies;
    }

    void go(const std::string& scene, nlohmann::json params = nullptr)
    {
        runtime().gotoScene(scene, platform::SceneOptions { .params = std::move(params) });
        driver().idle();
    }

    std::optional<app::RememberedLogin> remembered()
    {
        // Builds a new store for each call, so the answer comes from what was saved and not from
        // the app's state.
        return app::RememberedLoginStore(runtime().protectedStorage(), runtime().documents()).read();
    }

    void screenshot(const std::string& name)
    {
        EXPECT_TRUE(driver().screenshot(testsupport::artifactPath(name)));
    }

private:
    std::shared_ptr<std::map<std::string, std::deque<std::string>>> m_replies;
    std::unique_ptr<shelltest::ShellHarness> m_harness;
};

inline std::string loginReply(const std::string& playerID, const std::string& resetPassword = "\"0\"",
    const std::string& session = "5e55")
{
    // resetPassword is pasted in as raw JSON: "\"1\"" gives the text "1", while "1" gives the
    // number. The login data is then dumped into the reply as text.
    nlohmann::json data = nlohmann::json::parse(
        R"({"playerID":")" + playerID + R"(","email":"a+b@c.com","alias":"Ann","reset_password":)" + resetPassword + "}");
    nlohmann::json reply = { { "result", true }, { "loginData", data.dump() }, { "session", session } };
    return reply.dump();
}

}
