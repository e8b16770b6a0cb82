#pragma once
// One start of the app, on the real HTTP client, on a device whose documents folder may outlive it (the
// remembered login and the guest file stay for the next start), beginning wherever start-up leads.

#include "tests/e2e/RealClient.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace e2e {

class Device {
public:
    // An empty `documents`: a fresh folder, removed with the device.
    Device(const servertest::TestServer& server, const std::filesystem::path& documents = {})
    {
        platform::DriverOptions options = realClientOptions(server.config().baseUrl, m_startUp);
        options.documents = documents;
        m_driver = std::make_unique<platform::TestDriver>(options);
        m_driver->idle();
    }

    platform::TestDriver& driver() { return *m_driver; }
    app::State& state() { return m_startUp->context().state(); }

    void tap(const std::string& text)
    {
        ASSERT_TRUE(m_driver->tap(text)) << text << ": " << m_driver->lastError();
        m_driver->idle();
    }
    void type(const std::string& label, const std::string& text) { ASSERT_TRUE(m_driver->type(label, text)) << label; }

    void logIn(const std::string& email, const std::string& password)
    {
        ASSERT_EQ(m_driver->scene(), app::LOGIN_SCENE);
        type("Email", email);
        type("Password", password);
        tap("Submit");
    }
    void logOut()
    {
        ASSERT_EQ(m_driver->scene(), app::LIST_OF_GAMES_SCENE);
        tap("More");
        tap("Logout");
        ASSERT_EQ(m_driver->scene(), app::LOGIN_SCENE);
    }

private:
    std::unique_ptr<app::StartUp> m_startUp;
    std::unique_ptr<platform::TestDriver> m_driver;
};

}
