/*
 * Small stateless helpers for searching, ordering, escaping and parsing text, and for time stamps
 * and the program folder. The text helpers work on bytes, except the pinyin comparison, which
 * converts to UTF-16 first because it ranks single code units. The two ordering predicates take
 * the same text-and-count pairs, so one list can be sorted either way.
 */
#include "SRC/Utility.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "Platform/ProgramFolder.h"
#include "SRC/PinyinRank.h"
#include "SRC/Utf16Lenient_p.h"

namespace {

char FoldAsciiUpper(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const char* FindString(const char* text, const char* pattern) {
  // An empty or null pattern matches at the start; null text gives null.
  if (text == nullptr || pattern == nullptr || *pattern == '\0') return text;
  return std::strstr(text, pattern);
}

const char* FindStringNoCase(const char* text, const char* pattern) {
  if (text == nullptr || pattern == nullptr || *pattern == '\0') return text;
  for (const char* start = text; *start != '\0'; ++start) {
    const char* t = start;
    const char* p = pattern;
    while (*t != '\0' && *p != '\0' && FoldAsciiUpper(*t) == FoldAsciiUpper(*p)) ++t, ++p;
    if (*p == '\0') return start;
    // The text ran out before the pattern did, and every later start leaves even less text, so no
    // match is possible.
    if (*t == '\0') return nullptr;
  }
  return nullptr;
}

int ComparePinyin(std::string_view a, std::string_view b) {
  const std::u16string left = Utf16Lenient(a);
  const std::u16string right = Utf16Lenient(b);
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int rankLeft = PinyinRank(left[i]);
    const int rankRight = PinyinRank(right[i]);
    if (rankLeft != rankRight) return rankLeft < rankRight ? -1 : 1;
    // Units ranked -1 are ordered by their code. Different units sharing any other rank count as
    // equal here, so a result of 0 does not prove the texts identical.
    if (rankLeft == -1 && left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  if (left.size() == right.size()) return 0;
  // With all common units equal, the shorter text sorts first.
  return left.size() < right.size() ? -1 : 1;
}

bool LessByPinyin(const TextCount& a, const TextCount& b) { return ComparePinyin(a.first, b.first) < 0; }

// Larger counts come first; pairs with equal counts are equivalent, whatever their texts.
bool GreaterByCount(const TextCount& a, const TextCount& b) { return a.second > b.second; }

std::string EncodeUrlChars(std::string_view text) {
  // One pass over the text: each character is escaped at most once, so the
  // "%" of an escape is never escaped again.
  static constexpr std::pair<char, std::string_view> kEscapes[] = {
      {'%', "%25"}, {'&', "%26"}, {'^', "%5E"}, {'`', "%60"}, {'{', "%7B"},  {'}', "%7D"}, {'|', "%7C"},
      {']', "%5D"}, {'[', "%5B"}, {'"', "%22"}, {'<', "%3C"}, {'>', "%3E"}, {'\\', "%5C"},
  };
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                      [c](const auto& entry) { return entry.first == c; });
    if (escape != std::end(kEscapes)) {
      result += escape->second;
    } else {
      // Whatever the table lacks passes unchanged, including blanks and non-ASCII bytes.
      result += c;
    }
  }
  return result;
}

std::string GetWordVersion() { return {}; }

std::string GetIEVersion() { return {}; }

// Reads the local clock fields as if they were UTC, so the stamp encodes wall-clock time, not the
// true epoch: 1970-01-01 08:00:00.005 gives 28800005 in every time zone. The copy is needed
// because timegm normalises its argument.
std::int64_t LocalTimeStamp(const std::tm& local, int milliseconds) {
  std::tm asUtc = local;
  return static_cast<std::int64_t>(timegm(&asUtc)) * 1000 + milliseconds;
}

std::int64_t GetTimeStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return LocalTimeStamp(local, static_cast<int>(now.tv_nsec / 1000000));
}

std::string GetTimeStampText() { return std::to_string(GetTimeStamp()); }

std::string GetAppDir() { return Platform::GetProgramFolder().string() + "/"; }

// Skips leading white space, takes one optional sign and stops at the first non-digit: " -12ab"
// gives -12, while "-" or "ab" gives 0.
int ParseLeadingInt(std::string_view text) {
  size_t pos = text.find_first_not_of(" \t\r\n\v\f");
  if (pos == std::string_view::npos) return 0;
  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') negative = text[pos++] == '-';
  long long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    if (value > std::numeric_limits<int>::max()) {
      // Stopping at one above the maximum keeps long digit runs from overflowing. Negated,
      // 2147483648 is exactly the smallest int; without a sign it is clamped to 2147483647 below.
      value = std::numeric_limits<int>::max() + 1LL;
      break;
    }
  }
  value = negative ? -value : value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

// Both quote characters are escaped too, so the result also fits inside a quoted attribute value.
std::string EscapeHtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}
