/*
 * Pins the form encoding of request values: app::urlencode is checked value by value, then
 * app::FormBody is checked to put its values through the same encoding while joining the fields
 * with "&" in the order they were added.
 */
#include "app/scripts/shell/Urlencode.h"

#include <gtest/gtest.h>

namespace {

TEST(RequestEncoding, UrlencodeTable)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // A line feed becomes CR LF whatever stands before it, so "\r\n" comes out as %0D%0D%0A. The
    // explicit length of 3 keeps the zero byte inside the last input.
    const Case cases[] = {
        { "Joe's 2 cards\n", "Joe%27s+2+cards%0D%0A" },
        { "abcXYZ019", "abcXYZ019" },
        { "a b  c", "a+b++c" },
        { "&=+%", "%26%3D%2B%25" },
        { "me+you@example.com", "me%2Byou%40example%2Ecom" },
        { "\xC3\xA9", "%C3%A9" },
        { "\xC3\xBC", "%C3%BC" },
        { "line1\nline2\r\n", "line1%0D%0Aline2%0D%0D%0A" },
        { "", "" },
        { "{\"m_win\":1}", "%7B%22m%5Fwin%22%3A1%7D" },
        { std::string("a\0b", 3), "a%00b" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::urlencode(std::string_view(c.input)), c.expected) << "input: " << c.input;
}

TEST(RequestEncoding, AbsentStaysAbsent)
{
    EXPECT_FALSE(app::urlencode(std::optional<std::string>()).has_value());
    EXPECT_EQ(app::urlencode(std::optional<std::string>("a b")), "a+b");
}

TEST(RequestEncoding, BodyEncodesEveryValueOnceInOrder)
{
    app::FormBody body;
    body.add("email", "a+b@c.d").add("password", "0123abcdef").add("version", 217).add("data", "{\"a\":\"x y\"}");
    EXPECT_EQ(body.text(), "email=a%2Bb%40c%2Ed&password=0123abcdef&version=217&data=%7B%22a%22%3A%22x+y%22%7D");
    // value() gives back the text as it was added, not its encoded form.
    EXPECT_EQ(body.value("email"), "a+b@c.d");
    EXPECT_FALSE(body.has("session"));
}

TEST(RequestEncoding, EmptyBodyAndEmptyValues)
{
    EXPECT_EQ(app::FormBody().text(), "");
    EXPECT_TRUE(app::FormBody().isEmpty());
    EXPECT_EQ(app::FormBody().add("playerID", "").add("key", "K").text(), "playerID=&key=K");
}

}
