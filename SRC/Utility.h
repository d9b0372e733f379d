#pragma once
// Small free functions shared across the program: substring search, the
// Chinese ordering of texts by pinyin, URL escaping, time stamps, the program
// folder and version probes. All text is UTF-8.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>

// The first occurrence of `pattern` in `text`, or null when there is none.
// The text itself when the pattern is null or empty, and when the text is.
const char* FindString(const char* text, const char* pattern);
// The same, with A-Z matching a-z. Other characters, accented and Chinese
// letters included, must match exactly: no locale tables are needed.
const char* FindStringNoCase(const char* text, const char* pattern);

// -1, 0 or 1: texts in the order of a Chinese dictionary. Position by
// position, ideographs go by pinyin, every other character sorts before
// every ideograph, and two non-ideographs by their UTF-16 code units; a text
// that is the beginning of the other sorts first.
int ComparePinyin(std::string_view a, std::string_view b);

// A value of a statistics list and how often it occurs.
using TextCount = std::pair<std::string, int>;
// Sort predicates for such lists: by the text in pinyin order (strict, so
// equal texts are not before each other), or by count, largest first.
bool LessByPinyin(const TextCount& a, const TextCount& b);
bool GreaterByCount(const TextCount& a, const TextCount& b);

// Escapes % & ^ ` { } | ] [ " < > and \ as %XX. Blanks and non-ASCII text
// stay as they are: the callers put the result into addresses that the
// browser completes itself.
std::string EncodeUrlChars(std::string_view text);

// The version of the installed word processor and web browser. Neither is
// installed on this platform, so both are empty.
std::string GetWordVersion();
std::string GetIEVersion();

// The local wall-clock time in milliseconds, counted as if it were UTC from
// 1970-01-01 00:00: the services that receive it compare it with their own
// local clock, not with the true instant.
std::int64_t GetTimeStamp();
// The same number in decimal.
std::string GetTimeStampText();
// The stamp of a given local time.
std::int64_t LocalTimeStamp(const std::tm& local, int milliseconds);

// The integer at the start of a text as C's atoi reads it: blanks, an
// optional sign, digits; anything else ends the number, no digits read as
// 0, and a value past the int range stops at its end.
int ParseLeadingInt(std::string_view text);

// Text as HTML text or an attribute value: "&", "<", ">" and both quotes
// escaped.
std::string EscapeHtmlText(std::string_view text);

// The program folder with a trailing '/'.
std::string GetAppDir();
