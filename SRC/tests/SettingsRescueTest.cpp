#include "Folivex/core/SettingsRescue.h"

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
  local.tm_year = 126;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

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

}  // namespace
