#pragma once
// The HTTP server of the game: POST /tarrowind answers {"result":true}; POST /tarrowind/<script>
// checks the request key and runs that script; GET or POST /tarrowind/<page> serves a page.
// Every other reply, errors and failures included, is JSON.

#include "server/http/Clock.h"
#include "server/http/Config.h"
#include "server/http/RequestLog.h"
#include "server/http/Script.h"
#include "server/http/Scripts.h"
#include "server/store/Connections.h"

#include <httplib.h>

#include <memory>
#include <ostream>
#include <string>

namespace http {

inline constexpr size_t MAX_BODY = 64 * 1024;

struct ServerSetup {
    Config config;
    std::string databasePath;
    const Clock* clock { nullptr };   // the system clock when absent
    std::ostream* log { nullptr };    // standard output when absent
    ScriptTable scripts { defaultScripts() };
    PageTable pages { defaultPages() };
    int threads { 64 };               // one per kept-alive connection served at once
};

class GameServer {
public:
    // Opens the database and brings its schema up to date; throws when either fails.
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
    void installRoutes();
    void answerBase(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader);
    void answerNamed(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);
    void answerScript(const std::string& name, const std::string& body, httplib::Response& response, int& status);
    void answerPage(const std::string& name, const PageRequest& pageRequest, httplib::Response& response, int& status);

    ServerSetup m_setup;
    SystemClock m_systemClock;
    const Clock& m_clock;
    RequestLog m_log;
    store::Connections m_connections;
    httplib::Server m_http;
};

}
