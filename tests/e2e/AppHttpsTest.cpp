// The app's HTTPS: certificates verified, a test authority given with --ca-file, against a TLS
// server of the test's own with a certificate made for it.

#include "tests/server/ServerFixture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TestCertificate.h"

#include "BuildSettings.h"
#include "platform/CurlHttpClient.h"
#include "platform/Logger.h"

#include <httplib.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using testing::HasSubstr;

// An HTTPS server on 127.0.0.1 answering every POST with {"result":true}, counting what it answered.
class TlsServer {
public:
    // Returns only once the server is accepting, so a test can send its first request straight
    // after construction.
    explicit TlsServer(const testsupport::TestCertificate& certificate)
        : m_server(certificate.certificate.c_str(), certificate.key.c_str())
    {
        // This runs on the server's threads while the test thread may call paths(), so both take
        // m_mutex. A path is recorded only when a request gets this far, which a client that
        // breaks off the handshake never does.
        m_server.Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            m_paths.push_back(request.path);
            response.set_content(R"({"result":true})", "application/json");
        });
        // Binding comes before the thread starts, so m_port is already set when url() is first
        // called. The system picks a free port, and test programs running side by side do not
        // collide.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~TlsServer()
    {
        // Stopping makes listen_after_bind() return, which lets the join finish. A std::thread
        // destroyed while still joinable would end the whole test program.
        m_server.stop();
        m_thread.join();
    }
    std::string url(const std::string& host = "127.0.0.1") const { return "https://" + host + ":" + std::to_string(m_port) + "/tarrowind"; }
    std::vector<std::string> paths()
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    httplib::SSLServer m_server;
    int m_port { 0 };
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

// Sends one request and pumps the client in steps of up to 50 ms until a completion comes. Each
// caller passes a client that has sent nothing before, so the first completion is this request's.
platform::HttpReply postOnce(platform::CurlHttpClient& client, const std::string& url)
{
    client.send({ url, "key=x&version=217" });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        client.wait(50);
        auto done = client.poll();
        if (!done.empty())
            return done.front().second;
    }
    // This text holds neither "certificate" nor "subject name", so running out of time fails the
    // tests below and cannot pass for a refused certificate.
    return { true, 0, {}, "no completion" };
}

TEST(AppHttps, TheServersCertificateAndNameAreVerified)
{
    servertest::TemporaryFolder folder;
    // The same certificate file is what the server presents and what the client is given as its
    // authority in the cases that succeed.
    auto trusted = testsupport::makeTestCertificate(folder.path(), "server");
    auto stranger = testsupport::makeTestCertificate(folder.path(), "stranger");
    TlsServer server(trusted);
    auto logger = std::make_shared<platform::Logger>(false);
    struct Case {
        const char* what;
        std::filesystem::path caFile;
        std::string host;
        bool answered;
    };
    for (const Case& c : std::vector<Case> {
             { "trusted through the given file", trusted.certificate, "127.0.0.1", true },
             { "the same, by name", trusted.certificate, "localhost", true },
             { "an authority that did not sign it", stranger.certificate, "127.0.0.1", false },
             { "only the system's authorities", {}, "127.0.0.1", false },
         }) {
        platform::CurlHttpClient client(logger, 10000, c.caFile);
        auto reply = postOnce(client, server.url(c.host));
        EXPECT_EQ(!reply.isError, c.answered) << c.what << ": " << reply.errorMessage;
        // The reason is checked as well as the failure, since a connection that failed for another
        // cause would also set isError.
        if (c.answered)
            EXPECT_EQ(reply.body, R"({"result":true})") << c.what;
        else
            EXPECT_THAT(reply.errorMessage, HasSubstr("certificate")) << c.what;
    }
    // Two of the four cases are answered, so the handler ran twice: the refused clients gave up
    // before sending their request.
    EXPECT_EQ(server.paths().size(), 2u);

    // A certificate its authority vouches for, but for another name.
    auto elsewhere = testsupport::makeTestCertificate(folder.path(), "elsewhere", "DNS:elsewhere.example");
    TlsServer misnamed(elsewhere);
    platform::CurlHttpClient client(logger, 10000, elsewhere.certificate);
    auto reply = postOnce(client, misnamed.url());
    EXPECT_TRUE(reply.isError);
    EXPECT_THAT(reply.errorMessage, HasSubstr("subject name"));
    EXPECT_TRUE(misnamed.paths().empty());
}

TEST(AppHttps, TheAppProgramTrustsTheAuthorityGivenWithCaFile)
{
    servertest::TemporaryFolder folder;
    auto certificate = testsupport::makeTestCertificate(folder.path(), "server");
    TlsServer server(certificate);
    // The environment variable, when set, wins over the directory fixed at build time.
    const char* build = std::getenv("TARROWIND_BUILD_DIR");
    std::string program = std::string(build ? build : buildsettings::BUILD_DIR) + "/tarrowind";
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> arguments { program, "--offscreen", "--url", server.url(), "--documents", (folder.path() / "docs").string() };
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return testsupport::runProgram(arguments, { {}, "", "", 60 });
    };
    // This run has to come first: the recorded paths only accumulate, so after a trusted run the
    // list could no longer be empty.
    run({});
    EXPECT_TRUE(server.paths().empty()) << "reached the server without trusting its certificate";
    auto trusted = run({ "--ca-file", certificate.certificate.string() });
    EXPECT_EQ(trusted.exitCode, 0) << trusted.output;
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(server.paths().empty()) << trusted.output;
    EXPECT_THAT(server.paths().front(), HasSubstr("/tarrowind"));
}

}
