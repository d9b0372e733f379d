// The registry profile stand-in: values survive a new object, names behave
// as registry names, and a failed save leaves the old file.
#include "Platform/Profile.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
using Platform::Profile;

namespace {

// The order of the members matters: the folder must exist before the variable can name it, and
// they are destroyed in reverse, so the folder goes last.
class ProfileTest : public testing::Test {
 protected:
  TempProgramFolder folder_;
  ScopedEnv dir_{"FOLIVEX_PROFILE_DIR", folder_.Path().c_str()};
  Profile profile_{"Brambly", "Folivex 4.0"};

  fs::path File() const { return folder_.Path() / "Brambly" / "Folivex 4.0.ini"; }
};

TEST_F(ProfileTest, PathFollowsEnvironment) {
  EXPECT_EQ(profile_.GetPath(), File());
  // A null value unsets the variable. The existing object then gives another path, so the location
  // is worked out on each call and not fixed at construction; XDG_CONFIG_HOME is the next choice.
  ScopedEnv noDir("FOLIVEX_PROFILE_DIR", nullptr);
  ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg/config");
  EXPECT_EQ(profile_.GetPath(), fs::path("/xdg/config/Brambly/Folivex 4.0.ini"));
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheFile) {
  struct Case {
    const char* section;
    const char* entry;
    const char* value;
  } cases[] = {
      {"Opened DB List", "File1", "/home/用户/文献/Reference.fvd"},
      {"HistoryDB", "{5E0C1D2A-0B6F-4C53-9E77-6A1D2F3B4C5D}", "D:\\DB\\Reference.fvd"},
      {"LiteratureLayer", "Panes_0", "-1 290 -1 150"},
      {"Quotes", "Blanks", "  \"quoted\"  "},
      {"Quotes", "Variable", "$HOME and %PATH%"},
      {"Quotes", "Empty", ""},
  };
  // The values hold what an INI reader might alter: outer blanks, quotes, backslashes, $ and %. An
  // empty value must also come back as empty and not as the default, since the entry exists.
  for (const Case& c : cases) ASSERT_TRUE(profile_.WriteProfileString(c.section, c.entry, c.value)) << c.entry;
  ASSERT_TRUE(profile_.WriteProfileInt("Face", "Theme", 8));
  ASSERT_TRUE(profile_.WriteProfileInt("MainFrm", "Left", -4));

  // A second object has none of the first one's memory, so whatever it returns was read from the
  // file.
  Profile reread("Brambly", "Folivex 4.0");
  for (const Case& c : cases) EXPECT_EQ(reread.GetProfileString(c.section, c.entry, "default"), c.value) << c.entry;
  EXPECT_EQ(reread.GetProfileInt("Face", "Theme", 1), 8);
  EXPECT_EQ(reread.GetProfileInt("MainFrm", "Left", -1), -4);
}

TEST_F(ProfileTest, DefaultsAndNamesWithoutCase) {
  ASSERT_TRUE(profile_.WriteProfileString("SelFolder", "ID", "12"));
  ASSERT_TRUE(profile_.WriteProfileString("SelRssChannel", "ID", "not a number"));
  EXPECT_EQ(profile_.GetProfileInt("selfolder", "id", 0), 12);
  EXPECT_EQ(profile_.GetProfileInt("SelRssChannel", "ID", 0), 0);
  EXPECT_EQ(profile_.GetProfileInt("MainFrm", "Width", -1), -1);
  EXPECT_EQ(profile_.GetProfileString("Face", "Theme", "1"), "1");

  ASSERT_TRUE(profile_.WriteProfileString("SELFOLDER", "id", "13"));
  // Writing SELFOLDER/id changes the entry already there and adds none; the listing keeps the
  // first spelling, ID.
  EXPECT_EQ(profile_.GetProfileEntries("SelFolder"), std::vector<std::string>{"ID"});
  EXPECT_EQ(profile_.GetProfileInt("SelFolder", "ID", 0), 13);
}

TEST_F(ProfileTest, EnumerateAndDelete) {
  for (const char* entry : {"File1", "File2", "File3"})
    ASSERT_TRUE(profile_.WriteProfileString("Recent File List", entry, std::string("/db/") + entry));
  EXPECT_EQ(profile_.GetProfileEntries("Recent File List"), (std::vector<std::string>{"File1", "File2", "File3"}));

  ASSERT_TRUE(profile_.DeleteProfileEntry("Recent File List", "file2"));
  // Deleting an entry that does not exist counts as success.
  ASSERT_TRUE(profile_.DeleteProfileEntry("Recent File List", "File9"));
  EXPECT_EQ(profile_.GetProfileEntries("Recent File List"), (std::vector<std::string>{"File1", "File3"}));
  EXPECT_EQ(profile_.GetProfileString("Recent File List", "File2", "gone"), "gone");

  ASSERT_TRUE(profile_.WriteProfileString("Opened DB List", "File1", "/db/a.fvd"));
  // The section is found without regard to case, and the other section keeps its entry.
  ASSERT_TRUE(profile_.DeleteProfileSection("recent file list"));
  EXPECT_TRUE(profile_.GetProfileEntries("Recent File List").empty());
  EXPECT_EQ(profile_.GetProfileString("Opened DB List", "File1"), "/db/a.fvd");
}

TEST_F(ProfileTest, NamesThatWouldReachElsewhereAreRefused) {
  ASSERT_TRUE(profile_.WriteProfileInt("Face", "Theme", 3));
  // A slash in a name could act as a path separator, so that "../Face/Theme" under HistoryDB would
  // reach the Theme entry of Face. Such names and the empty one are refused on writing and give
  // the default on reading.
  for (const char* entry : {"../Face/Theme", "/Face/Theme", "a/b", ""}) {
    EXPECT_FALSE(profile_.WriteProfileString("HistoryDB", entry, "x")) << entry;
    EXPECT_EQ(profile_.GetProfileString("HistoryDB", entry, "d"), "d") << entry;
  }
  EXPECT_FALSE(profile_.WriteProfileString("Face/..", "Theme", "x"));
  // Still 3, so none of the refused writes reached this entry by a detour.
  EXPECT_EQ(profile_.GetProfileInt("Face", "Theme", 1), 3);
}

TEST_F(ProfileTest, SaveReplacesWholeFile) {
  // Two saves are needed: the first makes the file, the second has to replace one that exists.
  ASSERT_TRUE(profile_.WriteProfileInt("Face", "Theme", 2));
  ASSERT_TRUE(profile_.WriteProfileInt("Face", "Theme", 5));
  // Only the profile itself remains: no temporary file beside it.
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(File().parent_path())) files.push_back(e.path());
  EXPECT_EQ(files, std::vector<fs::path>{File()});
  EXPECT_EQ(profile_.GetProfileInt("Face", "Theme", 1), 5);
}

