#pragma once
// A program folder a whole start can run in: the shipped files of the build's
// program folder, no first-run guide (a modal window would hold a close back),
// and a profile, runtime folder, shared settings and class registrations of
// its own, so a start touches nothing of the user's or of other tests. The
// feed engine's library is there too: the start registers it for this
// folder's class registrations.

#include <filesystem>

#include <sys/stat.h>

#include "tests/support/TempProgramFolder.h"

namespace Folivex::Test {

inline std::filesystem::path PrivateFolder(const std::filesystem::path& path) {
  // A runtime folder must be the user's alone.
  std::filesystem::create_directories(path);
  chmod(path.c_str(), 0700);
  return path;
}

struct StartEnvironment {
  StartEnvironment() {
    for (const char* name : {"Config.xml", "Template.xml", "Magazine.fvs", "MeSH.fvs", "NewUserTab.fvt",
                             "NewRssTab.fvr", "CitFormats", "Xslt", "libRss.so"})
      if (std::filesystem::exists(BuildProgramFolder() / name)) folder_.CopyFromBuild(name);
    folder_.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
  }

  TempProgramFolder folder_;
  ScopedEnv profileDir_{"FOLIVEX_PROFILE_DIR", (folder_.Path() / "profile").c_str()};
  ScopedEnv runtimeDir_{"XDG_RUNTIME_DIR", PrivateFolder(folder_.Path() / "runtime").c_str()};
  ScopedEnv sharedSettings_{"FOLIVEX_SHARED_SETTINGS", (folder_.Path() / "SharedSettings.json").c_str()};
  ScopedEnv classes_{"FOLIVEX_CLASS_REGISTRY", (folder_.Path() / "classes.reg").c_str()};
};

}  // namespace Folivex::Test
