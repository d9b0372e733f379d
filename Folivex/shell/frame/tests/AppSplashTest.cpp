// What the start-up shows before the main window: the splash settings of
// "Private\fvxbanner.ini", the first-run guide's mark in userconfig.xml and
// the message that ends a start on a folder of the user's that cannot be
// used.
#include "Folivex/shell/frame/FolivexAppSplash.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "Folivex/shell/frame/FolivexAppFirstRun.h"
#include "Folivex/shell/frame/FolivexAppFolders.h"
#include "Platform/PrivateProfile.h"
#include "SRC/XmlDocument.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::TempProgramFolder;
namespace fs = std::filesystem;

class AppSplashTest : public testing::Test {
 protected:
  fs::path Ini() const { return folder_.Path() / "Private" / "fvxbanner.ini"; }
  std::vector<std::string> Names(const FolivexAppSplash::Settings& settings) const {
    std::vector<std::string> names;
    for (const WelcomeItem& item : settings.items)
      names.push_back(fs::relative(item.path, folder_.Path()).string() + (item.kind == kWelcomeProgram ? "*" : ""));
    return names;
  }

  TempProgramFolder folder_;
};

TEST_F(AppSplashTest, WithoutTheFileTheWelcomePictureShows) {
  EXPECT_TRUE(FolivexAppSplash::ReadSettings(folder_.Path()).items.empty());
  folder_.WriteFile("Face/Welcome.bmp", "BM");
  const auto settings = FolivexAppSplash::ReadSettings(folder_.Path());
  EXPECT_EQ(Names(settings), (std::vector<std::string>{"Face/Welcome.bmp"}));
  EXPECT_EQ(settings.interval, 5000);
  EXPECT_FALSE(settings.runFilm);
}

TEST_F(AppSplashTest, LoopModeShowsOnePictureAndMovesOn) {
  folder_.WriteFile("Private/fvxbanner.ini",
                    "[Splash]\nInterval=2000\ncount=3\nMode=LOOP\ncurrent=3\n"
                    "logo1=Face\\a.bmp\nlogo2=Face\\b.bmp\nlogo3=face\\c.bmp\n");
  for (const char* name : {"Face/a.bmp", "Face/b.bmp", "Face/c.bmp"}) folder_.WriteFile(name, "BM");
  const auto settings = FolivexAppSplash::ReadSettings(folder_.Path());
  EXPECT_EQ(Names(settings), (std::vector<std::string>{"Face/c.bmp"})) << "letter case of the folder ignored";
  EXPECT_EQ(settings.interval, 2000);
  EXPECT_EQ(GetPrivateProfileString("Splash", "current", "", Ini()), "1");
  EXPECT_EQ(Names(FolivexAppSplash::ReadSettings(folder_.Path())), (std::vector<std::string>{"Face/a.bmp"}));
  EXPECT_EQ(GetPrivateProfileString("Splash", "current", "", Ini()), "2");
}

// An installed program folder is read-only and shared: the loop's place and
// the film's first-run mark go to the user's copy of the file, which is read
// from then on.
TEST_F(AppSplashTest, InstalledTheSplashKeepsItsPlaceInTheUsersCopy) {
  TempProgramFolder user;
  Folivex::Test::ScopedEnv inPlace("FOLIVEX_HOME", nullptr);
  Folivex::Test::ScopedEnv config("XDG_CONFIG_HOME", user.Path().c_str());
  const std::string shipped =
      "[Splash]\ncount=2\nMode=loop\ncurrent=1\nlogo1=Face\\a.bmp\nlogo2=Face\\b.bmp\n[Video]\nFirstRun=1\n";
  folder_.WriteFile("private/FVXBANNER.INI", shipped);
  for (const char* name : {"Face/a.bmp", "Face/b.bmp"}) folder_.WriteFile(name, "BM");

  const auto first = FolivexAppSplash::ReadSettings(folder_.Path());
  EXPECT_EQ(Names(first), (std::vector<std::string>{"Face/a.bmp"}));
  EXPECT_TRUE(first.runFilm);
  const fs::path copy = user.Path() / "folivex/private/FVXBANNER.INI";
  EXPECT_EQ(GetPrivateProfileString("Splash", "current", "", copy), "2");
  EXPECT_EQ(GetPrivateProfileString("Video", "FirstRun", "", copy), "0");
  EXPECT_EQ(GetPrivateProfileString("Splash", "logo2", "", copy), "Face\\b.bmp");

  const auto second = FolivexAppSplash::ReadSettings(folder_.Path());
  EXPECT_EQ(Names(second), (std::vector<std::string>{"Face/b.bmp"}));
  EXPECT_FALSE(second.runFilm);
  EXPECT_EQ(folder_.ReadFile("private/FVXBANNER.INI"), shipped);
}

// "count" is read from the file as it stands: a huge one must not make the
// start walk through billions of keys.
TEST_F(AppSplashTest, HugeCountTakesOnlyTheLogosThatExist) {
  folder_.WriteFile("Private/fvxbanner.ini",
                    "[Splash]\ncount=2000000000\nlogo2=Face\\b.bmp\nlogo1=Face\\a.bmp\nlogo3000000000=Face\\a.bmp\n");
  for (const char* name : {"Face/a.bmp", "Face/b.bmp"}) folder_.WriteFile(name, "BM");
  EXPECT_EQ(Names(FolivexAppSplash::ReadSettings(folder_.Path())),
            (std::vector<std::string>{"Face/a.bmp", "Face/b.bmp"}));
}

