// The Windows private-profile rules that the settings files rely on, over
// small files in UTF-8, GBK and UTF-16.
#include "Platform/PrivateProfile.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/TextCodec.h"
#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;
using Folivex::Test::SourceFolder;
using Folivex::Test::TempProgramFolder;

namespace {

// Points into the source tree. Tests that write copy the fixture to a temporary folder first,
// because a change made here would alter the input of the other tests.
fs::path Fixture(const char* name) { return SourceFolder() / "Platform/tests/data/ini" / name; }

// Counts units, not bytes: 2000 times "文" is 2000 characters but 6000 bytes of UTF-8.
std::string Repeat(std::string_view unit, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += unit;
  return s;
}

// One read and its result. The size follows the Windows convention: it counts characters and
// includes room for a terminator, so 5 leaves four characters of the value.
struct StringCase {
  const char* label;
  const char* section;
  const char* key;
  const char* defaultValue;
  size_t size;
  const char* expected;
};

// Marks the cases that call the overload without a size. It can't be 0, because a buffer of none
// is a case of its own.
constexpr size_t kNoLimit = SIZE_MAX;

class ReadRules : public testing::TestWithParam<StringCase> {};

TEST_P(ReadRules, String) {
  const StringCase& c = GetParam();
  const fs::path file = Fixture("rules.ini");
  // Both overloads run against the same expectations, so the lookup, trimming and quote rules have
  // to agree whether or not a limit is given.
  std::string value = c.size != kNoLimit ? GetPrivateProfileString(c.section, c.key, c.defaultValue, c.size, file)
                             : GetPrivateProfileString(c.section, c.key, c.defaultValue, file);
  EXPECT_EQ(value, c.expected) << c.label;
}

// The size cases show the unit: size 3 returns "中文", two characters although six bytes, and size 4
// cuts "default" to "def". Sizes 1 and 0 both give an empty string, the latter without falling
// back to the default.
INSTANTIATE_TEST_SUITE_P(
    PrivateProfile, ReadRules,
    testing::Values(
        StringCase{"plain value", "Quillet", "Plain", "d", kNoLimit, "http://127.0.0.1/a"},
        StringCase{"names without case", "QUILLET", "plain", "d", kNoLimit, "http://127.0.0.1/a"},
        StringCase{"names and value trimmed", " Quillet ", "Spaced", "d", kNoLimit, "value with blanks"},
        StringCase{"empty value is not the default", "Quillet", "Empty", "d", kNoLimit, ""},
        StringCase{"missing key gives the default", "Quillet", "Missing", "d", kNoLimit, "d"},
        StringCase{"missing section gives the default", "Nowhere", "Plain", "d", kNoLimit, "d"},
        StringCase{"default loses trailing blanks", "Quillet", "Missing", " d  ", kNoLimit, " d"},
        StringCase{"double quotes dropped, inside kept", "Quillet", "Quoted", "", kNoLimit, "  inside quotes  "},
        StringCase{"single quotes dropped", "Quillet", "Single", "", kNoLimit, "x"},
        StringCase{"unbalanced quote kept", "Quillet", "Unbalanced", "", kNoLimit, "\"abc"},
        StringCase{"first of two keys", "Quillet", "Dup", "", kNoLimit, "first"},
        StringCase{"broken lines skipped", "Quillet", "After", "d", kNoLimit, "still in Quillet"},
        StringCase{"only the first section of a name", "Quillet", "Second", "d", kNoLimit, "d"},
        StringCase{"comment is no key", "Quillet", "; Rules of the settings files, one case per key.", "d",
                   kNoLimit, "d"},
        StringCase{"key of another section", "Other", "Plain", "d", kNoLimit, "other section"},
        StringCase{"buffer keeps size - 1", "Quillet", "Plain", "", 5, "http"},
        StringCase{"buffer counts characters", "Quillet", "Chinese", "", 3, "中文"},
        StringCase{"buffer cuts the default too", "Quillet", "Missing", "default", 4, "def"},
        StringCase{"buffer of one character", "Quillet", "Plain", "", 1, ""},
        StringCase{"buffer of none", "Quillet", "Plain", "d", 0, ""}),
    [](const testing::TestParamInfo<StringCase>& info) {
      std::string name = info.param.label;
      // Test names can't hold blanks or punctuation, so "buffer keeps size - 1" becomes
      // "buffer_keeps_size___1". Labels must stay different after this replacement, as a duplicate
      // test name is an error.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// An empty value counts as missing and gives the default, while a value with no leading number
// gives 0. The default of 5 differs from the other expected results, so a wrong fallback shows up.
TEST(PrivateProfile, IntegerRules) {
  struct Case {
    const char* key;
    int defaultValue;
    int expected;
  } cases[] = {
      {"Number", 5, 42},   {"Negative", 5, -17}, {"Signed", 5, 8},  {"Trailing", 5, 12},
      {"Text", 5, 0},      {"Empty", 5, 5},      {"Missing", 7, 7}, {"Single", 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetPrivateProfileInt("quillet", c.key, c.defaultValue, Fixture("rules.ini")), c.expected) << c.key;
}

// A missing file is no error for readers: it behaves like a file without the section, and the
// section list is empty.
TEST(PrivateProfile, MissingFileGivesDefaults) {
  const fs::path file = Fixture("no-such-file.ini");
  EXPECT_EQ(GetPrivateProfileString("Quillet", "Plain", "d", 10, file), "d");
  EXPECT_EQ(GetPrivateProfileInt("DawnLeafletWindow", "Frequency", 1, file), 1);
  EXPECT_TRUE(GetPrivateProfileSection("Quillet", file).empty());
}

TEST(PrivateProfile, SectionListsKeysInOrder) {
  auto entries = GetPrivateProfileSection("other", Fixture("rules.ini"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "Plain");
  EXPECT_EQ(entries[0].second, "other section");
  auto quillet = GetPrivateProfileSection("Quillet", Fixture("rules.ini"));
  ASSERT_FALSE(quillet.empty());
  EXPECT_EQ(quillet.front().first, "Plain");
  // "After" being last also shows that a later section of the same name adds nothing to the list.
  EXPECT_EQ(quillet.back().first, "After");
}

TEST(PrivateProfile, ReadsGbkAndUtf16Files) {
  // The caller names no encoding. The reader has to recognise it from the file, and hands back
  // UTF-8 in either case.
  EXPECT_EQ(GetPrivateProfileString("Weburl", "MainUrl", "", 256, Fixture("gbk.ini")), "http://127.0.0.1/首页");
  EXPECT_EQ(GetPrivateProfileString("Weburl", "Tip", "", 128, Fixture("gbk.ini")), "中文提示");
  EXPECT_EQ(GetPrivateProfileInt("Splash", "Interval", 5000, Fixture("utf16le.ini")), 3000);
  EXPECT_EQ(GetPrivateProfileString("Splash", "logo1", "", 64, Fixture("utf16le.ini")), "Face\\欢迎.bmp");
}

// A UTF-16 file that lost its last byte still reads up to its last whole
// unit; the keys before it keep their values.
TEST(PrivateProfile, OddLengthUtf16FileReadsItsWholeUnits) {
  TempProgramFolder folder;
  // The explicit length is needed because the literal is full of zero bytes; 30 keeps everything
  // through the carriage return after the second value. That value is stored as 87 65, the
  // little-endian form of U+6587, "文".
  const std::string whole("\xff\xfe[\0a\0]\0\r\0\n\0b\0=\0x\0\r\0\n\0c\0=\0\x87\x65\r\0\n\0", 30);
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"LE, last unit cut", whole.substr(0, whole.size() - 1)},
      {"LE, a stray byte after the last line", whole + "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path file = folder.WriteFile("odd.ini", c.bytes);
    EXPECT_EQ(GetPrivateProfileString("a", "b", "", file), "x");
    EXPECT_EQ(GetPrivateProfileString("a", "c", "", file), "文");
    // Exactly two entries, so the leftover byte has not turned into a key of its own.
    EXPECT_EQ(GetPrivateProfileSection("a", file).size(), 2u);
  }
}

TEST(PrivateProfile, LongValueCutToBuffer) {
  TempProgramFolder folder;
  const std::string value = Repeat("文", 2000);
  const fs::path file = folder.WriteFile("long.ini", "[Quillet]\r\nLong=" + value + "\r\n");
  // One of the 1024 characters is set aside for the terminator. The 1023 left take 3069 bytes, and
  // the cut falls between characters, not inside a UTF-8 sequence.
  EXPECT_EQ(GetPrivateProfileString("Quillet", "Long", "", 1024, file), Repeat("文", 1023));
  EXPECT_EQ(GetPrivateProfileString("Quillet", "Long", "", file), value);
}

TEST(PrivateProfile, UndecodableLineSkippedAndKept) {
  TempProgramFolder folder;
  const fs::path file = folder.Path() / "undecodable.ini";
  fs::copy_file(Fixture("undecodable.ini"), file);
  EXPECT_EQ(GetPrivateProfileString("Quillet", "Before", "", file), "1");
  // A line that can't be decoded reads as if its key were missing, and the lines around it stay
  // readable.
  EXPECT_EQ(GetPrivateProfileString("Quillet", "Broken", "d", file), "d");
  EXPECT_EQ(GetPrivateProfileString("Quillet", "After", "", file), "中文");

  // Writing a neighbouring key must copy the undecodable bytes through as they are, and "After"
  // must stay in GBK (d6 d0 ce c4). Decoding and encoding the whole file again would lose the
  // broken line.
  ASSERT_TRUE(WritePrivateProfileString("Quillet", "Before", "2", file));
  EXPECT_EQ(folder.ReadFile("undecodable.ini"),
            "[Quillet]\r\nBefore=2\r\nBroken=\xff\xfe\xff\r\nAfter=\xd6\xd0\xce\xc4\r\n");
}

TEST(PrivateProfile, WriteCreatesFileAndReadsBack) {
  TempProgramFolder folder;
  const fs::path file = folder.Path() / "Folivex_UserID.ini";
  // The file does not exist yet, so this call creates it along with the section. The next one must
  // find that section and add its key below the first.
  ASSERT_TRUE(WritePrivateProfileString("Folivex", "UserID", "11826064718225870612", file));
  ASSERT_TRUE(WritePrivateProfileString("Folivex", "名称", "文献", file));
  EXPECT_EQ(folder.ReadFile("Folivex_UserID.ini"), "[Folivex]\r\nUserID=11826064718225870612\r\n名称=文献\r\n");
  // The number is too large for a signed 64-bit integer, so it is read back as text.
  EXPECT_EQ(GetPrivateProfileString("folivex", "userid", "", file), "11826064718225870612");
  EXPECT_EQ(GetPrivateProfileString("Folivex", "名称", "", file), "文献");
}

TEST(PrivateProfile, WriteKeepsCommentsOrderAndSpelling) {
  TempProgramFolder folder;
  const fs::path file = folder.Path() / "rules.ini";
  fs::copy_file(Fixture("rules.ini"), file);
  // Starts as the untouched fixture and gets the same edits by plain text replacement, so the
  // final comparison covers every byte that the writes should have left alone.
  std::string expected = folder.ReadFile("rules.ini");

  // The key is found without regard to case, yet the line keeps the file's own spelling, "Number".
  ASSERT_TRUE(WritePrivateProfileString("QUILLET", "number", "43", file));
  // A new key goes after the last key of its section, here below "After", and not at the end of
  // the file.
  ASSERT_TRUE(WritePrivateProfileString("Quillet", "NewKey", "new", file));
  // An empty value leaves "Plain=" in place; it does not remove the key.
  ASSERT_TRUE(WritePrivateProfileString("Other", "Plain", "", file));
  ASSERT_TRUE(WritePrivateProfileString("Added", "Key", "v", file));

  // An ASSERT returns only from the lambda, so after a failed search the test goes on to the
  // comparison. Only the first match is replaced, so the text searched for has to reach the
  // intended line first.
  auto replace = [&](std::string_view from, std::string_view to) {
    auto at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("Number=42\r\n", "Number=43\r\n");
  replace("After=still in Quillet\r\n", "After=still in Quillet\r\nNewKey=new\r\n");
  replace("Plain=other section\r\n", "Plain=\r\n");
  expected += "[Added]\r\nKey=v\r\n";
  EXPECT_EQ(folder.ReadFile("rules.ini"), expected);
}

TEST(PrivateProfile, WriteKeepsEncoding) {
  TempProgramFolder folder;
  const fs::path gbk = folder.Path() / "gbk.ini";
  fs::copy_file(Fixture("gbk.ini"), gbk);
  ASSERT_TRUE(WritePrivateProfileString("Weburl", "Tip", "新提示", gbk));
  std::string bytes = folder.ReadFile("gbk.ini");
  // GBK Chinese text is not valid UTF-8 here, so this fails if the write had quietly converted the
  // file.
  EXPECT_FALSE(Platform::IsValidUtf8(bytes));
  EXPECT_EQ(Platform::ToUtf8(bytes, "GBK").value_or(""),
            "; 横幅设置\r\n[Weburl]\r\nMainUrl=http://127.0.0.1/首页\r\nTip=新提示\r\n");

  const fs::path wide = folder.Path() / "utf16le.ini";
  fs::copy_file(Fixture("utf16le.ini"), wide);
  ASSERT_TRUE(WritePrivateProfileString("Video", "FirstRun", "0", wide));
  bytes = folder.ReadFile("utf16le.ini");
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The two bytes of the byte order mark are skipped, since they belong to the file and not to the
  // expected text.
  EXPECT_EQ(Platform::ToUtf8(std::string_view(bytes).substr(2), "UTF-16LE").value_or(""),
            "[Splash]\r\nInterval=3000\r\nMode=loop\r\nlogo1=Face\\欢迎.bmp\r\n[Video]\r\nFirstRun=0\r\n");
}

TEST(PrivateProfile, GbkFileTakesCharacterOutsideGbkAsUtf8) {
  TempProgramFolder folder;
  const fs::path file = folder.Path() / "gbk.ini";
  fs::copy_file(Fixture("gbk.ini"), file);
  // GBK has no code for this character, so keeping the encoding would lose the value. The whole
  // file moves to UTF-8 instead, marked by ef bb bf at its start, and the older Chinese value must
  // survive the conversion.
  ASSERT_TRUE(WritePrivateProfileString("Weburl", "Tip", "🙂", file));
  EXPECT_EQ(folder.ReadFile("gbk.ini").substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(GetPrivateProfileString("Weburl", "Tip", "", file), "🙂");
  EXPECT_EQ(GetPrivateProfileString("Weburl", "MainUrl", "", file), "http://127.0.0.1/首页");
}

TEST(PrivateProfile, RefusedWritesLeaveFileAlone) {
  TempProgramFolder folder;
  const fs::path file = folder.Path() / "rules.ini";
  fs::copy_file(Fixture("rules.ini"), file);
  const std::string before = folder.ReadFile("rules.ini");
  // Each row would leave a file that doesn't read back as asked. Written as it stands, the key
  // "a=b" would read as "a", and the value with a line break would open a new section. The key of
  // one blank is empty once trimmed. Every row carries its own path because the last one aims at a
  // folder that doesn't exist.
  struct Case {
    const char* label;
    const char* section;
    const char* key;
    const char* value;
    fs::path file;
  } cases[] = {
      {"empty section", "", "Key", "v", file},
      {"empty key", "Quillet", " ", "v", file},
      {"'=' in the key", "Quillet", "a=b", "v", file},
      {"']' in the section", "a]b", "Key", "v", file},
      {"line break in the value", "Quillet", "Plain", "x\r\n[Other]", file},
      {"line break in the key", "Quillet", "a\nb", "v", file},
      {"value not UTF-8", "Quillet", "Plain", "\xff", file},
      {"section not UTF-8", "[\xff\xff~\xfd\xa8\xc4u\xb0\xb0", "\xb0\xb0\xf0", "", file},
      {"key not UTF-8", "Quillet", "\xb0\xb0\xf0", "v", file},
      {"folder missing", "Quillet", "Plain", "v", folder.Path() / "missing" / "a.ini"},
  };
  for (const Case& c : cases) EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, c.file)) << c.label;
  EXPECT_EQ(folder.ReadFile("rules.ini"), before);
  // A failed write must not create the folder it was missing.
  EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
  // Nothing is left behind by the refused or failed writes.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// Damaged files: a write either reads back as written with every other key
// as it was, or is refused with the file left byte for byte.
TEST(PrivateProfile, AWriteToADamagedFileReadsBackOrIsRefused) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* section;
    const char* key;
    const char* value;
    // Whether the write is expected to succeed; it selects which of the two outcomes the loop
    // checks.
    bool written;
  };
  // In the first row c3 begins a two-byte GBK character, but a line break follows, so neither GBK
  // nor UTF-8 reads that line. The second row holds the same bytes plus "c=值" in GBK (d6 b5), as
  // the file stands after such a write. The last row has 19 bytes: the mark, eight whole units and
  // half of a carriage return.
  const Case cases[] = {
      {"GBK, a line no encoding reads", "[a]\nb=\xc4\xe3/\xc3\n", "a", "c", "值", true},
      {"GBK, a second write to it", "[a]\nb=\xc4\xe3/\xc3\nc=\xd6\xb5\n", "a", "d", "文献", true},
      {"UTF-8, one damaged line", "[s]\nk=中文标\nm=医学文献集\nbad=\xff\n", "s", "n", "值", true},
      {"UTF-16LE of an odd length",
       std::string("\xff\xfe[\0a\0]\0\r\0\n\0b\0=\0x\0\r", 19), "Quillet", "NetForum", "http://127.0.0.1/", false},
  };
  // All three are compared for every row. A section the file doesn't have gives an empty list,
  // which must still be empty after a write to another section.
  const std::vector<const char*> sections = {"a", "s", "Quillet"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempProgramFolder folder;
    const fs::path file = folder.WriteFile("damaged.ini", c.bytes);
    std::vector<std::vector<std::pair<std::string, std::string>>> before;
    // The state before comes from the same reader as the state after, so however it treats a
    // damaged line, the write must not change that.
    for (const char* section : sections) before.push_back(GetPrivateProfileSection(section, file));

    ASSERT_EQ(WritePrivateProfileString(c.section, c.key, c.value, file), c.written);
    if (!c.written) {
      // A refusal is judged on the raw bytes, because a damaged file could be altered without its
      // readable keys showing it.
      EXPECT_EQ(folder.ReadFile("damaged.ini"), c.bytes);
      continue;
    }
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "", file), c.value);
    for (size_t i = 0; i < sections.size(); ++i) {
      auto expected = before[i];
      // None of the written keys is in its file beforehand, so the new entry belongs at the end of
      // the list. The string_view makes this compare text; two plain char pointers would compare
      // addresses.
      if (std::string_view(sections[i]) == c.section) expected.emplace_back(c.key, c.value);
      EXPECT_EQ(GetPrivateProfileSection(sections[i], file), expected) << sections[i];
    }
    // and the file takes further writes
    EXPECT_TRUE(WritePrivateProfileString(c.section, "later", "后来", file));
    // The second write must not disturb the first, so both values are read again.
    EXPECT_EQ(GetPrivateProfileString(c.section, "later", "", file), "后来");
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "", file), c.value);
  }
}

// Two threads fill different sections of one file that neither finds at the start. If their
// read-change-write rounds overlapped, the later one would put back content without the other's
// newest key.
TEST(PrivateProfile, ConcurrentWritersLoseNothing) {
  TempProgramFolder folder;
  const fs::path file = folder.Path() / "shared.ini";
  auto writer = [&](const char* section) {
    // The results of the writes are ignored here; a failed or lost write shows up below as fewer
    // than 20 entries. The keys, Key0 to Key19, are all different, so none replaces another.
    for (int i = 0; i < 20; ++i)
      WritePrivateProfileString(section, "Key" + std::to_string(i), std::to_string(i), file);
  };
  std::thread a(writer, "A"), b(writer, "B");
  // Both joins come before the counts, so no write is still running, and before the file path the
  // threads use by reference goes away.
  a.join();
  b.join();
  EXPECT_EQ(GetPrivateProfileSection("A", file).size(), 20u);
  EXPECT_EQ(GetPrivateProfileSection("B", file).size(), 20u);
}

}  // namespace
