// The request reader: bytes read as they arrive in pieces of any size give the same requests as
// the same bytes read at once, and no request keeps more than the body limit.

#include "server/http/RequestReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Seen {
    std::string method, path, query, body;
    int failure;
    bool tooLarge, keepAlive;
    bool operator==(const Seen&) const = default;
};

// Every request the bytes hold, in order, feeding `piece` bytes at a time (0: all at once).
std::vector<Seen> readAll(std::string_view bytes, std::size_t piece)
{
    std::vector<Seen> seen;
    http::RequestReader reader;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = piece == 0 ? bytes.size() - at : std::min(piece, bytes.size() - at);
        std::size_t used = reader.feed(bytes.substr(at, length));
        if (used > length)
            __builtin_trap();
        at += used;
        if (reader.isDone()) {
            bool failed = reader.state() == http::RequestReader::State::Failed;
            http::HttpRequest request = reader.take();
            if (request.body.size() > http::MAX_BODY)
                __builtin_trap();
            seen.push_back({ request.method, request.path, request.query, request.body, request.failure, request.bodyTooLarge,
                request.wantsKeepAlive() });
            // A refused request ends its connection: nothing after it is read.
            if (failed)
                break;
        } else if (used < length) {
            __builtin_trap();
        }
    }
    return seen;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::size_t piece = data[0] % 17 + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (readAll(bytes, 0) != readAll(bytes, piece))
        __builtin_trap();
    return 0;
}
