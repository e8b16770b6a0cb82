/*
 * Sends one mail over SMTP with libcurl and reports the outcome as text. deliver checks the
 * recipient, has smtpMessage build the complete message and sets up a handle for a single
 * transfer, during which libcurl calls readMessage to fetch the text piece by piece. The caller is
 * blocked until the transfer ends or runs into a time limit, and a failure is returned, not
 * retried.
 */
#include "server/accounts/SmtpRelay.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace accounts {

namespace {

constexpr long CONNECT_SECONDS = 10;
constexpr long TRANSFER_SECONDS = 60;

// The text is held by reference, so the message must outlive the transfer; `sent` is how far it
// has been read.
struct Upload {
    const std::string& text;
    size_t sent { 0 };
};

// libcurl's read callback. A message of 100000 bytes read through a buffer of 65536 gives 65536,
// then 34464, then 0, which libcurl takes as the end.
size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    size_t length = std::min(size * count, upload->text.size() - upload->sent);
    std::memcpy(buffer, upload->text.data() + upload->sent, length);
    upload->sent += length;
    return length;
}

bool hasLineBreakOrControl(const std::string& text)
{
    // Read as unsigned: with a signed char, the bytes of UTF-8 letters would be negative and count
    // as controls.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// "Name <a@b>" or "a@b" as the envelope's "<a@b>".
std::string envelopeAddress(const std::string& address)
{
    size_t open = address.rfind('<');
    size_t close = address.rfind('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return address.substr(open, close - open + 1);
    return "<" + address + ">";
}

bool isAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// Three bytes make 24 bits, written as four characters of 6 bits each, with '=' for those that
// have no byte behind them: "Hi" becomes "SGk=".
std::string base64(const std::string& text)
{
    static const char* ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        unsigned value = unsigned((unsigned char)text[i]) << 16;
        if (i + 1 < text.size())
            value |= unsigned((unsigned char)text[i + 1]) << 8;
        if (i + 2 < text.size())
            value |= unsigned((unsigned char)text[i + 2]);
        out += ALPHABET[(value >> 18) & 63];
        out += ALPHABET[(value >> 12) & 63];
        out += i + 1 < text.size() ? ALPHABET[(value >> 6) & 63] : '=';
        out += i + 2 < text.size() ? ALPHABET[value & 63] : '=';
    }
    return out;
}

// Text beyond ASCII is wrapped as a MIME encoded word, so that the header line itself stays ASCII:
// "é" becomes "=?UTF-8?B?w6k=?=".
std::string headerText(const std::string& text)
{
    return isAscii(text) ? text : "=?UTF-8?B?" + base64(text) + "?=";
}

// Dropping each '\r' first keeps line ends from doubling: "a\n" and "a\r\n" both come out as
// "a\r\n".
std::string crlfLines(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}

std::string smtpMessage(const Mail& mail, const std::string& from, std::int64_t now)
{
    std::string domain = from.substr(from.rfind('@') + 1);
    if (size_t close = domain.find('>'); close != std::string::npos)
        domain.resize(close);
    std::string body = crlfLines(mail.body);
    // The body must end on a full line; an empty one becomes a single CRLF.
    if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0)
        body += "\r\n";
    return "Date: " + formatUtc(now, "%a, %d %b %Y %H:%M:%S +0000") + "\r\nFrom: " + from + "\r\nTo: " + mail.recipient + "\r\nSubject: " + headerText(mail.subject)
        + "\r\nMessage-ID: <" + mail.fileName + "@" + domain + ">\r\nMIME-Version: 1.0\r\n"
        + "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + body;
}

SmtpRelay::SmtpRelay(http::SmtpSettings settings)
    : m_settings(std::move(settings))
{
    // libcurl's global setup must come before the first handle and run once, even when several
    // relays are built on different threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string SmtpRelay::deliver(const Mail& mail, std::int64_t now) const
{
    // An address that could smuggle a command into the dialogue is never sent.
    if (hasLineBreakOrControl(mail.recipient) || mail.recipient.find_first_of("<>") != std::string::npos)
        return "the address cannot be sent to";
    std::string message = smtpMessage(mail, m_settings.from, now);
    Upload upload { message };
    CURL* easy = curl_easy_init();
    if (!easy)
        return "cannot start the mail transfer";
    char error[CURL_ERROR_SIZE] {};
    // libcurl does not copy this list, so it is freed only after the transfer. The address text is
    // copied into it, so the temporary string may go.
    curl_slist* recipients = curl_slist_append(nullptr, envelopeAddress(mail.recipient).c_str());
    std::string sender = envelopeAddress(m_settings.from);
    curl_easy_setopt(easy, CURLOPT_URL, m_settings.url.c_str());
    // A configured URL with another scheme makes the transfer fail.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(easy, CURLOPT_READDATA, &upload);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    // CURLUSESSL_ALL makes the transfer fail when the relay offers no STARTTLS, instead of going
    // on unencrypted.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, m_settings.startTls ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_settings.caFile.c_str());
    if (!m_settings.username.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_settings.username.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_settings.password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, CONNECT_SECONDS);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, TRANSFER_SECONDS);
    // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    CURLcode result = curl_easy_perform(easy);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(easy);
    if (result == CURLE_OK)
        return "";
    // The buffer starts empty, so an empty text means libcurl wrote no detail and the general text
    // for the code is used.
    return error[0] ? error : curl_easy_strerror(result);
}

}
