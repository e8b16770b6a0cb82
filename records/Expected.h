#pragma once
// A value or the reason there is none: how a strict reading of a record refuses bad input without throwing.

#include <optional>
#include <string>
#include <utility>

namespace records {

// The refusal of an operation: a sentence a person can read.
struct Failure {
    std::string message;
};

inline Failure fail(std::string message) { return Failure { std::move(message) }; }

// A value, or the reason there is none; the engine reports bad input this way instead of throwing.
template <class T>
class Expected {
public:
    Expected(T value)
        : m_value(std::move(value))
    {
    }
    Expected(Failure failure)
        : m_error(std::move(failure.message))
    {
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    const std::string& error() const { return m_error; }

private:
    std::optional<T> m_value;
    std::string m_error;
};

}
