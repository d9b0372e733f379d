/*
 * Turns a password into a salted PBKDF2 text for storage and checks a given password against a
 * stored value. HashPassword writes scheme, iteration count, salt and hash into one string;
 * CheckPassword parses that string and repeats the derivation with the same salt and count, then
 * compares the bytes. A stored value without the scheme prefix is compared directly with the given
 * text.
 */
#include "FolIO/PasswordHash.h"

#include "Platform/ComError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace FolIO {

namespace {

// The prefix decides how CheckPassword reads a value, so changing it would make existing hashes be
// compared as plain text.
constexpr std::string_view kScheme = "pbkdf2-sha256$";
// About 0.2 s on a desktop machine: slow for a guesser, unnoticed when a
// database opens. Stored with each hash, so it can rise later.
constexpr int kIterations = 310000;
// A stored value comes from a file; an absurd count must not hang the
// program.
constexpr int kMaxIterations = 10000000;
// ParseHash accepts exactly these sizes, 32 hex digits of salt and 64 of hash, so a change to
// either makes values already stored unreadable.
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;

std::string ToHex(const std::vector<unsigned char>& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

std::optional<std::vector<unsigned char>> FromHex(std::string_view text, std::size_t size)
{
    if (text.size() != size * 2)
        return std::nullopt;
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
        // from_chars stops at the first character that is no hex digit, so "4g" yields 4 with one
        // character left over; the end check rejects it.
        if (ec != std::errc() || end != text.data() + 2 * i + 2)
            return std::nullopt;
        bytes[i] = static_cast<unsigned char>(value);
    }
    return bytes;
}

std::vector<unsigned char> Derive(std::string_view clear, const std::vector<unsigned char>& salt, int iterations)
{
    std::vector<unsigned char> hash(kHashSize);
    if (PKCS5_PBKDF2_HMAC(clear.data(), static_cast<int>(clear.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data())
        != 1)
        ThrowIfFailed(E_FAIL, "the password hash could not be computed", "PasswordHash");
    return hash;
}

struct StoredHash {
    int iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

std::optional<StoredHash> ParseHash(std::string_view stored)
{
    if (!stored.starts_with(kScheme))
        return std::nullopt;
    stored.remove_prefix(kScheme.size());
    const std::size_t first = stored.find('$');
    // A missing first separator is carried on as npos, so one test below covers both.
    const std::size_t second = first == std::string_view::npos ? first : stored.find('$', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    StoredHash parsed;
    const std::string_view count = stored.substr(0, first);
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), parsed.iterations);
    // The whole part must be a number: "310000x" fails the end check, and a count too large for
    // int fails through the error code.
    if (ec != std::errc() || end != count.data() + count.size() || parsed.iterations < 1
        || parsed.iterations > kMaxIterations)
        return std::nullopt;
    auto salt = FromHex(stored.substr(first + 1, second - first - 1), kSaltSize);
    auto hash = FromHex(stored.substr(second + 1), kHashSize);
    if (!salt || !hash)
        return std::nullopt;
    parsed.salt = std::move(*salt);
    parsed.hash = std::move(*hash);
    return parsed;
}

bool SameBytes(const void* a, const void* b, std::size_t size)
{
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so the duration does
    // not show how many bytes matched.
    return CRYPTO_memcmp(a, b, size) == 0;
}

} // namespace

std::string HashPassword(std::string_view clear)
{
    if (clear.empty())
        return {};
    // A new salt for each call gives the same password a different text every time, so stored
    // values have to be compared through CheckPassword.
    std::vector<unsigned char> salt(kSaltSize);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        ThrowIfFailed(E_FAIL, "no random salt for the password hash", "PasswordHash");
    return std::string(kScheme) + std::to_string(kIterations) + "$" + ToHex(salt) + "$"
        + ToHex(Derive(clear, salt, kIterations));
}

bool CheckPassword(std::string_view stored, std::string_view given)
{
    if (stored.empty())
        return given.empty();
    if (stored.starts_with(kScheme)) {
        const std::optional<StoredHash> parsed = ParseHash(stored);
        // A damaged hash matches no password; it does not fall through to the direct comparison,
        // where the stored text itself would be accepted.
        if (!parsed)
            return false;
        const std::vector<unsigned char> hash = Derive(given, parsed->salt, parsed->iterations);
        return SameBytes(hash.data(), parsed->hash.data(), kHashSize);
    }
    // The sizes are compared first because SameBytes reads the same number of bytes from both
    // sides.
    return stored.size() == given.size() && SameBytes(stored.data(), given.data(), given.size());
}

bool IsPasswordHash(std::string_view stored)
{
    // Looks at the prefix alone, so a damaged hash also counts as one here although CheckPassword
    // refuses it.
    return stored.starts_with(kScheme);
}

} // namespace FolIO
