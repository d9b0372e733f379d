/*
 * Exercises how settings files are repaired and brought up to date from the shipped defaults.
 * RestoreIfDamaged moves unreadable content to a time-stamped copy and puts the defaults in its
 * place, while MergeDefaults works on text alone and adds what a readable file lacks.
 * LayOrMergeDefaults applies this to a path: it writes the defaults where there is no file and
 * otherwise merges, writing only if something was added. The tests use temporary folders and a
 * fixed time, so the names of kept copies can be compared exactly.
 */
#include "SRC/SettingsRescue.h"

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::ReadBytes;
using Folivex::Test::SourceFolder;
using Folivex::Test::TempProgramFolder;

// 2026-03-05 14:07:09 in the local time of the test.
std::chrono::system_clock::time_point Noon() {
  std::tm local{};
  // std::tm counts years from 1900 and months from zero, so 126 is 2026 and the 2 below is March.
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_sec = 9;
  // A negative value lets mktime work out whether daylight saving applies, so the hour stays 14 in
  // the zone the test runs in.
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// The defaults must equal the files in data/program byte for byte, so a change to one has to reach
// the other. A name without shipped defaults gives an empty result, not an error.
TEST(SettingsRescueTest, ShippedDefaultsAreTheProgramFoldersFiles) {
  for (const char* name : {"Config.xml", "userconfig.xml"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SettingsRescue::ShippedDefaults(name), ReadBytes(SourceFolder() / "data/program" / name));
  }
  EXPECT_TRUE(SettingsRescue::ShippedDefaults("JournalList.xml").empty());
}

TEST(SettingsRescueTest, ADamagedFileIsKeptAsItWasAndTheDefaultsReplaceIt) {
  const std::string_view defaults = SettingsRescue::ShippedDefaults("Config.xml");
  const struct {
    const char* label;
    // A std::string rather than a C string, because the binary case starts with a zero byte; its
    // explicit length of 14 keeps that byte and the two zeros at the end.
    std::string bytes;
  } cases[] = {
      {"truncated", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <SETUP>\n    <PROX"},
      // 重要 in GBK, which read as UTF-8 is no text at all.
      {"GBK without a declaration", "<CONFIG><READ_MARK TAG1=\"\xD6\xD8\xD2\xAA\"/></CONFIG>"},
      {"binary", std::string("\x00\x01\xFF\xFE\x89PNG\r\n\x1A\n\x00\x00", 14)},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new folder for each case: the time is fixed, so a copy kept by the case before would take
    // the expected name.
    TempProgramFolder folder;
    const fs::path file = folder.WriteFile("Config.xml", c.bytes);
    folder.WriteFile("userconfig.xml", "<userconfig/>");

    const auto kept = SettingsRescue::RestoreIfDamaged(file, defaults, Noon());
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, folder.Path() / "Config.xml.damaged-20260305-140709");
    EXPECT_EQ(ReadBytes(*kept), c.bytes);
    EXPECT_EQ(ReadBytes(file), defaults);
    EXPECT_EQ(folder.ReadFile("userconfig.xml"), "<userconfig/>") << "another file is left alone";
  }
}

// The bytes D6 D8 D2 AA count as damage in the test above, but not here, where the declaration
// names their encoding. Being readable is what matters, not being UTF-8.
TEST(SettingsRescueTest, AReadableOrMissingFileIsLeftAlone) {
  const std::string_view defaults = SettingsRescue::ShippedDefaults("Config.xml");
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"well-formed", "<CONFIG><DISPLAY_FACTOR>FALSE</DISPLAY_FACTOR></CONFIG>"},
      {"GBK with its declaration",
       "<?xml version=\"1.0\" encoding=\"GB2312\"?><CONFIG><A>\xD6\xD8\xD2\xAA</A></CONFIG>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempProgramFolder folder;
    const fs::path file = folder.WriteFile("Config.xml", c.bytes);
    EXPECT_FALSE(SettingsRescue::RestoreIfDamaged(file, defaults, Noon()));
    EXPECT_EQ(ReadBytes(file), c.bytes);
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
  }
  TempProgramFolder folder;
  EXPECT_FALSE(SettingsRescue::RestoreIfDamaged(folder.Path() / "Config.xml", defaults, Noon()));
  EXPECT_FALSE(fs::exists(folder.Path() / "Config.xml")) << "a missing file is not made here";
}

// Two rescues within the same second would ask for the same name. The later one takes the suffix
// "-2", so the first copy survives.
TEST(SettingsRescueTest, AnEarlierKeptFileIsNotOverwritten) {
  TempProgramFolder folder;
  const fs::path earlier = folder.WriteFile("userconfig.xml.damaged-20260305-140709", "first");
  const fs::path file = folder.WriteFile("userconfig.xml", "second");
  const auto kept = SettingsRescue::RestoreIfDamaged(file, SettingsRescue::ShippedDefaults("userconfig.xml"), Noon());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->filename(), "userconfig.xml.damaged-20260305-140709-2");
  EXPECT_EQ(ReadBytes(*kept), "second");
  EXPECT_EQ(ReadBytes(earlier), "first");
}

