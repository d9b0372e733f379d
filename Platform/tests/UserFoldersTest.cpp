#include "Platform/UserFolders.h"

#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace Platform;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

namespace {

struct Row {
  const char* label;
  bool marker;           // the program folder holds the in-place marker
  bool variablesSet;     // the base-directory variables name folders
  const char* settings;  // expected, relative to the program folder ("=") or to the test's home
  const char* data;
  const char* state;
  const char* cache;
};

}  // namespace

TEST(UserFolders, InPlaceOrInTheUsersBaseDirectories) {
  const Row rows[] = {
      {"in place, variables unset", true, false, "=", "=", "=", "="},
      {"in place, variables set", true, true, "=", "=", "=", "="},
      {"installed, variables unset", false, false, "home/.config/folivex", "home/.local/share/folivex",
       "home/.local/state/folivex", "home/.cache/folivex"},
      {"installed, variables set", false, true, "xdg/config/folivex", "xdg/data/folivex", "xdg/state/folivex",
       "xdg/cache/folivex"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TempProgramFolder program;
    TempProgramFolder user;
    ScopedEnv unsetHome("FOLIVEX_HOME", nullptr);
    if (row.marker) program.WriteFile(kInPlaceMarker, "");
    const std::string base = (user.Path() / "xdg").string();
    ScopedEnv home("HOME", (user.Path() / "home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", row.variablesSet ? (base + "/config").c_str() : nullptr);
    ScopedEnv data("XDG_DATA_HOME", row.variablesSet ? (base + "/data").c_str() : nullptr);
    ScopedEnv state("XDG_STATE_HOME", row.variablesSet ? (base + "/state").c_str() : nullptr);
    ScopedEnv cache("XDG_CACHE_HOME", row.variablesSet ? (base + "/cache").c_str() : nullptr);

    const auto expected = [&](const char* where) {
      return std::string_view(where) == "=" ? program.Path() : user.Path() / where;
    };
    EXPECT_EQ(RunsInPlace(program.Path()), row.marker);
    EXPECT_EQ(UserFolderPath(UserFolder::kSettings, program.Path()), expected(row.settings));
    EXPECT_EQ(UserFolderPath(UserFolder::kData, program.Path()), expected(row.data));
    EXPECT_EQ(UserFolderPath(UserFolder::kState, program.Path()), expected(row.state));
    EXPECT_EQ(UserFolderPath(UserFolder::kCache, program.Path()), expected(row.cache));
  }
}

TEST(UserFolders, RelativeVariablesAreIgnoredAndFolivexHomeRunsInPlace) {
  TempProgramFolder user;
  TempProgramFolder program;  // named by FOLIVEX_HOME, without a marker
  ScopedEnv home("HOME", user.Path().c_str());
  ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
  EXPECT_TRUE(RunsInPlace(program.Path()));
  EXPECT_EQ(SettingsPath("\\DB\\Reference.fvd"), program.Path() / "DB" / "Reference.fvd");

  ScopedEnv unset("FOLIVEX_HOME", nullptr);
  EXPECT_FALSE(RunsInPlace(program.Path()));
  EXPECT_EQ(UserFolderPath(UserFolder::kSettings, program.Path()), user.Path() / ".config" / "folivex");
  EXPECT_FALSE(RunsInPlace(program.Path() / "missing"));
  program.WriteFile(kInPlaceMarker, "");
  EXPECT_TRUE(RunsInPlace(program.Path()));
}

TEST(UserFolders, AShippedFileIsReadFromTheUsersCopyOnceThereIsOne) {
  TempProgramFolder program;
  TempProgramFolder user;
  ScopedEnv unsetHome("FOLIVEX_HOME", nullptr);
  ScopedEnv config("XDG_CONFIG_HOME", user.Path().c_str());
  program.WriteFile("CitFormats/Vancouver.xml", "shipped");

  const UserCopy copy = UserCopyOf("CitFormats\\Vancouver.xml", program.Path());
  EXPECT_EQ(copy.shipped, program.Path() / "CitFormats" / "Vancouver.xml");
  EXPECT_EQ(copy.user, user.Path() / "folivex" / "CitFormats" / "Vancouver.xml");
  EXPECT_EQ(copy.ForReading(), copy.shipped);

  ASSERT_TRUE(copy.MakeUserFile());
  EXPECT_EQ(user.ReadFile("folivex/CitFormats/Vancouver.xml"), "shipped");
  EXPECT_EQ(copy.ForReading(), copy.user);

  // A copy the user changed is kept when asked again; the shipped file is
  // never touched.
  user.WriteFile("folivex/CitFormats/Vancouver.xml", "changed");
  program.WriteFile("CitFormats/Vancouver.xml", "a later version");
  ASSERT_TRUE(copy.MakeUserFile());
  EXPECT_EQ(user.ReadFile("folivex/CitFormats/Vancouver.xml"), "changed");
  EXPECT_EQ(program.ReadFile("CitFormats/Vancouver.xml"), "a later version");

  EXPECT_FALSE(UserCopyOf("CitFormats/Missing.xml", program.Path()).MakeUserFile());
  EXPECT_FALSE(std::filesystem::exists(user.Path() / "folivex" / "CitFormats" / "Missing.xml"));

  // In place, the user's copy is the shipped file itself.
  program.WriteFile(kInPlaceMarker, "");
  const UserCopy inPlace = UserCopyOf("Template.xml", program.Path());
  EXPECT_EQ(inPlace.user, inPlace.shipped);
  EXPECT_EQ(inPlace.shipped, program.Path() / "Template.xml");
}

// The folder of a file written for the first time on a fresh home is made
// with those above it; a failure names the folder and the system's cause.
TEST(UserFolders, AFilesFolderIsMadeOnFirstUseOrTheFailureNamesIt) {
  TempProgramFolder home;
  const std::filesystem::path fresh = home.Path() / ".config" / "folivex" / "AuCfg.xml";
  EXPECT_EQ(MakeFolderFor(fresh), "");
  EXPECT_TRUE(std::filesystem::is_directory(fresh.parent_path()));
  EXPECT_EQ(MakeFolderFor(fresh), "") << "a folder that is there";

  // A file stands where a folder has to be.
  home.WriteFile("blocked", "");
  const std::filesystem::path blocked = home.Path() / "blocked" / "folivex" / "AuCfg.xml";
  EXPECT_EQ(MakeFolderFor(blocked),
            "无法创建文件夹“" + blocked.parent_path().string() + "”：同名的文件占用了这个位置");
  EXPECT_EQ(UnusableFolderReason(home.Path() / "blocked"), "同名的文件占用了这个位置") << "the file itself";
  // A cause the system gives in its own words is said in the user's.
  EXPECT_EQ(UnusableFolderReason(home.Path() / std::string(300, 'n')), "路径太长");
}
