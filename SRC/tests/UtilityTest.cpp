/*
 * Checks small helpers for substring search, pinyin order, URL escaping, time stamps and the
 * program folder, largely through tables of inputs and expected results. The time stamp test
 * changes the process's TZ variable and puts it back before it judges the stamps taken meanwhile.
 */
#include "SRC/Utility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "Platform/ProgramFolder.h"
#include "tests/support/TempProgramFolder.h"

namespace {

TEST(FindString, CaseSensitiveAndNullRules) {
  const char* text = "Title Magazine";
  EXPECT_EQ(FindString(text, "Magazine"), text + 6);
  EXPECT_EQ(FindString(text, "magazine"), nullptr);
  EXPECT_EQ(FindString(text, ""), text);
  // A null pattern counts as an empty one and matches at the start, while a null text has no
  // match.
  EXPECT_EQ(FindString(text, nullptr), text);
  EXPECT_EQ(FindString(nullptr, "x"), nullptr);
}

TEST(FindStringNoCase, FoldsOnlyAsciiLetters) {
  struct Case {
    const char* label;
    const char* text;
    const char* pattern;
    int expected;  // offset, -1 for none
  };
  // Offsets count bytes, not characters: the two ideographs before 医学 take three bytes each in
  // UTF-8, which gives 6.
  const Case cases[] = {
      {"upper-case pattern in lower-case text", "journal of medicine", "MEDICINE", 11},
      {"mixed case", "PubMed", "pubmed", 0},
      {"empty pattern", "abc", "", 0},
      {"not found", "abc", "abd", -1},
      {"pattern longer than text", "ab", "abc", -1},
      {"partial match then real one", "aab", "AB", 1},
      {"non-ASCII letters are not folded", "ÉCOLE", "école", -1},
      {"ASCII letters fold beside exact non-ASCII ones", "L'ÉCOLE", "l'École", 0},
      {"Chinese matches exactly", "中华医学杂志", "医学", 6},
  };
  for (const Case& c : cases) {
    const char* found = FindStringNoCase(c.text, c.pattern);
    EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - c.text), c.expected) << c.label;
  }
  EXPECT_EQ(FindStringNoCase(nullptr, "x"), nullptr);
}

TEST(ComparePinyin, OrderRules) {
  struct Case {
    const char* label;
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"Latin before ideograph", "Zhang", "阿", -1},
      {"ideograph after Latin", "一", "a", 1},
      {"digits before ideographs", "2009", "中", -1},
      {"pinyin, not code order: 中 (U+4E2D) after 阿 (U+963F)", "中国", "阿胶", 1},
      {"ding before qi", "丁", "七", -1},
      {"shorter text with the same start first", "中", "中国", -1},
      {"longer text after", "中国", "中", 1},
      {"equal texts", "中国医学", "中国医学", 0},
      {"two non-ideographs by code unit", "B", "a", -1},
      {"empty text first", "", "a", -1},
      {"both empty", "", "", 0},
      {"ideograph outside the table counts as non-ideograph", "\xE3\x90\x80", "一", -1},  // U+3400
  };
  // Compared for equality, so the result has to be exactly -1, 0 or 1 and not merely have the
  // right sign.
  for (const Case& c : cases) EXPECT_EQ(ComparePinyin(c.a, c.b), c.expected) << c.label;
}

TEST(SortPredicates, ByPinyinStrictAndByCountDescending) {
  const TextCount zhong{"中国", 3}, a{"阿", 9}, latin{"Lancet", 1};
  EXPECT_TRUE(LessByPinyin(latin, a));
  EXPECT_TRUE(LessByPinyin(a, zhong));
  EXPECT_FALSE(LessByPinyin(zhong, a));
  // Sorting needs a strict order: an element that came before itself would be undefined behaviour
  // in std::sort. Equal counts give false further down for the same reason.
  EXPECT_FALSE(LessByPinyin(zhong, zhong));

  EXPECT_TRUE(GreaterByCount(a, zhong));
  EXPECT_FALSE(GreaterByCount(zhong, a));
  EXPECT_FALSE(GreaterByCount(zhong, TextCount{"x", 3}));
}

TEST(EncodeUrlChars, EscapesEachCharacterOnce) {
  // The "%" that an escape brings in is not escaped again: "a&b%c" gives "a%26b%25c", not
  // "a%2526b%25c". Spaces, ideographs and the URL's own separators other than "&" pass unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"100%", "100%25"},
      {"a&b%c", "a%26b%25c"},
      {"^`{}|][\"<>\\", "%5E%60%7B%7D%7C%5D%5B%22%3C%3E%5C"},
      {"heart failure", "heart failure"},
      {"心力衰竭 ?=/#", "心力衰竭 ?=/#"},
      {"%25", "%2525"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(EncodeUrlChars(text), expected) << text;
}

TEST(VersionProbes, AreEmptyWithoutTheProducts) {
  EXPECT_EQ(GetWordVersion(), "");
  EXPECT_EQ(GetIEVersion(), "");
}

TEST(TimeStamp, LocalWallClockCountedAsUtc) {
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so this is midnight on 1970-01-01 and only the 250
  // milliseconds remain.
  local.tm_year = 70;
  local.tm_mday = 1;
  EXPECT_EQ(LocalTimeStamp(local, 250), 250);
  local.tm_year = 109;  // 2009-03-01 12:00:00
  local.tm_mon = 2;
  local.tm_hour = 12;
  // 14304 days after 1970-01-01 are 1235865600 seconds; 12 hours add 43200, and the sum is given
  // in milliseconds.
  EXPECT_EQ(LocalTimeStamp(local, 0), 1235908800000);

  // In a zone eight hours east of UTC the stamp runs eight hours ahead of
  // the true instant.
  const char* oldZone = std::getenv("TZ");
  // Copied, because the setenv below may invalidate the text getenv points to.
  const std::string saved = oldZone ? oldZone : "";
  // POSIX counts TZ offsets westwards, so "CST-8" lies eight hours east of UTC.
  setenv("TZ", "CST-8", 1);
  tzset();
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  const std::int64_t stamp = GetTimeStamp();
  const std::string text = GetTimeStampText();
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  if (oldZone) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // The C library keeps the zone it read last, so it has to read the restored variable for the
  // tests that follow.
  tzset();

  constexpr std::int64_t kEightHours = 8LL * 3600 * 1000;
  // The clock was read just before and just after the call, so the stamp less eight hours must lie
  // between the two readings.
  EXPECT_GE(stamp, before + kEightHours);
  EXPECT_LE(stamp, after + kEightHours);
  EXPECT_GE(std::stoll(text), stamp);
}

TEST(GetAppDir, IsTheProgramFolderWithATrailingSlash) {
  Folivex::Test::TempProgramFolder home;
  EXPECT_EQ(GetAppDir(), home.Path().string() + "/");
}

}  // namespace
