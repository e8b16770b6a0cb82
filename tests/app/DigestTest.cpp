/*
 * Checks the hashing behind logins and generated ids. Plain MD5 is compared with known vectors
 * first, then the salted, repeated password digest built on it, and then a login typed key by key
 * whose request must carry that digest. The last test runs the id generator on a clock that stands
 * still.
 */
#include "LoginHarness.h"

#include "app/scripts/shell/Digest.h"

#include "BuildSettings.h"
#include "platform/Digest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the length as well as the characters, since an empty string would pass the character
// search alone.
bool isLowerHex32(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(Digest, Md5StandardVectors)
{
    // The last two inputs, 62 and 80 bytes, need a second 64-byte block: MD5 adds at least 9 bytes
    // of padding and length, so 55 bytes is the most that fits in one.
    const std::pair<const char*, const char*> vectors[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (auto [text, digest] : vectors)
        EXPECT_EQ(platform::md5Hex(text), digest) << text;
}

// Values computed independently: the password and salt, MD5 as lower-case hex, 1022, 1023 and 1024 times.
TEST(Digest, PasswordDigestIsExactly1023Rounds)
{
    struct Case {
        const char* password;
        const char* rounds1022;
        const char* rounds1023;
        const char* rounds1024;
    };
    const Case cases[] = {
        { "secret", "c9db75162555bc91df1dc916cfd109f7", "bd1b503d572f1dc3fa5f415ca50d47d9",
            "bf7893810d7b9e92461dc3555210233e" },
        { "", "5ccb0e0655a66c7026cc6ef401f57608", "36fb40189026330d5f5346b356458e8c",
            "370e7783e19593229c717c5b85ddde05" },
    };
    for (const Case& c : cases) {
        std::string digest = app::digestPassword(c.password, "S4LTW9Q2ZKX");
        EXPECT_EQ(digest, c.rounds1023) << c.password;
        // The neighbouring counts are listed so that a loop running one round too few or too many
        // is recognised.
        EXPECT_NE(digest, c.rounds1022);
        EXPECT_NE(digest, c.rounds1024);
        // Hashing the text of round 1022 gives round 1023, so each round takes the hex characters
        // of the one before and not its 16 raw bytes.
        EXPECT_EQ(platform::md5Hex(c.rounds1022), c.rounds1023);
    }
}

// Values computed independently. The password is hashed as the bytes of its UTF-8 text; with the
// 11-character salt, 44 and 45 characters are the last that fit one MD5 block and the first that do not.
TEST(Digest, PasswordsOfEveryKind)
{
    // The text is hashed as it stands, without Unicode normalisation or form encoding, so "&", "%"
    // and a newline count as themselves. For the block limit, 44 + 11 + 9 bytes make exactly 64,
    // and 45 characters make 65.
    const std::pair<std::string, const char*> cases[] = {
        { "p\u00e4ssw\u00f6rd \u00fc", "de47669340e5f0b87c94bab140f45aa6" },
        { "\u5bc6\u7801\U0001F511", "f96e13ce5cd64ee7048b62b5c9d8a568" },
        { "e\u0301", "c3f354c7ab96f276a3e296300567502f" }, // a decomposed accent is not the composed one
        { "\u00e9", "db8e2825e8e692ec7680ab2d32fe4efd" },
        { "a b&c=d+e%f\n", "abf9aa96cc55c9dfa77289ab0de58932" },
        { std::string(44, 'x'), "e3df3caea40206b0bae58e964bfd1748" },
        { std::string(45, 'x'), "c42174ef2cb9c2665440ac9e5a285fb4" },
    };
    for (const auto& [password, digest] : cases)
        EXPECT_EQ(app::digestPassword(password, "S4LTW9Q2ZKX"), digest) << password;
}

// What the keyboard types into the password field, letter by letter, is what is digested: a deletion takes
// the whole last letter, however many bytes it has.
TEST(Digest, ALoginSendsTheDigestOfThePasswordAsTyped)
{
    logintest::LoginApp app;
    ASSERT_TRUE(app.driver().type("Email", "a@b.com"));
    // Typing nothing puts the focus on the field, so the queued keys below land in it.
    ASSERT_TRUE(app.driver().type("Password", ""));
    for (const char* key : { "p", "\u00e4", "ss", "w", "\u00f6", "r", "d", " ", "\u00fc", "\u20ac" })
        app.runtime().queueTextInput({ platform::TextInputKind::Text, key });
    // Removes the euro sign, which is three bytes in UTF-8; dropping a single byte would leave
    // broken text and another digest.
    app.runtime().queueTextInput({ platform::TextInputKind::Backspace, "" });
    app.driver().idle();
    ASSERT_TRUE(app.driver().tap("Submit"));
    app.driver().idle();
    auto bodies = app.bodiesTo("login.php");
    ASSERT_EQ(bodies.size(), 1u);
    // The comparison stops before the key field. In the address "@" and "." are percent-encoded,
    // while a hex digest needs no encoding.
    EXPECT_EQ(bodies[0].substr(0, bodies[0].find("&key=")),
        "email=a%40b%2Ecom&password=" + app::digestPassword("p\u00e4ssw\u00f6rd \u00fc"));
}

TEST(Digest, BuildSaltIsTheDefault)
{
    EXPECT_EQ(app::digestPassword("pw"), app::digestPassword("pw", buildsettings::PASSWORD_SALT));
    EXPECT_TRUE(isLowerHex32(app::digestPassword("pw")));
    EXPECT_EQ(app::digestPassword("pw"), app::digestPassword("pw"));
    // A trailing space changes the digest, so passwords are not trimmed.
    EXPECT_NE(app::digestPassword("pw"), app::digestPassword("pw "));
}

TEST(Digest, IdsNeverRepeatOnAStoppedClock)
{
    // With the time and the prefix both fixed, the ids can differ only through something the
    // generator adds itself.
    app::IdGenerator ids([] { return int64_t { 1700000000000 }; });
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string id = ids.generateUniqueID("123456");
        EXPECT_TRUE(isLowerHex32(id)) << id;
        EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
    }
    // A second generator with the same clock and prefix must not repeat the first one's ids, so a
    // counter starting from the same value would not be enough.
    app::IdGenerator other([] { return int64_t { 1700000000000 }; });
    EXPECT_EQ(seen.count(other.generateUniqueID("123456")), 0u);
}

}
