// The service address file: values from "folivexcfg.ini" beside the program,
// built-in addresses where it names none.
#include "SRC/IniFile.h"
#include "SRC/ServiceAddress.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempProgramFolder.h"

using Folivex::Test::TempProgramFolder;

namespace {

// The count is of whole units, not bytes: Repeat("址", 1023) holds 1023 characters in 3069 bytes of
// UTF-8. A count of zero gives an empty string.
std::string Repeat(std::string_view unit, size_t count) {
  std::string s;
  for (size_t i = 0; i < count; ++i) s += unit;
  return s;
}

// The flag after the name says how to take it: false looks beside the program, true takes the path
// as given. Both files hold the same section and key with different values, so a read from the
// wrong one shows.
TEST(IniFile, ReadsFromProgramFolderOrAbsolutePath) {
  TempProgramFolder folder;
  folder.WriteFile("folivexcfg.ini", "[Quillet]\r\nNetForum=http://127.0.0.1/论坛\r\n");
  const auto other = folder.WriteFile("elsewhere/cfg.ini", "[Quillet]\r\nNetForum=http://127.0.0.1/other\r\n");

  CIniFile relative("folivexcfg.ini", false, "Quillet");
  EXPECT_EQ(relative.GetPath(), folder.Path() / "folivexcfg.ini");
  std::string text;
  // The length counts characters, not bytes.
  EXPECT_EQ(relative.ReadString(relative.GetDefaultSection(), "NetForum", text), 19);
  EXPECT_EQ(text, "http://127.0.0.1/论坛");

  CIniFile absolute(other.string(), true, "Quillet");
  EXPECT_EQ(absolute.ReadString("Quillet", "NetForum", text), 22);
  EXPECT_EQ(text, "http://127.0.0.1/other");

  // A relative name may hold a subfolder with a backslash; it must come out equal to the path that
  // WriteFile gave for the forward-slash name.
  CIniFile nested("elsewhere\\cfg.ini", false, "Quillet");
  EXPECT_EQ(nested.GetPath(), other);

  absolute.SetPath("", false);  // an empty name keeps the path
  EXPECT_EQ(absolute.GetPath(), other);
}

// A caller can put a default in the output beforehand, since a read that finds nothing returns 0
// and does not touch it. "Set" has a value in [Quillet], so the cases that use it fail only for
// the section or file they change.
TEST(IniFile, NothingReadLeavesTextAlone) {
  TempProgramFolder folder;
  folder.WriteFile("folivexcfg.ini", "[Quillet]\r\nEmpty=\r\nBlank=   \r\nSet=x\r\n");
  CIniFile file("folivexcfg.ini", false, "Quillet");
  CIniFile missingFile("nothing.ini", false, "Quillet");
  CIniFile noPath("", false, "Quillet");
  struct Case {
    const char* label;
    // A reference, so the three CIniFile objects must outlive the array.
    const CIniFile& file;
    const char* section;
    const char* key;
  } cases[] = {
      {"empty value", file, "Quillet", "Empty"},
      {"blank value", file, "Quillet", "Blank"},
      {"missing key", file, "Quillet", "Missing"},
      {"missing section", file, "Other", "Set"},
      {"empty section", file, "", "Set"},
      {"empty key", file, "Quillet", ""},
      {"missing file", missingFile, "Quillet", "Set"},
      {"no path", noPath, "Quillet", "Set"},
  };
  for (const Case& c : cases) {
    std::string text = "before";
    EXPECT_EQ(c.file.ReadString(c.section, c.key, text), 0) << c.label;
    EXPECT_EQ(text, "before") << c.label;
  }
}

// The limit applies to characters: of 2000, which take 6000 bytes, 1023 come back in 3069 bytes
// and none is split.
TEST(IniFile, LongValueCutTo1023Characters) {
  TempProgramFolder folder;
  folder.WriteFile("folivexcfg.ini", "[Quillet]\r\nAppealLogin=" + Repeat("址", 2000) + "\r\n");
  CIniFile file("folivexcfg.ini", false, "Quillet");
  std::string text;
  EXPECT_EQ(file.ReadString("Quillet", "AppealLogin", text), 1023);
  EXPECT_EQ(text, Repeat("址", 1023));
}

TEST(ServiceAddress, FileValueElseBuiltIn) {
  TempProgramFolder folder;
  // Without the file: built-in addresses where there are some, else nothing.
  for (const char* key : {"SearchResource", "SearchDigest", "SearchUrl", "SearchGoogle", "VedioTutorial",
                          "Software", "NetForum", "AppealLogin", "AppealCommit", "AppealCancel", "AppealRefresh",
                          "AppealBackup", "AppealDetail", "Buy", "ReCharge"}) {
    // Needed beside the comparison, which two empty strings would also pass.
    EXPECT_FALSE(GetServiceAddress(key).empty()) << key;
    EXPECT_EQ(GetServiceAddress(key), GetBuiltInServiceAddress(key)) << key;
  }
  for (const char* key : {"FolivexFileList", "FolivexFileDelete", "FolivexBackupAdd", "Jour_AllBranch",
                          "Jour_Detail", "Jour_LiContent"})
    EXPECT_EQ(GetServiceAddress(key), "") << key;

  const std::string forum = GetBuiltInServiceAddress("NetForum");
  EXPECT_TRUE(forum.ends_with("/bbs/forum.jspa?forumID=57")) << forum;
  EXPECT_TRUE(GetBuiltInServiceAddress("AppealDetail").ends_with("/appeal/jsp/appeal_detail.do?"));

  // The file wins; its empty value counts as missing; it is read anew.
  folder.WriteFile("folivexcfg.ini", "[Quillet]\r\nNetForum=\r\nJour_Detail=http://127.0.0.1/jour?id\r\n");
  EXPECT_EQ(GetServiceAddress("NetForum"), forum);
  EXPECT_EQ(GetServiceAddress("Jour_Detail"), "http://127.0.0.1/jour?id");
  folder.WriteFile("folivexcfg.ini", "[Quillet]\r\nNetForum=http://127.0.0.1/bbs\r\n");
  EXPECT_EQ(GetServiceAddress("NetForum"), "http://127.0.0.1/bbs");
  // The rewritten file no longer names this key and no built-in address stands in for it, so an
  // answer kept from the earlier read would show here.
  EXPECT_EQ(GetServiceAddress("Jour_Detail"), "");
}

}  // namespace
