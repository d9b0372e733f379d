#include "Platform/AtomicFile.h"
#include "Platform/FileBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static mode_t ModeOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  // Nothing but the named files: no temporary stays behind.
  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }

  const fs::path folder_ = fs::temp_directory_path() / ("folivex-atomicfile-" + std::to_string(::getpid()));
};

// A private file stays private, a shared one shared, a read-only one
// read-only: the replacement takes the mode of what it replaces.
TEST_F(AtomicFileTest, TheReplacementKeepsTheReplacedFilesMode) {
  for (const mode_t mode : {0600, 0640, 0644, 0444}) {
    const fs::path file = folder_ / "kept.txt";
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(Platform::ReplaceFileAtomically(file, "new")) << std::oct << mode;
    EXPECT_EQ(Platform::ReadFileBytes(file), "new") << std::oct << mode;
    EXPECT_EQ(ModeOf(file), mode) << std::oct << mode;
    EXPECT_EQ(FilesInFolder(), 1u);
    fs::remove(file);
  }
}

// A new file gets the mode its writer asks for, less the umask; a file that
// stands there keeps its own, whatever the writer asks for new ones.
TEST_F(AtomicFileTest, ANewFileGetsTheAskedModeAndAnExistingOneKeepsItsOwn) {
  struct Case {
    const char* what;
    mode_t asked;
    std::optional<mode_t> existing;
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {
      {"a new file of the user's", Platform::kNewFileMode, std::nullopt, 027, 0640},
      {"a new private file", Platform::kUserOnlyFileMode, std::nullopt, 022, 0600},
      {"a new private file, no umask", Platform::kUserOnlyFileMode, std::nullopt, 0, 0600},
      {"a private writer replacing a shared file", Platform::kUserOnlyFileMode, 0644, 022, 0644},
      {"a private writer replacing a group's file", Platform::kUserOnlyFileMode, 0640, 077, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder_ / "file.txt";
    fs::remove(file);
    if (c.existing) {
      std::ofstream(file) << "old";
      ASSERT_EQ(::chmod(file.c_str(), *c.existing), 0);
    }
    const mode_t previous = ::umask(c.umask);
    const bool replaced = Platform::ReplaceFileAtomically(file, "text", c.asked);
    ::umask(previous);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(Platform::ReadFileBytes(file), "text");
    EXPECT_EQ(ModeOf(file), c.expected) << std::oct << ModeOf(file);
  }
}

// A writer that fails, or a folder that is not there, leaves the old file
// and no temporary.
TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFile) {
  const fs::path file = folder_ / "whole.txt";
  std::ofstream(file) << "old";
  fs::path seen;
  EXPECT_FALSE(Platform::ReplaceFileThrough(file, [&](const fs::path& temporary) {
    seen = temporary;
    std::ofstream(temporary) << "half";
    return false;
  }));
  EXPECT_EQ(seen.parent_path(), folder_);
  EXPECT_EQ(Platform::ReadFileBytes(file), "old");
  EXPECT_EQ(FilesInFolder(), 1u);
  EXPECT_FALSE(Platform::ReplaceFileAtomically(folder_ / "missing" / "file.txt", "x"));
}

// A writer that makes the temporary anew under its name (a copy, a
// database) still gets the target's mode.
TEST_F(AtomicFileTest, AWriterThatRecreatesTheTemporaryStillGetsTheMode) {
  const fs::path file = folder_ / "copied.txt";
  std::ofstream(file) << "old";
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_TRUE(Platform::ReplaceFileThrough(file, [](const fs::path& temporary) {
    fs::remove(temporary);
    std::ofstream(temporary) << "copy";
    return ::chmod(temporary.c_str(), 0644) == 0;
  }));
  EXPECT_EQ(Platform::ReadFileBytes(file), "copy");
  EXPECT_EQ(ModeOf(file), 0600u);
}

}  // namespace
