// Load driver: many concurrent clients on loopback against "login.php", a read script that
// checks the session and reads the account, and the trivial base POST, all on one server.
// Prints requests per second for each. Options: --clients N, --seconds S, --iterations N
// (PBKDF2; the build's config value by default).

#include "bench/Options.h"
#include "BuildSettings.h"
#include "server/Scripts.h"
#include "server/accounts/AccountStore.h"
#include "server/accounts/Crypto.h"
#include "server/accounts/SessionGuard.h"
#include "server/http/Config.h"
#include "server/http/GameServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    int clients { 32 };
    int seconds { 3 };
    // 0 stands for "not given": main then leaves config.pbkdf2Iterations as the build set it.
    int iterations { 0 };
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    options.clients = bench::numberOption(argc, argv, "--clients", options.clients);
    options.seconds = bench::numberOption(argc, argv, "--seconds", options.seconds);
    options.iterations = bench::numberOption(argc, argv, "--iterations", options.iterations);
    return options;
}

// Registered under whoAmI.php in main, next to the real scripts. An id without an account still
// answers result true with an empty alias, so the driver counts that request as answered.
http::Reply whoAmI(const http::Form& form, http::RequestContext& context)
{
    auto account = accounts::AccountStore(context.db).findById(accounts::requireSession(form, context));
    http::Reply reply;
    reply["result"] = true;
    reply["alias"] = account ? account->alias : "";
    return reply;
}

// A failed connection and a status other than 200 both come back as an empty string, so callers
// need only look at the text. An empty string holds no "result":true and therefore counts as a
// failure.
std::string post(httplib::Client& client, const std::string& path, const std::string& body)
{
    auto result = client.Post(path.c_str(), body, "application/x-www-form-urlencoded");
    return result && result->status == 200 ? result->body : std::string();
}

// Each client keeps one connection and sends the same request over and over.
double requestsPerSecond(int port, const Options& options, const std::string& path, const std::string& body)
{
    std::atomic<bool> running { true };
    std::atomic<long> answered { 0 };
    std::atomic<long> failed { 0 };
    std::vector<std::thread> clients;
    // The clock starts before the first thread exists, so making the threads and opening their
    // connections are part of the measured time.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < options.clients; ++i) {
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true); // like the app's libcurl; otherwise each body waits for a delayed ACK
            while (running) {
                // The reply is searched as text, not parsed, to keep the driver's own work small.
                // The match is exact: a space after the colon would turn every reply into a
                // failure.
                if (post(client, path, body).find("\"result\":true") != std::string::npos)
                    ++answered;
                else
                    ++failed;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    running = false;
    // Each client still finishes and counts the request it has in flight, so the end time is read
    // after the joins. With 30000 answers and the last join at 3.02 s, the rate is 30000 / 3.02 =
    // 9934, not 10000. The joins also keep the captured locals alive as long as a thread uses
    // them.
    for (auto& client : clients)
        client.join();
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed > 0)
        std::cout << "  (" << failed << " requests failed)\n";
    return double(answered) / elapsed;
}

// The value goes in as it is, without percent-encoding, so it must already be fit for a form body;
// the email below is written with %40 for that reason.
std::string field(const std::string& name, const std::string& value)
{
    return name + "=" + value;
}

}

int main(int argc, char** argv)
{
    Options options = parseOptions(argc, argv);
    http::Config config = http::builtinConfig();
    if (options.iterations > 0)
        config.pbkdf2Iterations = options.iterations;
    auto folder = std::filesystem::temp_directory_path() / ("tarrowind-bench-" + accounts::randomHex(6));
    std::filesystem::create_directories(folder);
    config.mailFolder = (folder / "mail").string();

    // The server keeps a pointer to this stream, so it is declared before the server and destroyed
    // after it.
    std::ostringstream quiet;
    http::ServerSetup setup;
    setup.config = config;
    setup.databasePath = (folder / "bench.db").string();
    setup.log = &quiet;
    // A kept-alive connection occupies a server thread, so there is one for each client and 8 to
    // spare: 32 clients get 40 threads. The setup client below also stays connected during the
    // measurements.
    setup.threads = options.clients + 8;
    server::addAllScripts(setup.scripts, setup.pages);
    setup.scripts["whoAmI.php"] = whoAmI;
    http::GameServer server(setup);
    // Port 0 lets the system pick a free port; bind returns the one chosen.
    int port = server.bind("127.0.0.1", 0);
    // listen blocks until stop is called, so it needs its own thread, and no request may be sent
    // before isRunning.
    std::thread serving([&] { server.listen(); });
    while (!server.isRunning())
        std::this_thread::yield();

    httplib::Client client("127.0.0.1", port);
    std::string key = field("key", config.requestKey);
    std::string digest = accounts::clientDigest("bench password", config.passwordSalt);
    std::string id = accounts::randomHex(16);
    post(client, "/tarrowind/createLogin.php",
        field("playerID", id) + "&" + field("password", digest) + "&location=&avatarID=1&alias=Bench&email=bench%40example.com&"
            + key + "&guest=0&version=217");
    std::smatch token;
    std::string mails;
    for (const auto& entry : std::filesystem::directory_iterator(config.mailFolder)) {
        std::ifstream file(entry.path());
        mails += std::string(std::istreambuf_iterator<char>(file), {});
    }
    // The match results point into mails, so that string must stay unchanged until token[1] has
    // been read.
    std::regex_search(mails, token, std::regex("token=([0-9a-f]{64})"));
    client.Get(("/tarrowind/confirm.php?token=" + token[1].str()).c_str());
    std::string loginBody = "email=bench%40example.com&" + field("password", digest) + "&" + key + "&version=217";
    // With exceptions off, a reply that is not JSON gives a value that is no object, and the
    // session stays empty.
    auto login = nlohmann::json::parse(post(client, "/tarrowind/login.php", loginBody), nullptr, false);
    std::string session = login.is_object() ? login.value("session", "") : "";

    std::cout << options.clients << " clients, " << options.seconds << " s each, PBKDF2 " << config.pbkdf2Iterations
              << " iterations\n";
    // The measurement runs before printf prints, so a note about failed requests appears above the
    // line it belongs to.
    std::printf("login.php        %10.0f requests/s\n", requestsPerSecond(port, options, "/tarrowind/login.php", loginBody));
    std::printf("read script      %10.0f requests/s\n",
        requestsPerSecond(port, options, "/tarrowind/whoAmI.php", key + "&version=217&" + field("session", session)));
    std::printf("trivial handler  %10.0f requests/s\n", requestsPerSecond(port, options, "/tarrowind", ""));

    // stop makes listen return; joining first would wait forever. The folder goes last, once
    // nothing is being served from it.
    server.stop();
    serving.join();
    std::filesystem::remove_all(folder);
    return 0;
}
