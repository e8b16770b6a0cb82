/*
 * Reads and writes a connection's socket without waiting, either directly or through OpenSSL, and
 * reports each outcome as an IoStatus. TlsContext loads the certificate and key once, and its
 * accept() makes a TlsStream for each socket. Calls on a TlsStream go through statusOf(), which
 * turns OpenSSL's answer into the same statuses plain TCP gives, so the caller can treat both
 * alike. A Stream owns its descriptor and closes it when destroyed.
 */
#include "server/http/Stream.h"

#include "server/http/Config.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

namespace http {

namespace {

bool wouldBlock(int error)
{
    // An interrupted call counts as not ready, so the caller tries again instead of dropping the
    // connection.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

std::string openSslReason()
{
    // Takes the oldest queued error, usually the root cause, and drops the rest so they cannot be
    // blamed on a later call.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return "not accepted";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

void requireReadable(const char* key, const std::string& path)
{
    if (path.empty())
        throw ConfigError(std::string("config: \"") + key + "\" is missing");
    // Opened here first so that the message can give the system's reason and the config key.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ConfigError(std::string("config: \"") + key + "\": cannot read " + path + ": " + std::strerror(errno));
}

class TlsStream : public Stream {
public:
    TlsStream(int fd, SSL* ssl) : Stream(fd), m_ssl(ssl) { }
    // Runs before the base destructor closes the socket. SSL_set_fd() leaves the descriptor with
    // its caller, so it is closed once.
    ~TlsStream() override { SSL_free(m_ssl); }

    IoStatus handshake() override
    {
        // SSL_get_error() also looks at the thread's error queue, so an error left by another
        // connection would make this one seem failed. The other calls clear it for the same
        // reason.
        ERR_clear_error();
        int done = SSL_do_handshake(m_ssl);
        return done == 1 ? IoStatus::Done : statusOf(done);
    }

    IoResult read(char* data, size_t size) override
    {
        ERR_clear_error();
        size_t bytes = 0;
        int done = SSL_read_ex(m_ssl, data, size, &bytes);
        return done == 1 ? IoResult { IoStatus::Done, bytes } : IoResult { statusOf(done) };
    }

    IoResult write(const char* data, size_t size) override
    {
        ERR_clear_error();
        size_t bytes = 0;
        int done = SSL_write_ex(m_ssl, data, size, &bytes);
        return done == 1 ? IoResult { IoStatus::Done, bytes } : IoResult { statusOf(done) };
    }

    void shutdownWrite() override
    {
        ERR_clear_error();
        // Sends the TLS closing alert without waiting for the peer's; it has to go out before the
        // socket's sending side is shut.
        SSL_shutdown(m_ssl);
        ERR_clear_error();
        Stream::shutdownWrite();
    }

private:
    IoStatus statusOf(int done)
    {
        int error = SSL_get_error(m_ssl, done);
        // Saved before ERR_clear_error(), which could change errno.
        int saved = errno;
        ERR_clear_error();
        switch (error) {
        // A write may need the socket to become readable and a read may need it writable, so the
        // caller must follow the status and not the operation it called.
        case SSL_ERROR_WANT_READ: return IoStatus::WantRead;
        case SSL_ERROR_WANT_WRITE: return IoStatus::WantWrite;
        case SSL_ERROR_ZERO_RETURN: return IoStatus::Closed;
        case SSL_ERROR_SYSCALL: return wouldBlock(saved) ? IoStatus::WantRead : IoStatus::Closed;
        default: return IoStatus::Failed;
        }
    }

    SSL* m_ssl;
};

}

Stream::~Stream()
{
    ::close(m_fd);
}

IoResult Stream::read(char* data, size_t size)
{
    // The size must not be zero: recv() would then return 0, which is taken as the peer having
    // closed.
    ssize_t got = ::recv(m_fd, data, size, 0);
    if (got > 0)
        return { IoStatus::Done, size_t(got) };
    if (got == 0)
        return { IoStatus::Closed };
    return { wouldBlock(errno) ? IoStatus::WantRead : IoStatus::Failed };
}

IoResult Stream::write(const char* data, size_t size)
{
    // MSG_NOSIGNAL makes a closed peer an error result; without it SIGPIPE could end the process.
    ssize_t sent = ::send(m_fd, data, size, MSG_NOSIGNAL);
    if (sent >= 0)
        return { IoStatus::Done, size_t(sent) };
    return { wouldBlock(errno) ? IoStatus::WantWrite : IoStatus::Failed };
}

void Stream::shutdownWrite()
{
    ::shutdown(m_fd, SHUT_WR);
}

TlsContext::TlsContext(const std::string& certificateFile, const std::string& keyFile)
{
    requireReadable("tlsCertificate", certificateFile);
    requireReadable("tlsKey", keyFile);
    m_context = SSL_CTX_new(TLS_server_method());
    if (!m_context)
        throw ConfigError("config: \"tlsCertificate\": TLS is not available: " + openSslReason());
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    SSL_CTX_set_options(m_context, SSL_OP_NO_RENEGOTIATION);
    // Partial writes let a call report what it has sent so far. The moving buffer mode allows a
    // retry from another address, as when the caller's buffer was reallocated; the bytes must
    // still be the same.
    SSL_CTX_set_mode(m_context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    std::string problem;
    if (SSL_CTX_use_certificate_chain_file(m_context, certificateFile.c_str()) != 1)
        problem = "config: \"tlsCertificate\": " + certificateFile + " is not a usable certificate: " + openSslReason();
    else if (SSL_CTX_use_PrivateKey_file(m_context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        problem = "config: \"tlsKey\": " + keyFile + " is not a usable private key: " + openSslReason();
    else if (SSL_CTX_check_private_key(m_context) != 1)
        problem = "config: \"tlsKey\": " + keyFile + " does not belong to the certificate in \"tlsCertificate\"";
    if (!problem.empty()) {
        // A constructor that throws gets no destructor call, so the context is freed by hand.
        SSL_CTX_free(m_context);
        throw ConfigError(problem);
    }
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_context);
}

std::unique_ptr<Stream> TlsContext::accept(int fd) const
{
    SSL* ssl = SSL_new(m_context);
    if (!ssl || SSL_set_fd(ssl, fd) != 1) {
        // The socket is closed on failure as well, so the caller must not close it. SSL_free()
        // accepts null.
        SSL_free(ssl);
        ::close(fd);
        return nullptr;
    }
    SSL_set_accept_state(ssl);
    return std::make_unique<TlsStream>(fd, ssl);
}

}
