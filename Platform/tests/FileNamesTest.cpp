/*
 * Checks that two names count as the same file when they lead to one file, however they are
 * spelled, using real files, a link and the working folder.
 */
#include "Platform/FileNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(SameFileName, LetterCaseCountsAndOtherSpellingsOfOneFileDoNot) {
  const fs::path folder = fs::temp_directory_path() / ("folivex-filenames-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "a.fvd") << "a";
  // Both files exist, so ignoring letter case would mix up two different files. The test needs a
  // file system that tells case apart.
  std::ofstream(folder / "A.fvd") << "A";
  fs::create_symlink(folder / "a.fvd", folder / "link.fvd");
  const std::string a = (folder / "a.fvd").string();

  const struct {
    std::string other;
    bool same;
  } cases[] = {
      {a, true},
      {(folder / "A.fvd").string(), false},
      {(folder / "sub" / ".." / "." / "a.fvd").string(), true},
      {(folder / "link.fvd").string(), true},
      {(folder / "missing" / ".." / "a.fvd").string(), true},
      {(folder / "gone.fvd").string(), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Platform::SameFileName(a, c.other), c.same) << c.other;

  // A relative name is taken from the working folder.
  const fs::path before = fs::current_path();
  // The working folder belongs to the whole process, so it is put back before the folder is
  // removed.
  fs::current_path(folder);
  EXPECT_TRUE(Platform::SameFileName("a.fvd", a));
  EXPECT_FALSE(Platform::SameFileName("A.fvd", a));
  fs::current_path(before);
  fs::remove_all(folder);
}

}  // namespace