TEST_F(AppSplashTest, ListModeSkipsMissingFilesAndKnowsPrograms) {
  folder_.WriteFile("Private/fvxbanner.ini",
                    "[Splash]\ncount=4\nlogo1=Face\\a.bmp\nlogo2=Face\\missing.bmp\nlogo3=\nlogo4=film\\play\n");
  folder_.WriteFile("Face/a.bmp", "BM");
  const fs::path program = folder_.WriteFile("film/play", "#!/bin/sh\n");
  chmod(program.c_str(), 0755);
  EXPECT_EQ(Names(FolivexAppSplash::ReadSettings(folder_.Path())),
            (std::vector<std::string>{"Face/a.bmp", "film/play*"}));
}

// The settings file may name any path: only the installation's own programs
// are started, not one reached through ".." or a link out of the folder.
TEST_F(AppSplashTest, ProgramsOutsideTheProgramFolderAreNotStarted) {
  const fs::path outside = folder_.Path().parent_path() / (folder_.Path().filename().string() + "-outside");
  fs::create_directories(outside);
  const fs::path program = outside / "play";
  { std::ofstream(program) << "#!/bin/sh\n"; }
  chmod(program.c_str(), 0755);
  fs::create_directories(folder_.Path() / "film");
  fs::create_symlink(program, folder_.Path() / "film" / "linked");
  const std::string up = "..\\" + outside.filename().string() + "\\play";
  folder_.WriteFile("Private/fvxbanner.ini", "[Splash]\ncount=3\nlogo1=" + up + "\nlogo2=film\\linked\nlogo3=Face\\a.bmp\n"
                                             "[Video]\nFirstRun=1\nPath=" + up + "\n");
  folder_.WriteFile("Face/a.bmp", "BM");
  const auto settings = FolivexAppSplash::ReadSettings(folder_.Path());
  EXPECT_EQ(Names(settings), (std::vector<std::string>{"Face/a.bmp"}));
  EXPECT_TRUE(settings.filmCommand.empty());
  fs::remove_all(outside);
}

TEST_F(AppSplashTest, FilmRunsOnceAfterTheInstallationAskedForIt) {
  folder_.WriteFile("Private/fvxbanner.ini", "[Video]\nFirstRun=1\nInterval=3000\nPath=film\\intro\n");
  const auto first = FolivexAppSplash::ReadSettings(folder_.Path());
  EXPECT_TRUE(first.runFilm);
  EXPECT_EQ(first.filmInterval, 3000);
  EXPECT_EQ(first.filmCommand, folder_.Path() / "film" / "intro");
  EXPECT_EQ(GetPrivateProfileString("Video", "FirstRun", "", Ini()), "0");
  EXPECT_FALSE(FolivexAppSplash::ReadSettings(folder_.Path()).runFilm);
}

TEST_F(AppSplashTest, FirstRunIsTakenOnceFromAnExistingFile) {
  const fs::path file = folder_.Path() / "userconfig.xml";
  EXPECT_FALSE(FolivexAppFirstRun::TakeFirstRun(file)) << "a missing file shows the splash";
  EXPECT_FALSE(fs::exists(file));

  folder_.WriteFile("userconfig.xml", "<userconfig><TABRIBBONID>12</TABRIBBONID></userconfig>");
  EXPECT_TRUE(FolivexAppFirstRun::TakeFirstRun(file));
  CXmlDocument document;
  ASSERT_TRUE(document.Load(file));
  EXPECT_EQ(document.SelectElement("FIRSTRUN").GetText(), "0");
  EXPECT_EQ(document.SelectElement("TABRIBBONID").GetText(), "12");
  EXPECT_FALSE(FolivexAppFirstRun::TakeFirstRun(file)) << "the guide shows once";
}

// The data and settings folders of a fresh home are made; a file standing
// where one of them must be ends the start with a message that names that
// folder and the system's cause (the tests run as a user whose rights no
// folder mode limits).
TEST_F(AppSplashTest, AStartFolderThatCannotBeUsedIsNamedWithItsCause) {
  const fs::path data = folder_.Path() / "share" / "folivex" / "DB";
  const fs::path settings = folder_.Path() / "config" / "folivex";
  const std::string tail = "：同名的文件占用了这个位置。";
  const struct {
    const char* label;
    std::vector<const char*> blocked;  // files written in the folders' places
    std::string expected;
  } cases[] = {
      {"a fresh home", {}, ""},
      {"the settings folder", {"config/folivex"},
       "无法使用用户设置文件夹“" + settings.string() + "”" + tail +
           "程序的设置保存在这个文件夹中，程序将退出；请检查该文件夹的权限后重新启动。"},
      {"above the settings folder", {"config"},
       "无法使用用户设置文件夹“" + settings.string() + "”" + tail +
           "程序的设置保存在这个文件夹中，程序将退出；请检查该文件夹的权限后重新启动。"},
      {"the data folder, before the settings folder", {"share/folivex/DB", "config"},
       "无法使用用户数据文件夹“" + data.string() + "”" + tail +
           "程序的数据库保存在这个文件夹中，程序将退出；请检查该文件夹的权限后重新启动。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(folder_.Path() / "share");
    fs::remove_all(folder_.Path() / "config");
    for (const char* blocked : c.blocked) folder_.WriteFile(blocked, "not a folder");
    EXPECT_EQ(FolivexAppFolders::StartFolderProblem(data, settings), c.expected);
    if (c.expected.empty()) {
      EXPECT_TRUE(fs::is_directory(data) && fs::is_directory(settings)) << "both are made";
    }
  }
}

}  // namespace
