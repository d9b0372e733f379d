// The paths of the user's own files, asked with the desktop's base-directory
// variables set to relative paths (no value, by the desktop's rules), from a
// working folder of the test's own: every path is absolute and in the
// user's home, and the files written through them leave the working folder
// empty.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FolAtUpd/ActivationFile.h"
#include "FolIO/SharedSettingsStore.h"
#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/shell/setup/DesktopShortcuts.h"
#include "Platform/ClassRegistrationFile.h"
#include "Platform/UserFolders.h"
#include "tests/support/TempProgramFolder.h"
#include "x64Adaptor/WordAddinFile.h"

namespace {

namespace fs = std::filesystem;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

// The working folder for a scope.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
  ~ScopedWorkingFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path().string());
  return found;
}

TEST(UserPaths, RelativeBaseDirectoryVariablesLeaveNothingInTheWorkingFolder) {
  TempProgramFolder work;
  TempProgramFolder user;
  TempProgramFolder program;  // installed: no marker
  ScopedEnv noProgramHome("FOLIVEX_HOME", nullptr);
  ScopedEnv noProfileDir("FOLIVEX_PROFILE_DIR", nullptr);
  ScopedEnv noClassRegistry("FOLIVEX_CLASS_REGISTRY", nullptr);
  ScopedEnv noSharedSettings("FOLIVEX_SHARED_SETTINGS", nullptr);
  const fs::path home = user.Path() / "home";
  ScopedEnv homeEnv("HOME", home.c_str());
  ScopedEnv config("XDG_CONFIG_HOME", "relcfg");
  ScopedEnv data("XDG_DATA_HOME", "reldata");
  ScopedEnv state("XDG_STATE_HOME", "relstate");
  ScopedEnv cache("XDG_CACHE_HOME", "relcache");
  ScopedWorkingFolder working(work.Path());

  const ShortcutFolders shortcuts = ShortcutFolders::FromEnvironment(home / "Desktop");
  struct Asked {
    const char* label;
    fs::path path;
    fs::path expected;  // below the home folder
  };
  const Asked asked[] = {
      {"settings", Platform::UserFolderPath(Platform::UserFolder::kSettings, program.Path()), ".config/folivex"},
      {"data", Platform::UserFolderPath(Platform::UserFolder::kData, program.Path()), ".local/share/folivex"},
      {"state", Platform::UserFolderPath(Platform::UserFolder::kState, program.Path()), ".local/state/folivex"},
      {"cache", Platform::UserFolderPath(Platform::UserFolder::kCache, program.Path()), ".cache/folivex"},
      {"profile", AppProfile().GetPath(), ".config/Brambly/Folivex 4.0.ini"},
      {"class registrations", ClassRegistrationFilePath(), ".config/folivex/classes.reg"},
      {"shared settings", FolIO::SharedSettingsStore::DefaultPath(), ".config/folivex/SharedSettings.json"},
      {"activation file", ActivationFile::PathFor("org.folivex.Test"),
       ".local/share/dbus-1/services/org.folivex.Test.service"},
      {"add-in file", WordAddinFilePath(), ".local/share/folivex/wordaddins/WordBridge64.WordAddin64.ini"},
      {"autostart", shortcuts.autostart, ".config/autostart"},
      {"applications", shortcuts.applications, ".local/share/applications"},
  };
  for (const Asked& a : asked) EXPECT_EQ(a.path, home / a.expected) << a.label;

  // Written through them.
  EXPECT_TRUE(AppProfile().WriteProfileString("Settings", "Test", "1"));
  ClassEntry entry{};
  entry.clsid = GuidLiteral("{5D7C3E0A-8F1B-4C2D-9E3F-0A1B2C3D4E5F}");
  entry.name = "Test Class";
  entry.inprocServer = "/nonexistent/libTest.so";
  EXPECT_EQ(RegisterClassEntry(entry), S_OK);
  FolIO::SharedSettingsStore(FolIO::SharedSettingsStore::DefaultPath()).Update([](Json::Value& document) {
    document["test"] = 1;
  });
  std::string error;
  EXPECT_TRUE(ActivationFile::Write("org.folivex.Test", "/nonexistent/FolAtUpd", error)) << error;
  EXPECT_EQ(WriteWordAddinFile(), S_OK);
  EXPECT_TRUE(CDesktopShortcuts(shortcuts, 2052, "/nonexistent/Folivex").Write(ShortcutPlace::Autostart));

  // What the toolkit and the web engine read for themselves.
  Platform::SetBaseFolderVariables();
  EXPECT_EQ(fs::path(std::getenv("XDG_DATA_HOME")), home / ".local/share");
  EXPECT_EQ(fs::path(std::getenv("XDG_CACHE_HOME")), home / ".cache");
  EXPECT_EQ(fs::path(std::getenv("XDG_CONFIG_HOME")), home / ".config");
  EXPECT_EQ(fs::path(std::getenv("XDG_STATE_HOME")), home / ".local/state");

  EXPECT_EQ(FilesBelow(work.Path()), std::vector<std::string>{});
  EXPECT_FALSE(FilesBelow(home).empty());
}

}  // namespace
