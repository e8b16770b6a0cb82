#include "app/scripts/shell/Digest.h"

#include "BuildSettings.h"
#include "platform/Digest.h"

#include <gtest/gtest.h>

#include <set>

namespace {

bool isLowerHex32(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(Digest, Md5StandardVectors)
{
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
        { "secret", "c9fead74dfd2bb631c862e800c58999b", "bdd55a9d9008cd5b247382d51aabdb17",
            "bf7893810d7b9e92461dc3555210233e" },
        { "", "5ccb0e0655a66c7026cc6ef401f57608", "36fb40189026330d5f5346b356458e8c",
            "370e7783e19593229c717c5b85ddde05" },
    };
    for (const Case& c : cases) {
        std::string digest = app::digestPassword(c.password, "S4LTW9Q2ZKX");
        EXPECT_EQ(digest, c.rounds1023) << c.password;
        EXPECT_NE(digest, c.rounds1022);
        EXPECT_NE(digest, c.rounds1024);
        EXPECT_EQ(platform::md5Hex(c.rounds1022), c.rounds1023);
    }
}

TEST(Digest, BuildSaltIsTheDefault)
{
    EXPECT_EQ(app::digestPassword("pw"), app::digestPassword("pw", buildsettings::PASSWORD_SALT));
    EXPECT_TRUE(isLowerHex32(app::digestPassword("pw")));
    EXPECT_EQ(app::digestPassword("pw"), app::digestPassword("pw"));
    EXPECT_NE(app::digestPassword("pw"), app::digestPassword("pw "));
}

TEST(Digest, IdsNeverRepeatOnAStoppedClock)
{
    app::IdGenerator ids([] { return int64_t { 1700000000000 }; });
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string id = ids.generateUniqueID("123456");
        EXPECT_TRUE(isLowerHex32(id)) << id;
        EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
    }
    app::IdGenerator other([] { return int64_t { 1700000000000 }; });
    EXPECT_EQ(seen.count(other.generateUniqueID("123456")), 0u);
}

}
