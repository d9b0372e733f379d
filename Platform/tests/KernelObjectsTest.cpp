/*
 * Checks named mutexes, events and file mappings shared between processes. An object lives as long
 * as some handle to it is open, and one left by a killed process must come back as new. The tests
 * play one side and a child program the other, with a ready event telling when the child has done
 * its part. All objects lie in a folder taken from the environment, which is itself checked before
 * use.
 */
#include "Platform/KernelObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Process.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Platform::CFileMapping;
using Platform::CNamedEvent;
using Platform::CNamedMutex;
using Platform::CProcess;

namespace {

// Far longer than any child needs to start: only a broken child reaches it.
const auto kChildDeadline = Folivex::Test::WaitDeadline();

// Each test gets a runtime folder of its own, so that its objects meet no
// others; children inherit it through the environment.
class KernelObjectsTest : public ::testing::Test {
 protected:
  // Uses temp_, which is declared first and so is already built. The variable has to be set before
  // any object is made or child started.
  KernelObjectsTest() : runtime_("XDG_RUNTIME_DIR", temp_.Path().c_str()) {}

  // Starts the child with the command and waits until it reports through
  // the ready event that it has done its part.
  CProcess StartReadyChild(std::vector<std::string> arguments) {
    // Made before the child starts, so that the name is there when the child wants to report. The
    // child receives the name as its last argument.
    CNamedEvent ready;
    EXPECT_TRUE(ready.Create("ready")) << ready.Error();
    arguments.push_back("ready");
    CProcess child;
    EXPECT_TRUE(child.Start(FOLIVEX_PLATFORM_CHILD, arguments)) << child.Error();
    EXPECT_TRUE(ready.Wait(kChildDeadline)) << "the child did not report";
    // The child may be killed next: let it close the ready event first, or
    // the event's semaphore would outlive both.
    ready.Close();
    const auto end = std::chrono::steady_clock::now() + kChildDeadline;
    // Once the handle here is closed, the name lives only through the child's handle, so a failing
    // Open means that the child has closed it too.
    while (std::chrono::steady_clock::now() < end) {
      // Made anew in each round so that it closes again; a probe kept open would itself hold the
      // event alive and the loop would run to the deadline.
      CNamedEvent probe;
      if (!probe.Open("ready")) break;
      std::this_thread::sleep_for(1ms);
    }
    return child;
  }

  // Ends the child with a signal it cannot catch, so none of its cleanup runs. The wait makes sure
  // it is gone before the caller looks at what it left, and the exit code is 128 + 9 = 137.
  static void Kill(CProcess& child) {
    ASSERT_EQ(::kill(child.Id(), SIGKILL), 0);
    ASSERT_TRUE(child.Wait(kChildDeadline));
    EXPECT_EQ(child.ExitCode(), 128 + SIGKILL);
  }

