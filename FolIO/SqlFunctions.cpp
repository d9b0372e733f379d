/*
 * Text matching and folding for SQLite queries, usable from C++ and from SQL. RegisterSqlFunctions
 * ties each SQL name to a callback, which looks at the argument types, views the SQLite values as
 * text without copying them and hands them to the public function of the same purpose. The
 * functions keep no state between calls, so equal arguments give equal results, as the
 * deterministic flag promises SQLite.
 */
#include "FolIO/SqlFunctions.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace FolIO {

namespace {

// The symbols that ignoring symbols removes, as code points.
constexpr std::array<UChar32, 13> kIgnoredSymbols = {
    0x0020, 0x002E, 0x002C, 0x003A, 0x003B, 0x3000, 0x3002, 0xFF0C, 0xFF1A, 0xFF1B, 0x3001, 0xFF0E, 0x2014};

bool IsIgnoredSymbol(UChar32 c)
{
    return std::find(kIgnoredSymbols.begin(), kIgnoredSymbols.end(), c) != kIgnoredSymbols.end();
}

// Blanks around a word: ASCII white space and the ideographic space that
// Chinese input methods type.
std::string_view TrimWord(std::string_view word)
{
    // This blank takes three bytes in UTF-8, so it is compared as a string and removed whole.
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    bool trimmed = true;
    // A pass takes at most one blank off each end, and the loop stops after a pass that found
    // none, so mixed runs of ASCII and ideographic blanks go too.
    while (trimmed && !word.empty()) {
        trimmed = false;
        if (std::string_view(" \t\r\n\f\v").find(word.front()) != std::string_view::npos) {
            word.remove_prefix(1);
            trimmed = true;
        } else if (word.starts_with(kIdeographicSpace)) {
            word.remove_prefix(kIdeographicSpace.size());
            trimmed = true;
        }
        // The front step may have taken the last character, and back() must not be called on an
        // empty view.
        if (word.empty())
            break;
        if (std::string_view(" \t\r\n\f\v").find(word.back()) != std::string_view::npos) {
            word.remove_suffix(1);
            trimmed = true;
        } else if (word.ends_with(kIdeographicSpace)) {
            word.remove_suffix(kIdeographicSpace.size());
            trimmed = true;
        }
    }
    return word;
}

std::string_view ValueText(sqlite3_value* value)
{
    // The text is fetched before its length: fetching may convert the value, and the byte count
    // then belongs to the converted UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

void MatchWordFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    // NULL gives 0 instead of NULL, so NOT MatchWord(...) is true for a record whose field is
    // NULL.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    sqlite3_result_int(context, MatchWord(ValueText(args[0]), ValueText(args[1])) ? 1 : 0);
}

void ContainsTextFunction(sqlite3_context* context, int count, sqlite3_value** args)
{
    const std::string_view pattern = ValueText(args[0]);
    for (int i = 1; i < count && !pattern.empty(); ++i) {
        if (sqlite3_value_type(args[i]) == SQLITE_NULL)
            continue;
        if (ContainsText(ValueText(args[i]), pattern)) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

// Bytes outside A-Z pass unchanged, so the bytes of multi-byte UTF-8 characters have to match
// exactly.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void RemoveBlankFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    // Numbers, blobs and NULL keep their own type, so they still sort and group as such.
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, args[0]);
        return;
    }
    const int mode = sqlite3_value_int(args[1]);
    const std::string folded = RemoveBlank(ValueText(args[0]), mode);
    // SQLITE_TRANSIENT makes SQLite take its own copy, because folded is gone when the callback
    // returns.
    sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

// Compares whole words: "a; b ;c" matches " b ", but "ab;c" does not match "a". A term that itself
// contains ";" cannot match, since no piece does.
bool MatchWord(std::string_view words, std::string_view term)
{
    term = TrimWord(term);
    // Without this check an empty term would equal the empty piece in "a;;b".
    if (term.empty())
        return false;
    while (true) {
        const std::size_t end = words.find(';');
        // When no ";" is left, end is npos and substr yields the whole rest, so the last word is
        // tested before the loop gives up.
        if (TrimWord(words.substr(0, end)) == term)
            return true;
        if (end == std::string_view::npos)
            return false;
        words.remove_prefix(end + 1);
    }
}

bool ContainsText(std::string_view text, std::string_view pattern)
{
    if (pattern.empty() || text.size() < pattern.size())
        return false;
    // Candidates start where either case of the pattern's first byte lies.
    const char lower = FoldAscii(pattern.front());
    const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
    const char* at = text.data();
    // The last start at which the pattern still fits: with 10 bytes of text and 3 of pattern,
    // offset 7. This keeps hit[i] below inside the text.
    const char* last = text.data() + (text.size() - pattern.size());
    while (at <= last) {
        const auto left = static_cast<std::size_t>(last - at) + 1;
        const auto* hit = static_cast<const char*>(std::memchr(at, lower, left));
        if (upper != lower) {
            // The other case is searched only in front of the first hit, so the nearer of the two
            // wins and no candidate is skipped.
            const std::size_t before = hit ? static_cast<std::size_t>(hit - at) : left;
            if (const auto* other = static_cast<const char*>(std::memchr(at, upper, before)))
                hit = other;
        }
        if (!hit)
            return false;
        std::size_t i = 1;
        while (i < pattern.size() && FoldAscii(hit[i]) == FoldAscii(pattern[i]))
            ++i;
        if (i == pattern.size())
            return true;
        // Going on one byte after the failed start keeps overlapping candidates: "aab" in "aaab"
        // fails at 0 and is found at 1.
        at = hit + 1;
    }
    return false;
}

// Works by code point. "A, b" becomes "Ab" with mode 1, "a, b" with mode 2 and "ab" with mode 3.
std::string RemoveBlank(std::string_view text, int mode)
{
    std::string folded;
    folded.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i forward even over malformed bytes, so the loop ends on any input.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // A byte that is no UTF-8 stays as it is.
            folded.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        if ((mode & kFoldSymbols) && IsIgnoredSymbol(c))
            continue;
        if (mode & kFoldCase)
            c = u_tolower(c);
        // c is a valid code point here, and U8_MAX_LENGTH bytes hold any.
        std::uint8_t encoded[U8_MAX_LENGTH];
        std::int32_t size = 0;
        U8_APPEND_UNSAFE(encoded, size, c);
        folded.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
    }
    return folded;
}

// Stops at the first name that fails and returns its code; names registered before it stay
// registered.
int RegisterSqlFunctions(sqlite3* db)
{
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(db, "MatchWord", 2, kFlags, nullptr, MatchWordFunction, nullptr, nullptr,
                                        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "ContainsText", -1, kFlags, nullptr, ContainsTextFunction, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "RemoveBlank", 2, kFlags, nullptr, RemoveBlankFunction, nullptr, nullptr,
                                        nullptr);
    return rc;
}

} // namespace FolIO
