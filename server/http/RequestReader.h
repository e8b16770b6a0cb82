#pragma once
// Reads HTTP/1.x requests from a connection's bytes as they arrive, one request at a time, so a
// connection never needs a thread of its own while a request trickles in. Bodies come with a
// Content-Length or chunked; a body over MAX_BODY is read to its end but not kept, and one over
// MAX_DRAINED (declared or sent) is refused without reading further.

#include "server/http/HttpMessage.h"

#include <string>
#include <string_view>

namespace http {

inline constexpr size_t MAX_HEAD = 8 * 1024;
inline constexpr size_t MAX_DRAINED = 1024 * 1024;

class RequestReader {
public:
    enum class State { Idle, Head, Body, Complete, Failed };

    // Uses bytes until a request is complete or refused; returns how many it used. The rest
    // belong to the next request and are fed after take().
    size_t feed(std::string_view bytes);

    State state() const { return m_state; }
    bool isDone() const { return m_state == State::Complete || m_state == State::Failed; }
    // Once a request's first byte has come.
    bool hasStarted() const { return m_state != State::Idle; }
    // True once for a request whose client waits for "100 Continue" before sending its body.
    bool takeContinue();
    // The complete request, or for a refused one what was read of it with `failure` set; the
    // reader then waits for the next request.
    HttpRequest take();

private:
    enum class Chunk { Size, Data, DataEnd, Trailer };

    size_t feedHead(std::string_view bytes);
    size_t feedBody(std::string_view bytes);
    size_t feedChunked(std::string_view bytes);
    size_t feedLine(std::string_view bytes, bool& ended);
    void readHead();
    // 0, or the status a request line that cannot be served is refused with.
    int readRequestLine(std::string_view line);
    bool readHeaderLine(std::string_view line);
    void readBodyFraming();
    void keepBody(std::string_view bytes);
    void chunkSizeLine();
    void fail(int status);

    State m_state { State::Idle };
    std::string m_head;
    HttpRequest m_request;
    bool m_chunked { false };
    bool m_continue { false };
    size_t m_remaining { 0 };
    size_t m_received { 0 };
    Chunk m_chunk { Chunk::Size };
    std::string m_line;
    size_t m_trailerBytes { 0 };
};

}
