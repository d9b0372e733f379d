// The database password is kept as a salted hash; clear-text values of older
// versions are still recognised.

#include "FolIO/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHashTest, HashIsSaltedAndNeverTheText)
{
    // The password ends in plain ASCII so that the search below would find it if it had been
    // stored as it is.
    const std::string first = FolIO::HashPassword("密码 secret");
    const std::string second = FolIO::HashPassword("密码 secret");
    EXPECT_NE(first, second) << "each hash has its own salt";
    EXPECT_EQ(first.find("secret"), std::string::npos);
    EXPECT_TRUE(first.starts_with("pbkdf2-sha256$"));
    EXPECT_TRUE(FolIO::IsPasswordHash(first));
    EXPECT_EQ(FolIO::HashPassword(""), "") << "no password stays no password";
}

TEST(PasswordHashTest, CheckAcceptsOnlyTheRightPassword)
{
    const std::string stored = FolIO::HashPassword("密码 secret");
    std::string damaged = stored;
    // Changes the last character in either case: '0' becomes '1', and anything else becomes '0'.
    // Length and fields stay as they were, so only the comparison can notice.
    damaged.back() = damaged.back() == '0' ? '1' : '0';
    // A value that carries the scheme's prefix must fail when its fields are missing or absurd,
    // and not fall back to being compared as clear text. An empty stored value means no password
    // and matches only an empty one.
    const struct {
        const char* label;
        std::string stored;
        std::string given;
        bool right;
    } cases[] = {
        {"right password", stored, "密码 secret", true},
        {"wrong password", stored, "密码 Secret", false},
        {"empty against a password", stored, "", false},
        {"damaged hash", damaged, "密码 secret", false},
        {"scheme without fields", "pbkdf2-sha256$", "", false},
        {"absurd iteration count", "pbkdf2-sha256$999999999$00$00", "x", false},
        {"legacy clear text, right", "abc123", "abc123", true},
        {"legacy clear text, wrong", "abc123", "abc124", false},
        {"legacy clear text, prefix only", "abc123", "abc", false},
        {"no password, empty given", "", "", true},
        {"no password, text given", "", "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FolIO::CheckPassword(c.stored, c.given), c.right);
    }
    EXPECT_FALSE(FolIO::IsPasswordHash("abc123")) << "a legacy value is hashed after its first right check";
    // Fits HashPassword, which gives an empty string back for an empty password.
    EXPECT_FALSE(FolIO::IsPasswordHash(""));
}

} // namespace
