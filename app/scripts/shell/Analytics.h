#pragma once
// The fixed points at which the screens would track usage.

#include <string>
#include <vector>

namespace app {

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void newVisit() = 0;
    virtual void endVisit() = 0;
    virtual void track(const std::string& text) = 0;
};

// The installed analytics object: it records nothing and sends nothing.
class TestAnalytics final : public Analytics {
public:
    void newVisit() override { }
    void endVisit() override { }
    void track(const std::string&) override { }
};

// For tests: keeps every call, "newVisit", "endVisit" or "track " followed by the text, in order.
class RecordingAnalytics final : public Analytics {
public:
    void newVisit() override { m_calls.push_back("newVisit"); }
    void endVisit() override { m_calls.push_back("endVisit"); }
    void track(const std::string& text) override { m_calls.push_back("track " + text); }

    const std::vector<std::string>& calls() const { return m_calls; }

private:
    std::vector<std::string> m_calls;
};

}
