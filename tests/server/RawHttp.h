#pragma once
// HTTP on a bare socket for tests that need what a library client hides: bytes sent back to
// back, a request trickled in, a connection watched until it closes, TLS with a test authority.

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace servertest {

struct RawReply {
    int status { 0 };
    std::vector<std::pair<std::string, std::string>> headers;   // names in lower case
    std::string body;

    std::string header(const std::string& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key == name)
                return value;
        }
        return {};
    }
};

// Takes one whole reply (Content-Length framed) off the front of the bytes; interim "100" replies are skipped.
inline std::optional<RawReply> takeReply(std::string& bytes)
{
    for (;;) {
        size_t end = bytes.find("\r\n\r\n");
        if (end == std::string::npos)
            return std::nullopt;
        RawReply reply;
        std::string head = bytes.substr(0, end);
        size_t lineEnd = head.find("\r\n");
        std::string statusLine = head.substr(0, lineEnd);
        reply.status = std::atoi(statusLine.substr(statusLine.find(' ') + 1).c_str());
        size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (at < head.size()) {
            size_t next = head.find("\r\n", at);
            std::string line = head.substr(at, next == std::string::npos ? std::string::npos : next - at);
            at = next == std::string::npos ? head.size() : next + 2;
            size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            reply.headers.emplace_back(name, value);
        }
        if (reply.status == 100) {
            bytes.erase(0, end + 4);
            continue;
        }
        size_t length = std::strtoul(reply.header("content-length").c_str(), nullptr, 10);
        if (bytes.size() < end + 4 + length)
            return std::nullopt;
        reply.body = bytes.substr(end + 4, length);
        bytes.erase(0, end + 4 + length);
        return reply;
    }
}

inline int connectLoopback(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

class RawConnection {
public:
    explicit RawConnection(int port) : m_fd(connectLoopback(port)) { }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool send(const std::string& bytes)
    {
        return m_fd >= 0 && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    // Says the client sends no more, keeping the connection open for the reply.
    bool shutdownWrite() { return m_fd >= 0 && ::shutdown(m_fd, SHUT_WR) == 0; }

    // The next reply, or nothing when none came whole within the time or the connection closed.
    std::optional<RawReply> reply(std::chrono::milliseconds wait = std::chrono::seconds(10))
    {
        auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (auto taken = takeReply(m_received))
                return taken;
            if (!receive(until))
                return std::nullopt;
        }
    }

    // True when the server closed the connection within the time; what it sent meanwhile is kept.
    bool closesWithin(std::chrono::milliseconds wait)
    {
        auto until = std::chrono::steady_clock::now() + wait;
        while (receive(until)) { }
        return m_closed;
    }

    const std::string& received() const { return m_received; }

private:
    bool receive(std::chrono::steady_clock::time_point until)
    {
        if (m_fd < 0 || m_closed)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd watched { m_fd, POLLIN, 0 };
        if (left <= 0 || poll(&watched, 1, int(left)) <= 0)
            return false;
        char buffer[16384];
        ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            m_closed = true;
            return false;
        }
        m_received.append(buffer, size_t(got));
        return true;
    }

    int m_fd;
    bool m_closed { false };
    std::string m_received;
};

// Sends one request over TLS, trusting only the authority in the PEM file and checking that the
// certificate names 127.0.0.1; the reply, or nothing when the exchange or the check failed.
inline std::optional<RawReply> tlsExchange(int port, const std::string& authorityFile, const std::string& request)
{
    int fd = connectLoopback(port);
    if (fd < 0)
        return std::nullopt;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = nullptr;
    std::optional<RawReply> reply;
    if (SSL_CTX_load_verify_locations(context, authorityFile.c_str(), nullptr) == 1 && (ssl = SSL_new(context))) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) == 1 && SSL_write(ssl, request.data(), int(request.size())) == int(request.size())) {
            std::string received;
            char buffer[16384];
            int got = 0;
            while ((got = SSL_read(ssl, buffer, sizeof buffer)) > 0)
                received.append(buffer, size_t(got));
            reply = takeReply(received);
        }
    }
    ERR_clear_error();
    SSL_free(ssl);
    SSL_CTX_free(context);
    ::close(fd);
    return reply;
}

}
