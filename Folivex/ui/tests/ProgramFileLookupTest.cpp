/*
 * Checks how a name written the Windows way, with backslashes and differing letter case, is found
 * in the program folder, and which paths count as programs. Lookups get only a relative name, so
 * each test makes its TempProgramFolder first.
 */
#include "Folivex/ui/ProgramFileLookup.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(ProgramFileLookup, WindowsNamesFindTheShippedSpelling) {
  Folivex::Test::TempProgramFolder folder;
  folder.WriteFile("Xslt/guide/html.html", "<html/>");
  // Two folders that differ only in case need a file system that tells them apart.
  folder.WriteFile("Face/Banner.bmp", "BM");
  folder.WriteFile("face/Banner.bmp", "BM");

  EXPECT_EQ(FindProgramFile("XSLT\\guide\\html.html"), folder.Path() / "Xslt/guide/html.html");
  EXPECT_EQ(FindProgramFile("\\Xslt\\GUIDE\\HTML.html"), folder.Path() / "Xslt/guide/html.html");
  // The name as written wins where it exists.
  EXPECT_EQ(FindProgramFile("face\\Banner.bmp"), folder.Path() / "face/Banner.bmp");
  // A missing file comes back as written, for the caller's own check.
  EXPECT_EQ(FindProgramFile("Private\\fvxbanner.ini"), folder.Path() / "Private/fvxbanner.ini");
}

TEST(ProgramFileLookup, ProgramsAreExecutableFiles) {
  Folivex::Test::TempProgramFolder folder;
  const fs::path player = folder.WriteFile("Film/player", "#!/bin/sh\n");
  const fs::path picture = folder.WriteFile("Face/Welcome.bmp", "BM");
  fs::permissions(player, fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_TRUE(IsProgramFile(player));
  EXPECT_FALSE(IsProgramFile(picture));
  // Directories usually carry execute permission too, so that bit alone must not make one a
  // program.
  EXPECT_FALSE(IsProgramFile(folder.Path() / "Film"));
  EXPECT_FALSE(IsProgramFile(folder.Path() / "Film/missing"));
}

}  // namespace
