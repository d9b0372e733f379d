/*
 * Exercises the functions that change the update configuration file on disk, and the callback that
 * filters font families. An edit takes a path and a callback: the callback alters the parsed
 * document, its return value asks for a save or not, and the result tells which of four outcomes
 * came about. Adding a database is checked through the same outcomes and the text left on disk.
 * Each file test works in its own temporary folder, and the lock test runs an edit on a second
 * thread while the first holds the lock.
 */
#include "Folivex/core/AuCfgFile.h"
#include "Folivex/core/FontFaceNames.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "SRC/XmlHelper.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

// Returning true asks for the save. The attribute lands on the root element, so a test can find it
// in the saved text.
bool SetRootMark(xmlDocPtr doc) {
  xmlSetProp(xmlDocGetRootElement(doc), BAD_CAST "MARK", BAD_CAST "1");
  return true;
}

}  // namespace

TEST(EditAuCfgFile, OutcomesByFileState) {
  Folivex::Test::TempProgramFolder home;
  const auto path = home.Path() / "AuCfg.xml";

  EXPECT_EQ(EditAuCfgFile(path, SetRootMark), AuCfgEdit::Missing);
  EXPECT_FALSE(std::filesystem::exists(path)) << "a missing file stays missing";

  home.WriteFile("AuCfg.xml", "<AUTO_UPDATE><SET");
  EXPECT_EQ(EditAuCfgFile(path, SetRootMark), AuCfgEdit::Unreadable);
  EXPECT_EQ(home.ReadFile("AuCfg.xml"), "<AUTO_UPDATE><SET") << "a broken file is left as it is";

  home.WriteFile("AuCfg.xml", "<AUTO_UPDATE><SET/></AUTO_UPDATE>");
  // A callback that returns false must leave the file byte for byte, so even a reformatting save
  // would fail the comparison below.
  EXPECT_EQ(EditAuCfgFile(path, [](xmlDocPtr) { return false; }), AuCfgEdit::Unchanged);
  EXPECT_EQ(home.ReadFile("AuCfg.xml"), "<AUTO_UPDATE><SET/></AUTO_UPDATE>");

  EXPECT_EQ(EditAuCfgFile(path, SetRootMark), AuCfgEdit::Saved);
  EXPECT_NE(home.ReadFile("AuCfg.xml").find(R"(<AUTO_UPDATE MARK="1">)"), std::string::npos);
}

// Whether some process waits for a lock on the file: the kernel lists each
// waiting request in /proc/locks, marked "->", with the file's inode.
static bool SomeoneWaitsToLock(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return false;
  // The inode stands last in the device field, after a colon and before a space. With both
  // delimiters inode 12 matches neither "112" nor "123".
  const std::string inode = ":" + std::to_string(status.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

TEST(EditAuCfgFile, WaitsForAnotherHolderOfTheLock) {
  Folivex::Test::TempProgramFolder home;
  const auto path = home.WriteFile("AuCfg.xml", "<AUTO_UPDATE/>");
  // The lock lies on a sibling file, not on the configuration itself. flock belongs to the open
  // file description, so a second open conflicts even inside one process and a thread can stand in
  // for another program.
  const int fd = ::open((path.string() + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  std::atomic<bool> done = false;
  std::thread writer([&] {
    EXPECT_EQ(EditAuCfgFile(path, SetRootMark), AuCfgEdit::Saved);
    // Set after the edit has returned, so seeing it true while the lock is still held means the
    // edit did not wait.
    done = true;
  });
  // The edit either waits for the lock or has gone on without it.
  ASSERT_TRUE(Folivex::Test::PollUntil([&] { return done || SomeoneWaitsToLock(path.string() + ".lock"); }));
  EXPECT_FALSE(done) << "the edit must wait while the server holds the lock";
  ::flock(fd, LOCK_UN);
  ::close(fd);
  writer.join();
  EXPECT_TRUE(done);
}

TEST(RegisterAuCfgDatabase, AppendsAnItemOncePerFile) {
  Folivex::Test::TempProgramFolder home;
  // Drops the white space between tags, so the checks do not depend on how a save indents:
  // "</ITEM> <ITEM>" becomes "</ITEM><ITEM>".
  const auto compact = [&home] { return std::regex_replace(home.ReadFile("AuCfg.xml"), std::regex(">\\s+<"), "><"); };
  const auto path = home.WriteFile("AuCfg.xml", "<AUTO_UPDATE><DATABASES><ITEM>/a/B.fvd</ITEM></DATABASES></AUTO_UPDATE>");
  EXPECT_EQ(RegisterAuCfgDatabase(path, "/a/./B.fvd"), AuCfgEdit::Unchanged) << "another spelling of the same file";
  EXPECT_EQ(RegisterAuCfgDatabase(path, "/A/b.FVD"), AuCfgEdit::Saved) << "letter case names a second file";
  EXPECT_EQ(RegisterAuCfgDatabase(path, "/db/R&D.fvd"), AuCfgEdit::Saved);
  const std::string text = compact();
  EXPECT_NE(text.find("<ITEM>/a/B.fvd</ITEM><ITEM>/A/b.FVD</ITEM><ITEM>/db/R&amp;D.fvd</ITEM></DATABASES>"),
            std::string::npos)
      << text;
  EXPECT_EQ(RegisterAuCfgDatabase(path, "/db/R&D.fvd"), AuCfgEdit::Unchanged);

  // Without a DATABASES element the edit creates one. Under another root element, as in the last
  // step, it changes nothing.
  home.WriteFile("AuCfg.xml", "<AUTO_UPDATE><SET/></AUTO_UPDATE>");
  EXPECT_EQ(RegisterAuCfgDatabase(path, "/db/x.fvd"), AuCfgEdit::Saved);
  EXPECT_NE(compact().find("<DATABASES><ITEM>/db/x.fvd</ITEM></DATABASES>"), std::string::npos);
  home.WriteFile("AuCfg.xml", "<OTHER/>");
  EXPECT_EQ(RegisterAuCfgDatabase(path, "/db/x.fvd"), AuCfgEdit::Unchanged);
}

TEST(EnumFaceNameProc, KeepsOutlineFacesOnceSortedWithoutVerticalVariants) {
  std::set<std::string> names;
  for (const FontFamilyInfo& family : {FontFamilyInfo{"WenQuanYi Zen Hei", true}, FontFamilyInfo{"@宋体", true},
                                       FontFamilyInfo{"Fixed", false}, FontFamilyInfo{"DejaVu Sans", true},
                                       FontFamilyInfo{"WenQuanYi Zen Hei", true}, FontFamilyInfo{"", true}})
    EXPECT_EQ(EnumFaceNameProc(family, names), 1);
  // Two of six entries remain: the "@" name, the family with a false flag and the empty name are
  // dropped, and the set absorbs the repeat. Skipped families return 1 as well.
  EXPECT_EQ(names, (std::set<std::string>{"DejaVu Sans", "WenQuanYi Zen Hei"}));
}
