// The private temporary folders under the user's parent: made private,
// removed with their owner, and swept at start only when their process is
// gone.
#include "Platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The system's temporary folder is one of the test's own.
class PrivateTempFolderTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X characters in place, so it gets the string's own writable buffer,
  // and pattern then holds the real path. The root is made before TMPDIR changes, so it lies in
  // the system's usual temporary folder.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "private-temp-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    const char* old = std::getenv("TMPDIR");
    if (old) oldTmp_ = old;
    ::setenv("TMPDIR", root_.c_str(), 1);
  }
  // TMPDIR is put back before the root is deleted, so the variable never names a folder that is
  // gone. The error code keeps a failed removal from throwing.
  void TearDown() override {
    if (oldTmp_)
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    std::error_code code;
    fs::remove_all(root_, code);
  }

  fs::path root_;
  // Empty when TMPDIR was not set at all, in which case TearDown unsets it instead of setting an
  // empty text.
  std::optional<std::string> oldTmp_;
};

TEST_F(PrivateTempFolderTest, AFolderIsPrivateAndGoesWithItsOwner) {
  fs::path made;
  {
    CPrivateTempFolder folder("capture");
    made = folder.Path();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.parent_path(), PrivateTempParent());
    struct stat status {};
    ASSERT_EQ(::stat(made.c_str(), &status), 0);
    // The mask covers all rights of the group and of others: mode 0700 gives 0, while 0755 would
    // give 055.
    EXPECT_EQ(status.st_mode & 077, 0u);
    ASSERT_EQ(::stat(made.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 077, 0u);
  }
  EXPECT_FALSE(fs::exists(made));
}

TEST_F(PrivateTempFolderTest, TheSweepRemovesOnlyFoldersNoProcessHolds) {
  // A process killed while its folder was in use.
  int pipeEnds[2];
  // The child picks its folder's name in its own memory after the fork, so a pipe has to carry the
  // path back.
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* folder = new CPrivateTempFolder("backup");
    const std::string path = folder->Path().string();
    (void)!::write(pipeEnds[1], path.data(), path.size());
    ::_exit(0);  // no destructor runs, as under kill -9
  }
  ::close(pipeEnds[1]);
  char buffer[4096];
  const ssize_t length = ::read(pipeEnds[0], buffer, sizeof buffer);
  ::close(pipeEnds[0]);
  int status = 0;
  // The sweep must not start before the child has ended and been reaped, or its folder might still
  // count as held.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_GT(length, 0);
  const fs::path left(std::string(buffer, static_cast<std::size_t>(length)));
  // A file inside means that removing only an empty folder would not be enough.
  std::ofstream(left / "FolivexUploadTmp.ral") << "left";
  ASSERT_TRUE(fs::exists(left));

  CPrivateTempFolder live("capture");
  ASSERT_FALSE(live.Path().empty());
  std::ofstream(live.Path() / "1") << "in use";
  // What the parent holds besides: not the program's folders.
  const fs::path parent = PrivateTempParent();
  fs::create_directory(parent / "someone-else");
  std::ofstream(parent / "note.txt") << "x";

  SweepPrivateTempFolders();
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(live.Path() / "1"));
  EXPECT_TRUE(fs::exists(parent / "someone-else"));
  EXPECT_TRUE(fs::exists(parent / "note.txt"));
}

TEST_F(PrivateTempFolderTest, AParentThatIsNotTheUsersPrivateFolderIsNotUsed) {
  // This has to be the same path that PrivateTempParent() works out, such as folivex-1000 for user
  // id 1000, or the obstacles below would stand in the wrong place.
  const fs::path parent = root_ / ("folivex-" + std::to_string(::getuid()));
  const struct {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"open to others", [&] { fs::create_directory(parent); fs::permissions(parent, fs::perms::all); }},
      {"a link", [&] { fs::create_directory(root_ / "elsewhere"); fs::create_directory_symlink(root_ / "elsewhere", parent); }},
      {"a file", [&] { std::ofstream(parent) << "x"; }},
  };
  for (const auto& c : cases) {
    std::error_code code;
    // Each case starts without the previous obstacle. remove_all deletes a link itself and does
    // not follow it, so the link's target needs its own call.
    fs::remove_all(parent, code);
    fs::remove_all(root_ / "elsewhere", code);
    c.arrange();
    CPrivateTempFolder folder("capture");
    EXPECT_TRUE(folder.Path().empty()) << c.what;
    SweepPrivateTempFolders();  // and touches nothing
  }
}

}  // namespace
