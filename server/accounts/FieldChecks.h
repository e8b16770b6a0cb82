#pragma once
// Checks applied to form fields where they enter.

#include <string>
#include <string_view>

namespace accounts {

inline constexpr size_t MAX_EMAIL = 254;
inline constexpr size_t MAX_ALIAS = 40;
inline constexpr size_t MAX_LOCATION = 60;

// 32 lower-case hex digits: client-made player ids and password digests.
bool isLowerHex32(std::string_view text);
bool isLowerHex(std::string_view text, size_t length);

// The app's rule: somewhere in the text, [A-Za-z0-9.%+-]+ "@" [A-Za-z0-9.%+-]+ "." and two
// letters or digits.
bool matchesEmailPattern(std::string_view text);

bool isValidUtf8(std::string_view text);
// Characters, not bytes; only meaningful for valid UTF-8.
size_t utf8Length(std::string_view text);
// Where line breaks and tabs belong to the text: only in what a multi-line text box makes.
enum class TextKind { ONE_LINE, MULTI_LINE };
// Valid UTF-8 without control characters (C0, DEL and C1: NUL, escapes, line breaks); a multi-line
// text may hold CR, LF and TAB.
bool isPlainText(std::string_view text, TextKind kind = TextKind::ONE_LINE);

// ASCII letters lowered: e-mail addresses are looked up case-insensitively.
std::string emailKey(std::string_view email);

}
