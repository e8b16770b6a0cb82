#pragma once
// The real app offscreen with a logged-in player, for the chat, leaderboard, settings, about and help
// screens: requests wait until a test answers them, and the games list and login are stand-ins that
// remember the parameters they were entered with.

#include "ShellHarness.h"
#include "tests/TestArtifacts.h"

#include "BuildSettings.h"
#include "app/scripts/shell/Screen.h"
#include "platform/DisplayObject.h"
#include "platform/Scene.h"
#include "platform/TextEntry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sidetest {

using nlohmann::json;

inline constexpr const char* PLAYER = "0123456789abcdef0123456789abcdef";
inline constexpr const char* EMAIL = "ann@example.com";
inline constexpr const char* SESSION = "feedfacefeedfacefeedfacefeedface";

// A scene that only records how it was entered.
class RecordingScene final : public platform::Scene {
public:
    explicit RecordingScene(std::vector<json>& entries) : m_entries(entries) { }
    void enter(platform::SceneEvent& event) override { m_entries.push_back(event.params); }

private:
    std::vector<json>& m_entries;
};

inline std::optional<platform::HttpReply> answerStartUp(const platform::HttpRequest& request)
{
    std::string url = request.url;
    if (url == shelltest::BASE_URL || url.ends_with("/registerDevice.php"))
        return shelltest::reply("{\"result\":true}");
    return std::nullopt;
}

class SideApp {
public:
    explicit SideApp(const std::string& device = "phone", bool loggedIn = true)
        : m_shell(shelltest::Boot { .device = device, .responder = answerStartUp, .runStartUp = false })
    {
        // Start-up registers the real scenes; the stand-ins replace them before the first one is entered.
        m_shell.startUp().run();
        for (const char* name : { "scripts.ListOfGames", "scripts.Login", "scripts.GameScreen1" }) {
            m_shell.runtime().scenes().registerScene(
                name, [this, name] { return std::make_shared<RecordingScene>(m_entries[name]); });
        }
        m_shell.driver().idle();
        if (loggedIn) {
            app::State& state = m_shell.state();
            state.m_playerID = PLAYER;
            state.m_email = EMAIL;
            state.m_session = SESSION;
        }
    }

    platform::TestDriver& driver() { return m_shell.driver(); }
    platform::Runtime& runtime() { return m_shell.runtime(); }
    app::State& state() { return m_shell.state(); }
    shelltest::ShellHarness& shell() { return m_shell; }

    void open(const std::string& scene, json params = json())
    {
        runtime().gotoScene(scene, { .params = std::move(params) });
        driver().idle();
    }

    // The requests sent to one script, in order.
    std::vector<platform::HttpRequest> sentTo(const std::string& script)
    {
        std::vector<platform::HttpRequest> found;
        for (const auto& request : m_shell.driver().requests()) {
            if (request.url == std::string(shelltest::BASE_URL) + "/" + script)
                found.push_back(request);
        }
        return found;
    }

    // Answers the latest request to the script with `body` and lets the app draw it.
    void answer(const std::string& script, const std::string& body)
    {
        const auto& requests = m_shell.http().requests();
        for (size_t i = requests.size(); i-- > 0;) {
            if (requests[i].url == std::string(shelltest::BASE_URL) + "/" + script) {
                ASSERT_TRUE(m_shell.http().answer(i, body)) << script;
                driver().idle();
                return;
            }
        }
        FAIL() << "nothing was sent to " << script;
    }

    void failAll(const std::string& script)
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const auto& requests = m_shell.http().requests();
            for (size_t i = requests.size(); i-- > 0;) {
                if (requests[i].url == std::string(shelltest::BASE_URL) + "/" + script) {
                    m_shell.http().fail(i);
                    break;
                }
            }
            driver().idle();
        }
    }

    const std::vector<json>& entriesOf(const std::string& scene) { return m_entries[scene]; }

    bool shows(const std::string& text)
    {
        auto found = m_shell.driver().find(text);
        return found && found->isVisible;
    }

    // Whether the current screen's busy spinner shows.
    bool spinnerShows()
    {
        auto screen = std::dynamic_pointer_cast<app::Screen>(runtime().scenes().getScene(driver().scene()));
        if (!screen || !screen->listHelper() || !screen->listHelper()->spinner())
            return false;
        return screen->listHelper()->spinner()->isVisible();
    }

    void typeInto(const std::string& name, const std::string& text)
    {
        auto found = driver().find(name);
        ASSERT_TRUE(found);
        platform::TextEntry* entry = found->object->textEntry();
        ASSERT_NE(entry, nullptr);
        entry->typeText(text);
    }

    void screenshot(const std::string& name)
    {
        EXPECT_TRUE(driver().screenshot(testsupport::artifactPath(name)));
    }

private:
    std::map<std::string, std::vector<json>> m_entries;
    shelltest::ShellHarness m_shell;
};

// The body's fields in order, for comparing with what a screen must send.
inline std::string sessionSuffix()
{
    return std::string("&session=") + SESSION;
}

}
