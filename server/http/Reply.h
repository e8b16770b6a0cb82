#pragma once
// Script replies: JSON objects whose keys keep the order they were set in.

#include <nlohmann/json.hpp>

#include <exception>
#include <string>

namespace http {

using Reply = nlohmann::ordered_json;

inline constexpr const char* RELOGIN_MESSAGE = "Please log in again.";

// {"result":false,"message":...}
Reply refusal(const std::string& message);
// {"result":false,"message":"Please log in again.","relogin":true}
Reply reloginRefusal();

// Thrown from anywhere inside a handler to answer with this reply; the request's transaction,
// if any, rolls back.
class Refusal : public std::exception {
public:
    explicit Refusal(Reply reply) : m_reply(std::move(reply)) { }
    explicit Refusal(const std::string& message) : m_reply(refusal(message)) { }
    explicit Refusal(const char* message) : m_reply(refusal(message)) { }
    static Refusal relogin() { return Refusal(reloginRefusal()); }

    const Reply& reply() const { return m_reply; }
    const char* what() const noexcept override { return "refused"; }

private:
    Reply m_reply;
};

// The reply's text; invalid UTF-8 from a form is replaced, never thrown on.
std::string dumpReply(const Reply& reply);

}
