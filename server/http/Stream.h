#pragma once
// A connection's byte stream for the front: plain TCP, or TLS over it. Never blocks: an
// operation that cannot go on says which readiness of the socket it waits for.

#include <cstddef>
#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace http {

enum class IoStatus { Done, WantRead, WantWrite, Closed, Failed };

struct IoResult {
    IoStatus status;
    size_t bytes { 0 };
};

class Stream {
public:
    explicit Stream(int fd) : m_fd(fd) { }
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    int fd() const { return m_fd; }
    virtual IoStatus handshake() { return IoStatus::Done; }
    virtual IoResult read(char* data, size_t size);
    virtual IoResult write(const char* data, size_t size);
    // Sends what ends our side; the peer's bytes may still be read.
    virtual void shutdownWrite();

private:
    int m_fd;
};

// The server's certificate and key, loaded once at start.
class TlsContext {
public:
    // Throws ConfigError naming the config key ("tlsCertificate", "tlsKey") and the reason.
    TlsContext(const std::string& certificateFile, const std::string& keyFile);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // A TLS stream over the accepted socket, which it now owns; nullptr when none can be made.
    std::unique_ptr<Stream> accept(int fd) const;

private:
    SSL_CTX* m_context { nullptr };
};

}
