/*
 * Starts the app against a running test server, puts a player's identity into its state and wraps
 * the driver in short steps: open a scene, type, tap, look. Steps that change the screen by `open`
 * or `send` let the driver go idle before returning, so a check may follow at once. The server has
 * to outlive the app.
 */
#pragma once
// One player's app offscreen on the real HTTP client, with the player's session already in `state`, so a
// test can open any screen as that player would reach it.

#include "tests/e2e/RealClient.h"
#include "platform/Runtime.h"
#include "tests/TestArtifacts.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace e2e {

class SignedInApp {
public:
    SignedInApp(servertest::TestServer& server, const servertest::Login& player, const std::string& device = "phone")
    {
        // The player is captured by value, so the callback doesn't depend on the caller's object.
        platform::DriverOptions options = realClientOptions(serverUrl(server.port()), m_startUp, [player](app::State& state) {
            state.m_playerID = player.playerID;
            state.m_email = player.email;
            state.m_session = player.session;
        });
        options.device = device;
        m_driver = std::make_unique<platform::TestDriver>(options);
        m_driver->idle();
    }

    platform::TestDriver& driver() { return *m_driver; }

    void open(const std::string& scene, nlohmann::json params)
    {
        m_driver->runtime().gotoScene(scene, { .params = std::move(params) });
        m_driver->idle();
    }

    bool shows(const std::string& text) const
    {
        auto found = m_driver->find(text);
        return found && found->isVisible;
    }

    void typeInto(const std::string& name, const std::string& text)
    {
        auto field = m_driver->find(name);
        ASSERT_TRUE(field && field->object->textEntry()) << name;
        field->object->textEntry()->typeText(text);
    }

    // Gives "" both for an empty field and for one that isn't found.
    std::string typedIn(const std::string& name) const
    {
        auto field = m_driver->find(name);
        return field && field->object->textEntry() ? field->object->textEntry()->enteredText() : "";
    }

    // Types into the chat's message box and sends it.
    void send(const std::string& text)
    {
        typeInto("Message", text);
        ASSERT_TRUE(m_driver->tap("Send"));
        m_driver->idle();
    }

    // The layout check doesn't stop the test, so the screenshot is taken even when it fails.
    void expectLayoutHolds(const std::string& shot)
    {
        EXPECT_TRUE(m_driver->checkLayout()) << shot << ":\n" << m_driver->lastError();
        m_driver->screenshot(testsupport::artifactPath(shot + ".png"));
    }

private:
    // Declared before the driver, so it is destroyed after it.
    std::unique_ptr<app::StartUp> m_startUp;
    std::unique_ptr<platform::TestDriver> m_driver;
};

}
