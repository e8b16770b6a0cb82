#pragma once
// Small services of the device: push stand-in, opening web addresses, the store's rate pop-up, random
// numbers and quitting. Each has a recording form for tests.

#include "platform/Logger.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace platform {

// Opens a web address in the browser. Only http and https addresses are accepted.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
    static bool isOpenable(const std::string& url);
};

class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

// Starts xdg-open through posix_spawn (never a shell) when it is installed; records like the other.
class SystemUrlOpener final : public UrlOpener {
public:
    explicit SystemUrlOpener(std::shared_ptr<Logger> logger);
    ~SystemUrlOpener() override;
    bool open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return m_opened; }

private:
    void reapFinished(bool wait);

    std::shared_ptr<Logger> m_logger;
    std::vector<std::string> m_opened;
    std::vector<int> m_children; // started browsers' launchers, reaped once they end
};

// The store's rate-this-app pop-up; the desktop has no store, so it is recorded.
class StoreRate {
public:
    void showRatePopup(const std::string& storeId) { m_shown.push_back(storeId); }
    const std::vector<std::string>& shown() const { return m_shown; }

private:
    std::vector<std::string> m_shown;
};

// The app's random numbers; seeded by the app, replaceable in tests.
class Random {
public:
    virtual ~Random() = default;
    virtual void seed(uint64_t seed) = 0;
    // A whole number in [low, high]; low when high < low.
    virtual int64_t between(int64_t low, int64_t high) = 0;
    // A number in [0, 1).
    virtual double fraction() = 0;
};

class StandardRandom final : public Random {
public:
    void seed(uint64_t seed) override { m_engine.seed(seed); }
    int64_t between(int64_t low, int64_t high) override;
    double fraction() override;

private:
    std::mt19937_64 m_engine { 5489u };
};

// Quitting: the window's loop ends when asked; tests read the record.
class AppExit {
public:
    void exitApp() { ++m_requests; }
    bool isRequested() const { return m_requests > 0; }
    int requests() const { return m_requests; }

private:
    int m_requests { 0 };
};

}
