#pragma once
// The HTTP server of the game: POST /tarrowind answers {"result":true}; POST /tarrowind/<script>
// checks the request key and runs that script; GET or POST /tarrowind/<page> serves a page.
// A method a resource does not answer gets 405 with Allow. Every other reply, errors and
// failures included, is JSON. HTTPS when given a certificate.

#include "server/http/Clock.h"
#include "server/http/Config.h"
#include "server/http/HttpFront.h"
#include "server/http/HttpMessage.h"
#include "server/http/RequestLog.h"
#include "server/http/Script.h"
#include "server/store/Connections.h"

#include <chrono>
#include <memory>
#include <ostream>
#include <string>

namespace http {

struct ServerSetup {
    Config config;
    std::string databasePath;
    const Clock* clock { nullptr };   // the system clock when absent
    std::ostream* log { nullptr };    // standard output when absent
    ScriptTable scripts;
    PageTable pages;
    int threads { 64 };               // workers running scripts at once, each with its own store connection
    // The most a client may take to send a whole request, and to send one on a kept-alive connection.
    std::chrono::milliseconds requestTimeout { 10000 };
    std::chrono::milliseconds idleTimeout { 5000 };
    // PEM files; both empty for plain HTTP.
    std::string tlsCertificate;
    std::string tlsKey;
};

class GameServer {
public:
    // Opens the database and brings its schema up to date, and loads the certificate; throws
    // when any of them fails.
    explicit GameServer(ServerSetup setup);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Port 0 takes a free port. Returns the port bound, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when it could not.
    bool listen();
    void stop();
    bool isRunning() const;

private:
    HttpResponse answer(const HttpRequest& request);
    std::string allowedMethods(const std::string& path, const std::string& name) const;
    HttpResponse answerNamed(const HttpRequest& request, const std::string& name, int& status);
    HttpResponse answerScript(const std::string& name, const std::string& body, const std::string& client, int& status);
    HttpResponse answerPage(const std::string& name, const PageRequest& pageRequest, const std::string& client, int& status);

    ServerSetup m_setup;
    SystemClock m_systemClock;
    const Clock& m_clock;
    RequestLog m_log;
    store::Connections m_connections;
    std::unique_ptr<HttpFront> m_front;
};

}
