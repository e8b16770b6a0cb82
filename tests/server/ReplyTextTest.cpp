// A reply's text is exactly the JSON library's compact text, invalid UTF-8 replaced.

#include "server/http/Reply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace servertest {

namespace {

using http::Reply;

// Holds the server's own reply writer against the JSON library byte for byte, with libraryText
// giving the expected text. One test covers a list of values of different kinds; the other moves a
// special character through texts of growing length.
std::string libraryText(const Reply& reply)
{
    // By default the library throws on invalid UTF-8; with replace it writes the replacement
    // character instead.
    return reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TEST(ReplyTextTest, EveryKindOfValueReadsAsTheLibraryWritesIt)
{
    std::string controls;
    // Added one at a time because the first is a NUL, which would end a string literal.
    for (int c = 0; c < 0x20; ++c)
        controls += char(c);
    controls += "\x7f";
    const std::vector<Reply> values {
        nullptr, true, false, 0, -1, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(),
        1.5, 0.1, -0.0, 1e300, 100.0, std::nan(""), std::numeric_limits<double>::infinity(),
        "", "plain", "quote \" backslash \\ slash / end", controls,
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x82\xa1",           // UTF-8
        "bad \xff\xfe, cut \xc3, lone \x80 \"after\"",      // invalid UTF-8
        Reply::array(), Reply::object(),
        Reply::array({ 1, "two", nullptr, Reply::array({ 3.25 }) }),
        Reply { { "b", 1 }, { "a", "\"x\"" }, { "k\xc3\xa9y\n", Reply { { "inner", Reply::array() } } } },
        Reply { { "game_data", "{\"m_id\":\"1\",\"m_rows\":[\"AS\",\"BB\"]}" }, { "finished", 0 } },
    };
    for (std::size_t at = 0; at < values.size(); ++at)
        EXPECT_EQ(http::dumpReply(values[at]), libraryText(values[at])) << "value " << at;
}

TEST(ReplyTextTest, ACharacterToEscapeReadsAsTheLibraryWritesItAnywhereInALongText)
{
    for (const std::string special : { "\"", "\\", "\n", "\x01", "\x1f", " ", "\x7f", "\xc3\xa9", "\xff" }) {
        // Each length is tried with the character at each position, so a writer that takes several
        // bytes at a time meets it at the start, middle and end of a block.
        for (std::size_t length = 1; length <= 24; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text.replace(at, 1, special);
                // An object with the text as both key and value, so both are checked.
                const Reply value { { text, text } };
                ASSERT_EQ(http::dumpReply(value), libraryText(value)) << "at " << at << " of " << length;
            }
        }
    }
}

}

}