// Repeated elements are matched by their NAME or name attribute, not by position: the user's Title
// keeps width 99 and DOI is added after it. Additions go behind what the user has, so a file with
// only item B ends up with B, then A. Elements unknown to the defaults, such as MINE, stay.
TEST(SettingsRescueTest, ALaterVersionsKeysAreAddedAndTheUsersValuesKept) {
  const std::string_view defaults =
      "<CONFIG><PROXY TYPE=\"0\" IP=\"\" PORT=\"0\"/><UPDATE USE=\"TRUE\"/><NEW_KEY>1</NEW_KEY>"
      "<FIELDLIST><FIELD NAME=\"Title\" WIDTH=\"320\"/><FIELD NAME=\"DOI\" WIDTH=\"80\"/></FIELDLIST>"
      "<TipWnd><Item name=\"A\" Clicked=\"FALSE\"/><Item name=\"B\" Clicked=\"FALSE\"/></TipWnd></CONFIG>";
  const struct {
    const char* label;
    const char* user;
    const char* merged;  // nullptr: nothing to add
  } cases[] = {
      {"an older file gains the new keys, values kept",
       "<CONFIG><PROXY TYPE=\"2\" IP=\"10.0.0.1\"/><UPDATE USE=\"FALSE\"/>"
       "<FIELDLIST><FIELD NAME=\"Title\" WIDTH=\"99\"/></FIELDLIST>"
       "<TipWnd><Item name=\"B\" Clicked=\"TRUE\"/></TipWnd><MINE>x</MINE></CONFIG>",
       "<CONFIG><PROXY TYPE=\"2\" IP=\"10.0.0.1\" PORT=\"0\"/><UPDATE USE=\"FALSE\"/>"
       "<FIELDLIST><FIELD NAME=\"Title\" WIDTH=\"99\"/><FIELD NAME=\"DOI\" WIDTH=\"80\"/></FIELDLIST>"
       "<TipWnd><Item name=\"B\" Clicked=\"TRUE\"/><Item name=\"A\" Clicked=\"FALSE\"/></TipWnd>"
       "<MINE>x</MINE><NEW_KEY>1</NEW_KEY></CONFIG>"},
      {"text values stay, a missing attribute is added", "<CONFIG><PROXY TYPE=\"1\" IP=\"h\" PORT=\"8\"/>"
       "<UPDATE USE=\"TRUE\"/><NEW_KEY>7</NEW_KEY><FIELDLIST><FIELD NAME=\"Title\" WIDTH=\"1\"/>"
       "<FIELD NAME=\"DOI\" WIDTH=\"2\"/></FIELDLIST><TipWnd><Item name=\"A\"/><Item name=\"B\"/></TipWnd></CONFIG>",
       "<CONFIG><PROXY TYPE=\"1\" IP=\"h\" PORT=\"8\"/><UPDATE USE=\"TRUE\"/><NEW_KEY>7</NEW_KEY>"
       "<FIELDLIST><FIELD NAME=\"Title\" WIDTH=\"1\"/><FIELD NAME=\"DOI\" WIDTH=\"2\"/></FIELDLIST>"
       "<TipWnd><Item name=\"A\" Clicked=\"FALSE\"/><Item name=\"B\" Clicked=\"FALSE\"/></TipWnd></CONFIG>"},
      {"the defaults themselves", nullptr, nullptr},
      {"another root is left alone", "<userconfig/>", nullptr},
      {"damaged is left to the rescue", "<CONFIG><PRO", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string user = c.user ? c.user : std::string(defaults);
    const std::optional<std::string> merged = SettingsRescue::MergeDefaults(user, defaults);
    // An empty result covers three situations alike: nothing to add, a different root element, and
    // text that cannot be parsed. A caller cannot tell them apart from the result.
    if (!c.merged) {
      EXPECT_FALSE(merged) << *merged;
      continue;
    }
    ASSERT_TRUE(merged);
    // Comparing the merged text directly would depend on how the merge lays out its output.
    // Passing both sides through a second merge gives them the same layout, and the key X, which
    // neither has, is needed because a merge with nothing to add returns no text.
    const std::optional<std::string> expected = SettingsRescue::MergeDefaults(c.merged, "<CONFIG><X/></CONFIG>");
    ASSERT_TRUE(expected);  // the same text written the same way, with one key more
    const std::optional<std::string> written = SettingsRescue::MergeDefaults(*merged, "<CONFIG><X/></CONFIG>");
    // A second merge that failed would leave written empty, which differs from expected, so it
    // needs no check of its own.
    EXPECT_EQ(written, expected);
  }
}

TEST(SettingsRescueTest, AMissingFileIsLaidAndAnUpToDateOneNotWritten) {
  TempProgramFolder folder;
  const std::string_view defaults = SettingsRescue::ShippedDefaults("userconfig.xml");
  const fs::path file = folder.Path() / "user" / "folivex" / "userconfig.xml";
  ASSERT_TRUE(SettingsRescue::LayOrMergeDefaults(file, defaults));
  EXPECT_EQ(ReadBytes(file), defaults);

  const auto written = fs::last_write_time(file);
  // The time is set back an hour so that a rewrite shows even where file times are too coarse to
  // tell two quick writes apart.
  fs::last_write_time(file, written - std::chrono::hours(1));
  ASSERT_TRUE(SettingsRescue::LayOrMergeDefaults(file, defaults));
  EXPECT_EQ(fs::last_write_time(file), written - std::chrono::hours(1)) << "nothing to add, nothing written";

  const fs::path older = folder.WriteFile("userconfig.xml", "<userconfig><TABRIBBONID>12</TABRIBBONID></userconfig>");
  ASSERT_TRUE(SettingsRescue::LayOrMergeDefaults(older, defaults));
  const std::string merged = ReadBytes(older);
  // The user's 12 must survive while QuickAccessControl, absent from the older file, arrives from
  // the defaults.
  EXPECT_NE(merged.find("<TABRIBBONID>12</TABRIBBONID>"), std::string::npos) << merged;
  EXPECT_NE(merged.find("QuickAccessControl"), std::string::npos) << merged;
}

}  // namespace