  // Must stay above runtime_, which takes its path from here while being built.
  Folivex::Test::TempProgramFolder temp_;
  Folivex::Test::ScopedEnv runtime_;
};

// Reads the text that starts after the first four bytes, up to the first zero byte. It relies on
// the zeros of a new mapping to end the text.
std::string TextAt4(const CFileMapping& mapping) {
  return std::string(reinterpret_cast<const char*>(mapping.Data() + 4));
}

bool AllZero(const CFileMapping& mapping) {
  return std::all_of(mapping.Data(), mapping.Data() + mapping.Size(), [](unsigned char c) { return c == 0; });
}

TEST_F(KernelObjectsTest, MutexExistsWhileHandlesAreOpen) {
  CNamedMutex probe;
  EXPECT_FALSE(probe.Open("Folivex4.0__Runing__"));
  // The message has to name the object, because the same call serves many names.
  EXPECT_NE(probe.Error().find("Folivex4.0__Runing__"), std::string::npos) << probe.Error();

  CNamedMutex first;
  ASSERT_TRUE(first.Create("Folivex4.0__Runing__")) << first.Error();
  EXPECT_FALSE(first.AlreadyExisted());
  CNamedMutex second;
  ASSERT_TRUE(second.Create("Folivex4.0__Runing__"));
  EXPECT_TRUE(second.AlreadyExisted());
  second.Close();
  // The first handle is still open, so closing the second must not have taken the name away. The
  // probe closes again before the first does, or it would keep the mutex alive for the last check.
  EXPECT_TRUE(probe.Open("Folivex4.0__Runing__"));
  probe.Close();

  first.Close();
  EXPECT_FALSE(probe.Open("Folivex4.0__Runing__"));
}

TEST_F(KernelObjectsTest, MutexHeldByAKilledProcessIsFreeAgain) {
  CProcess child = StartReadyChild({"hold-mutex", "FolAtUpd2.0__Runing__"});
  {
    // The block closes this handle before the child is killed. Left open, it would keep the name
    // in existence and the probe below would find it.
    CNamedMutex mutex;
    ASSERT_TRUE(mutex.Create("FolAtUpd2.0__Runing__")) << mutex.Error();
    EXPECT_TRUE(mutex.AlreadyExisted());
    // No waiting time means a single try; the next line also covers the path that waits and gives
    // up.
    EXPECT_FALSE(mutex.Lock(0ms)) << "the child owns it";
    EXPECT_FALSE(mutex.Lock(30ms));
  }

  Kill(child);
  CNamedMutex probe;
  // Nobody holds the mutex any more, so Open must fail even if the killed child left something on
  // disk.
  EXPECT_FALSE(probe.Open("FolAtUpd2.0__Runing__"));
  CNamedMutex mutex;
  ASSERT_TRUE(mutex.Create("FolAtUpd2.0__Runing__")) << mutex.Error();
  EXPECT_FALSE(mutex.AlreadyExisted());
  EXPECT_TRUE(mutex.Lock(0ms)) << mutex.Error();
}

TEST_F(KernelObjectsTest, MutexOwnershipPassesOnUnlock) {
  CNamedMutex a;
  CNamedMutex b;
  ASSERT_TRUE(a.Create("__TraceLog_SingleInstance_1_Mutex__"));
  ASSERT_TRUE(b.Open("__TraceLog_SingleInstance_1_Mutex__"));
  ASSERT_TRUE(a.Lock(0ms));
  // A second lock through the same handle fails and does not count up, so one Unlock is enough to
  // hand the mutex on.
  EXPECT_FALSE(a.Lock(0ms)) << "not recursive";
  EXPECT_FALSE(b.Lock(0ms));
  a.Unlock();
  // Both handles are in one process, which shows that ownership belongs to the handle and not to
  // the process.
  EXPECT_TRUE(b.Lock(0ms));
}

TEST_F(KernelObjectsTest, MappingWrittenByTheOtherProcessIsRead) {
  CFileMapping mapping;
  ASSERT_TRUE(mapping.Create("Folivex4.0__Mapping__", 1024)) << mapping.Error();
  EXPECT_FALSE(mapping.AlreadyExisted());
  ASSERT_EQ(mapping.Size(), 1024u);
  EXPECT_TRUE(AllZero(mapping));

  CProcess child = StartReadyChild({"write-mapping", "Folivex4.0__Mapping__", "文献.ris"});
  // The child reports only after it has written, so the text can be read here without a further
  // wait.
  EXPECT_EQ(TextAt4(mapping), "文献.ris");
  ASSERT_TRUE(child.Wait(kChildDeadline));
  EXPECT_EQ(child.ExitCode(), 0);
  EXPECT_EQ(TextAt4(mapping), "文献.ris") << "the child's close must not take the mapping away";
}

TEST_F(KernelObjectsTest, MappingOfAKilledCreatorIsMadeAfresh) {
  // Here the child makes the mapping, so its death takes away the creator and not just a second
  // user.
  CProcess child = StartReadyChild({"create-mapping", "IFvCall4__Mapping__", "stale"});
  {
    // Shows that the old text really was there. The block then closes the handle, since an open
    // one would keep the mapping and its text alive past the kill.
    CFileMapping joined;
    ASSERT_TRUE(joined.Open("IFvCall4__Mapping__")) << joined.Error();
    EXPECT_EQ(TextAt4(joined), "stale");
  }

  Kill(child);
  CFileMapping probe;
  EXPECT_FALSE(probe.Open("IFvCall4__Mapping__"));
  CFileMapping mapping;
  ASSERT_TRUE(mapping.Create("IFvCall4__Mapping__", 1024)) << mapping.Error();
  EXPECT_FALSE(mapping.AlreadyExisted());
  // Checks every byte, so neither the old text nor what stood before it can come through.
  EXPECT_TRUE(AllZero(mapping));
}

TEST_F(KernelObjectsTest, MappingIsSharedUntilTheLastClose) {
  CFileMapping first;
  ASSERT_TRUE(first.Create("shared", 64));
  CFileMapping second;
  // Asks for 4096 bytes but joins a mapping of 64. Callers must go by Size() and not by what they
  // asked for.
  ASSERT_TRUE(second.Create("shared", 4096));
  EXPECT_TRUE(second.AlreadyExisted());
  EXPECT_EQ(second.Size(), 64u) << "the maker's size counts";

  std::strcpy(reinterpret_cast<char*>(first.Data() + 4), "x");
  // The maker closes first; the data must stay for the handle that is still open.
  first.Close();
  EXPECT_EQ(TextAt4(second), "x");
  second.Close();

  CFileMapping probe;
  EXPECT_FALSE(probe.Open("shared"));
  // After the last close the same name makes a new mapping, without the "x" written above.
  ASSERT_TRUE(probe.Create("shared", 64));
  EXPECT_TRUE(AllZero(probe));
}

TEST_F(KernelObjectsTest, MappingOfSizeZeroIsRefused) {
  CFileMapping mapping;
  // A mapping of no bytes would have nothing to point at, so the call fails with a message about
  // the size and leaves the object closed.
  EXPECT_FALSE(mapping.Create("empty", 0));
  EXPECT_FALSE(mapping.IsOpen());
  EXPECT_NE(mapping.Error().find("size"), std::string::npos) << mapping.Error();
}

TEST_F(KernelObjectsTest, EventSetByTheOtherProcessEndsTheWait) {
  CNamedEvent event;
  ASSERT_TRUE(event.Create("FolAtUpd2.0__StartRuning__")) << event.Error();
  CProcess child;
  // Needs no ready event, because the wait below is itself the meeting point. The event exists
  // before the child starts, so a set that comes before the wait is kept.
  ASSERT_TRUE(child.Start(FOLIVEX_PLATFORM_CHILD, {"set-event", "FolAtUpd2.0__StartRuning__"})) << child.Error();
  EXPECT_TRUE(event.Wait(kChildDeadline));
  ASSERT_TRUE(child.Wait(kChildDeadline));
  EXPECT_EQ(child.ExitCode(), 0);
}

TEST_F(KernelObjectsTest, EventIsAutoResetAndTimesOut) {
  CNamedEvent event;
  ASSERT_TRUE(event.Create("start"));
  EXPECT_FALSE(event.Wait(30ms)) << "created non-signalled";

  CNamedEvent setter;
  ASSERT_TRUE(setter.Open("start"));
  ASSERT_TRUE(setter.Set());
  // An event is a flag and not a counter: after two sets the first wait succeeds and the second
  // times out.
  ASSERT_TRUE(setter.Set()) << "setting a set event changes nothing";
  EXPECT_TRUE(event.Wait(0ms));
  EXPECT_FALSE(event.Wait(0ms)) << "one set lets one wait through";
}

TEST_F(KernelObjectsTest, EventWithoutCreatorCannotBeOpened) {
  CNamedEvent event;
  EXPECT_FALSE(event.Open("Folivex4.0__StartRuning__"));
  // A failed Open leaves the object closed, and using it then fails instead of making the event.
  EXPECT_FALSE(event.Set());
}

TEST_F(KernelObjectsTest, EventSetByAKilledCreatorIsClearWhenMadeAgain) {
  // The child sets the event and nobody waits for it, so it is still set when the child is killed.
  CProcess child = StartReadyChild({"leave-set-event", "FolAtUpd2.0__StartRuning__"});
  Kill(child);
  CNamedEvent event;
  ASSERT_TRUE(event.Create("FolAtUpd2.0__StartRuning__")) << event.Error();
  EXPECT_FALSE(event.AlreadyExisted());
  EXPECT_FALSE(event.Wait(0ms)) << "a stale set must not look like a fresh start";
}

TEST_F(KernelObjectsTest, BadNamesAreRefusedAndStayInTheFolder) {
  // Each name is tried on all three kinds of object. The explicit length of 3 keeps the zero
  // character in the string, and 300 characters exceed the 255 bytes Linux file systems commonly
  // allow for one name.
  const struct {
    const char* label;
    std::string name;
  } cases[] = {
      {"empty", ""},
      {"slash", "a/b"},
      {"outside", "../../etc/passwd"},
      {"backslash", "Local\\Folivex4.0__Runing__"},
      {"zero character", std::string("a\0b", 3)},
      {"too long", std::string(300, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CNamedMutex mutex;
    EXPECT_FALSE(mutex.Create(c.name));
    EXPECT_FALSE(mutex.IsOpen());
    EXPECT_FALSE(mutex.Error().empty());
    CFileMapping mapping;
    EXPECT_FALSE(mapping.Create(c.name, 1024));
    // A refused mapping must give a null pointer, not one to memory that was never mapped.
    EXPECT_EQ(mapping.Data(), nullptr);
    CNamedEvent event;
    EXPECT_FALSE(event.Create(c.name));
  }

  // Names that are odd but legal work, their files stay in the folder, and
  // no two names share a file.
  CNamedMutex dots;
  // Used unchanged as a file name, this would mean the parent folder, so it has to be turned into
  // something else.
  ASSERT_TRUE(dots.Create("..")) << dots.Error();
  CNamedMutex colon;
  ASSERT_TRUE(colon.Create("文献 *?:")) << colon.Error();
  CNamedMutex escaped;
  // If a colon were written as %3A and the percent sign left alone, this name would meet the one
  // above. That mutex is still open, so a clash would show as already existing.
  ASSERT_TRUE(escaped.Create("文献 *?%3A")) << escaped.Error();
  EXPECT_FALSE(escaped.AlreadyExisted());
  // Walks everything below the runtime folder: folders may stand only directly in it, and files
  // only in its "folivex" folder. The mutexes are still open, so their files are there to be seen.
  for (const auto& entry : fs::recursive_directory_iterator(temp_.Path())) {
    const fs::path expectedParent = entry.is_directory() ? temp_.Path() : temp_.Path() / "folivex";
    EXPECT_EQ(entry.path().parent_path(), expectedParent) << entry.path();
  }
}

TEST_F(KernelObjectsTest, UnsafeFolderIsRefused) {
  using Make = void (*)(const fs::path& folder, const fs::path& elsewhere);
  // Each case puts something unsuitable where the object folder belongs. The functions capture
  // nothing, so they fit a plain function pointer.
  const struct {
    const char* label;
    Make make;
  } cases[] = {
      {"a link", [](const fs::path& folder, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, folder); }},
      {"open to others",
       [](const fs::path& folder, const fs::path&) {
         fs::create_directory(folder);
         // Gives mode 0755: others cannot write, but being able to read is already enough for a
         // refusal.
         fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
       }},
      {"a file", [](const fs::path& folder, const fs::path&) { std::ofstream(folder).put('x'); }},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases get folders 1, 2 and 3, so none finds what the one before it left.
    const fs::path runtime = temp_.Path() / std::to_string(++number);
    // The link's target is made private below, so that the link itself is the only reason left to
    // refuse.
    fs::create_directories(runtime / "elsewhere");
    ::chmod((runtime / "elsewhere").c_str(), 0700);
    c.make(runtime / "folivex", runtime / "elsewhere");
    Folivex::Test::ScopedEnv env("XDG_RUNTIME_DIR", runtime.c_str());

    std::string error;
    // An empty path is the sign of failure; the reason comes back through the optional error text.
    EXPECT_TRUE(Platform::KernelObjectFolder(&error).empty());
    EXPECT_NE(error.find(runtime.string()), std::string::npos) << error;
    CNamedMutex mutex;
    EXPECT_FALSE(mutex.Create("Folivex4.0__Runing__"));
    // Nothing may have been written through the link before the refusal.
    EXPECT_TRUE(fs::is_empty(runtime / "elsewhere"));
  }
}

// Without a runtime folder the objects live in the temporary folder the
// session names, so that sessions with a TMPDIR of their own (a test run)
// share no object through /tmp; a TMPDIR that is not there is said.
TEST_F(KernelObjectsTest, WithoutARuntimeFolderTheTemporaryFolderHoldsThem) {
  Folivex::Test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
  {
    Folivex::Test::ScopedEnv temp("TMPDIR", temp_.Path().c_str());
    // The user id is part of the name, for example "folivex-1000", so users who share a temporary
    // folder get separate ones.
    const fs::path expected = temp_.Path() / ("folivex-" + std::to_string(::geteuid()));
    EXPECT_EQ(Platform::KernelObjectFolder(), expected);
    CNamedMutex mutex;
    ASSERT_TRUE(mutex.Create("Folivex4.0__Runing__"));
    // Looked at while the mutex is open, since its file need not outlast the last handle.
    EXPECT_FALSE(fs::is_empty(expected)) << "the mutex's lock file is elsewhere";
  }
  // This folder is never created. The lookup must fail and name it, not quietly move to another
  // place where other processes would not look.
  Folivex::Test::ScopedEnv missing("TMPDIR", (temp_.Path() / "gone").c_str());
  std::string error;
  EXPECT_TRUE(Platform::KernelObjectFolder(&error).empty());
  EXPECT_NE(error.find((temp_.Path() / "gone").string()), std::string::npos) << error;
}

}  // namespace