TEST_F(ProfileTest, UnreadableFileIsNotOverwritten) {
  fs::create_directories(File().parent_path());
  // The bytes FF and FE never occur in UTF-8. Theme=4 stands before them and looks readable, yet
  // the file is refused as a whole: the read gives the default 1, not 4.
  const std::string damaged = "[Face]\nTheme=4\n\xff\xfe damaged\n";
  std::ofstream(File(), std::ios::binary) << damaged;
  EXPECT_EQ(profile_.GetProfileInt("Face", "Theme", 1), 1);
  EXPECT_FALSE(profile_.WriteProfileInt("Face", "Theme", 6));
  // Write and delete must both fail here, because saving would replace the user's remaining text
  // with only what could be parsed. The bytes are compared afterwards.
  EXPECT_FALSE(profile_.DeleteProfileSection("Face"));
  std::ifstream in(File(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

TEST_F(ProfileTest, FailedSaveReportsFailure) {
  // The company folder cannot be made: a file holds its name.
  std::ofstream(folder_.Path() / "Brambly") << "";
  EXPECT_FALSE(profile_.WriteProfileInt("Face", "Theme", 6));
  // The value 6 that could not be saved is not served from memory either; the default comes back.
  EXPECT_EQ(profile_.GetProfileInt("Face", "Theme", 1), 1);
}

}  // namespace
