/*
 * Turns a connection's bytes into one HttpRequest with a state machine that keeps its progress
 * between calls, so a request may arrive cut at any byte. feed() gives bytes to feedHead() up to
 * the blank line; readHead() then parses the gathered head, readBodyFraming() decides how the body
 * ends, and feedBody() reads it. A step that refuses the request calls fail() with a status. Once
 * the request is complete or failed, feed() uses nothing more until take() hands it over and
 * resets all state.
 */
#include "server/http/RequestReader.h"

#include "server/http/Form.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace http {

namespace {

constexpr size_t MAX_CHUNK_LINE = 1024;

bool isTokenChar(unsigned char c)
{
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool hasControlBytes(std::string_view text)
{
    // The bytes are taken as unsigned, so those from 0x80 up pass; as negative chars they would
    // count as below 0x20.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

std::string lowered(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// "%XX" is a byte; a "+" stays as it is in a path.
std::string decodePath(std::string_view path)
{
    std::string plusKept;
    for (char c : path)
        plusKept += c == '+' ? std::string_view("%2B") : std::string_view(&c, 1);
    return decodeComponent(plusKept);
}

std::string_view withoutCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool startsWithLowered(std::string_view text, std::string_view lowerPrefix)
{
    return text.size() >= lowerPrefix.size() && lowered(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

// The path and query of a request's target: origin-form as it is, absolute-form (what a proxy
// sends) without its scheme and authority, "*" for OPTIONS; nothing for any other target.
std::optional<std::string_view> pathAndQuery(std::string_view target, std::string_view method)
{
    if (target == "*")
        return method == "OPTIONS" ? std::optional(target) : std::nullopt;
    for (std::string_view scheme : { "http://", "https://" }) {
        if (!startsWithLowered(target, scheme))
            continue;
        std::string_view rest = target.substr(scheme.size());
        size_t pathStart = rest.find_first_of("/?");
        if (pathStart == 0)
            return std::nullopt;
        if (pathStart == std::string_view::npos)
            return std::string_view("/");
        return rest[pathStart] == '?' ? std::nullopt : std::optional(rest.substr(pathStart));
    }
    if (target.empty() || target.front() != '/')
        return std::nullopt;
    return target;
}

// A gathered line without its "\n" or "\r\n".
std::string_view lineText(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    return withoutCarriageReturn(line);
}

}

size_t RequestReader::feed(std::string_view bytes)
{
    size_t used = 0;
    while (used < bytes.size() && !isDone()) {
        std::string_view rest = bytes.substr(used);
        if (m_state == State::Idle) {
            // Blank lines before a request line are allowed and skipped.
            if (rest.front() == '\r' || rest.front() == '\n') {
                ++used;
                continue;
            }
            m_state = State::Head;
        }
        // Both use at least one byte of a non-empty piece, so the loop always moves on.
        used += m_state == State::Head ? feedHead(rest) : feedBody(rest);
    }
    return used;
}

bool RequestReader::takeContinue()
{
    // A body that already came whole has moved the state past Body, and its client no longer needs
    // the interim answer.
    bool waiting = m_continue && m_state == State::Body;
    m_continue = false;
    return waiting;
}

HttpRequest RequestReader::take()
{
    HttpRequest request = std::move(m_request);
    *this = RequestReader();
    return request;
}

size_t RequestReader::feedHead(std::string_view bytes)
{
    size_t before = m_head.size();
    // An unfinished head longer than MAX_HEAD has already failed, so before is at most 8192 and
    // the room at least 4. The subtraction cannot wrap, and bytes far beyond the bound are never
    // stored.
    size_t room = MAX_HEAD + 4 - before;
    m_head.append(bytes.substr(0, std::min(bytes.size(), room)));
    // Steps back three bytes because the blank line may be split between two calls. If 20 bytes
    // are held and end in "\n\r", the scan starts at 17, finds the newline at 18 and matches the
    // new "\n" at 20. Starting at 0 would also work but would scan the head again for each small
    // piece.
    size_t from = before >= 3 ? before - 3 : 0;
    size_t end = std::string::npos;
    for (size_t i = from; i < m_head.size(); ++i) {
        if (m_head[i] != '\n')
            continue;
        if (i + 1 < m_head.size() && m_head[i + 1] == '\n') {
            end = i + 2;
            break;
        }
        if (i + 2 < m_head.size() && m_head[i + 1] == '\r' && m_head[i + 2] == '\n') {
            end = i + 3;
            break;
        }
    }
    if (end == std::string::npos) {
        // Too long before the request line ended is a target too long; after it, too many headers.
        if (m_head.size() > MAX_HEAD)
            fail(m_head.find('\n') == std::string::npos ? 414 : 431);
        return m_head.size() - before;
    }
    m_head.resize(end);
    readHead();
    // Only the bytes of this call count as used; what follows the blank line is left for the body
    // or the next request.
    return end - before;
}

void RequestReader::readHead()
{
    std::string_view head(m_head);
    // The head ends in a blank line, so each find() here succeeds. The views point into m_head,
    // which must stay unchanged until the loop is over.
    size_t lineEnd = head.find('\n');
    if (int failure = readRequestLine(withoutCarriageReturn(head.substr(0, lineEnd))))
        return fail(failure);
    head.remove_prefix(lineEnd + 1);
    while (!head.empty()) {
        lineEnd = head.find('\n');
        std::string_view line = withoutCarriageReturn(head.substr(0, lineEnd));
        head.remove_prefix(lineEnd + 1);
        if (line.empty())
            break;
        if (!readHeaderLine(line))
            return fail(400);
    }
    m_head.clear();
    readBodyFraming();
}

int RequestReader::readRequestLine(std::string_view line)
{
    // Exactly two spaces are accepted. "GET /a?b=1 HTTP/1.1" has them at 3 and 10, which gives the
    // target 6 characters from position 4.
    size_t first = line.find(' ');
    size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return 400;
    std::string_view method = line.substr(0, first);
    std::string_view target = line.substr(first + 1, second - first - 1);
    std::string_view version = line.substr(second + 1);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return 400;
    if (method.empty() || !std::all_of(method.begin(), method.end(), [](unsigned char c) { return isTokenChar(c); }))
        return 400;
    if (!isKnownMethod(method))
        return 501;
    // Stored before the target is checked, so a request refused for its target still carries its
    // method and version.
    m_request.method = std::string(method);
    m_request.minorVersion = version.back() - '0';
    if (hasControlBytes(target))
        return 400;
    std::optional<std::string_view> originForm = pathAndQuery(target, method);
    if (!originForm)
        return 400;
    target = *originForm;
    // Split before decoding, so an encoded question mark stays in the path: "/a%3Fb?c" gives the
    // path "/a?b" and the query "c". The query is kept undecoded.
    size_t question = target.find('?');
    m_request.path = decodePath(target.substr(0, question));
    if (question != std::string_view::npos)
        m_request.query = std::string(target.substr(question + 1));
    return 0;
}

bool RequestReader::readHeaderLine(std::string_view line)
{
    size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return false;
    std::string_view name = line.substr(0, colon);
    // This also refuses a blank before the colon and a continuation line that starts with a blank.
    if (!std::all_of(name.begin(), name.end(), [](unsigned char c) { return isTokenChar(c); }))
        return false;
    std::string_view value = trimmedOfBlanks(line.substr(colon + 1));
    if (hasControlBytes(value))
        return false;
    // Names are lowercased here, and readBodyFraming() relies on that when it compares them. A
    // repeated header stays as separate entries.
    m_request.headers.emplace_back(lowered(name), std::string(value));
    return true;
}

void RequestReader::readBodyFraming()
{
    std::string length;
    bool hasLength = false;
    for (const auto& [name, value] : m_request.headers) {
        if (name == "transfer-encoding") {
            // Anything but plain chunked could be read two ways by two servers: refuse it, and
            // any framing HTTP/1.0 does not have.
            if (lowered(value) != "chunked" || m_chunked || m_request.minorVersion == 0)
                return fail(400);
            m_chunked = true;
        } else if (name == "content-length") {
            // Repeated lengths must match as text: "5" twice passes, "5" and "05" do not.
            if (hasLength && value != length)
                return fail(400);
            hasLength = true;
            length = value;
        }
    }
    if (m_chunked && hasLength)
        return fail(400);
    if (!m_chunked && hasLength) {
        // A value too big for size_t or above 1048576 gives 413; an empty one, a sign or trailing
        // text such as "5,5" gives 400. On success m_remaining holds the bytes still to come.
        auto [end, problem] = std::from_chars(length.data(), length.data() + length.size(), m_remaining);
        if (problem == std::errc::result_out_of_range || (problem == std::errc() && m_remaining > MAX_DRAINED))
            return fail(413);
        if (problem != std::errc() || end != length.data() + length.size())
            return fail(400);
    }
    const std::string expect = lowered(m_request.header("expect"));
    if (!expect.empty() && expect != "100-continue")
        return fail(417);
    // With no body to wait for, the request is complete at the end of its head, and no "100
    // Continue" is asked for.
    if (!m_chunked && m_remaining == 0) {
        m_state = State::Complete;
        return;
    }
    m_continue = m_request.minorVersion == 1 && !expect.empty();
    m_state = State::Body;
}

size_t RequestReader::feedBody(std::string_view bytes)
{
    if (m_chunked)
        return feedChunked(bytes);
    size_t taken = std::min(bytes.size(), m_remaining);
    keepBody(bytes.substr(0, taken));
    m_remaining -= taken;
    if (m_remaining == 0)
        m_state = State::Complete;
    return taken;
}

// Each call does one step, and feed() repeats it. "5\r\nhello\r\n0\r\n\r\n" goes from Size to Data
// with 5 bytes, to DataEnd for the line end after "hello", back to Size, then with size 0 to
// Trailer, where the empty line completes the request.
size_t RequestReader::feedChunked(std::string_view bytes)
{
    if (m_chunk == Chunk::Data) {
        size_t taken = std::min(bytes.size(), m_remaining);
        keepBody(bytes.substr(0, taken));
        m_remaining -= taken;
        if (m_remaining == 0)
            m_chunk = Chunk::DataEnd;
        return taken;
    }
    bool ended = false;
    size_t used = feedLine(bytes, ended);
    if (!ended || isDone())
        return used;
    std::string_view line = lineText(m_line);
    switch (m_chunk) {
    case Chunk::Size:
        chunkSizeLine();
        break;
    case Chunk::DataEnd:
        if (!line.empty())
            fail(400);
        m_chunk = Chunk::Size;
        break;
    case Chunk::Trailer:
        // Trailer lines are counted against MAX_HEAD in total and then dropped; they do not join
        // the headers.
        m_trailerBytes += m_line.size();
        if (m_trailerBytes > MAX_HEAD)
            fail(400);
        else if (line.empty())
            m_state = State::Complete;
        break;
    case Chunk::Data:
        break;
    }
    // Cleared only after the switch, as line and chunkSizeLine() read from m_line. An unfinished
    // line returns earlier and keeps its start for the next call.
    m_line.clear();
    return used;
}

// Gathers one line into m_line; `ended` once its "\n" came.
size_t RequestReader::feedLine(std::string_view bytes, bool& ended)
{
    size_t newline = bytes.find('\n');
    size_t taken = newline == std::string_view::npos ? bytes.size() : newline + 1;
    m_line.append(bytes.substr(0, taken));
    ended = newline != std::string_view::npos;
    if (m_line.size() > MAX_CHUNK_LINE)
        fail(400);
    return taken;
}

void RequestReader::chunkSizeLine()
{
    std::string_view line = lineText(m_line);
    // An extension after ';' is ignored: "1A;x=y" is read as 1A, which is 26 bytes.
    line = trimmedOfBlanks(line.substr(0, line.find(';')));
    size_t size = 0;
    auto [end, problem] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
    // Each accepted size fits in what is left of MAX_DRAINED, so m_received never passes it and
    // the subtraction cannot wrap. With 1048570 bytes received, a chunk of 6 is accepted and one
    // of 7 gives 413.
    if (problem == std::errc::result_out_of_range || (problem == std::errc() && size > MAX_DRAINED - m_received))
        return fail(413);
    if (line.empty() || problem != std::errc() || end != line.data() + line.size())
        return fail(400);
    m_remaining = size;
    m_chunk = size == 0 ? Chunk::Trailer : Chunk::Data;
}

void RequestReader::keepBody(std::string_view bytes)
{
    // The count never goes down, so once it is over MAX_BODY each later piece takes the first
    // branch too and the body does not start filling again. The request can still complete, marked
    // as too large.
    m_received += bytes.size();
    if (m_received > MAX_BODY) {
        m_request.bodyTooLarge = true;
        m_request.body.clear();
        m_request.body.shrink_to_fit();
    } else {
        m_request.body.append(bytes);
    }
}

void RequestReader::fail(int status)
{
    // The method, path and headers read so far stay in the request for whoever takes it.
    m_request.failure = status;
    m_request.body.clear();
    m_state = State::Failed;
}

}
