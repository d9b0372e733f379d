// The main frame's own command table without a window: which commands are
// enabled by what, the online search's target folder, the quick-access
// editor and where the sibling programs are found.
#include "Folivex/shell/frame/FrameCommandRules.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Folivex/shell/frame/QuickAccessEdit.h"
#include "Folivex/shell/frame/SiblingPrograms.h"
#include "Platform/Profile.h"
#include "tests/support/TempProgramFolder.h"
#include "SRC/ParseURL.h"

namespace {

using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
using FrameCommandRules::State;

TEST(FrameCommandRules, EachRuleFollowsItsProbe) {
  struct Case {
    int id;
    std::optional<bool> allOff;
    std::optional<bool> allOn;
  };
  const Case cases[] = {
      {1265, false, true},          {1266, false, true},          {33252, false, true},
      {33253, false, true},         {33800, false, true},         {33804, false, true},
      {3044, false, true},          {1239, true, false},          {1241, true, false},
      {33262, true, true},          {35001, true, true},          {32870, true, true},
      {11019, true, true},          {1257, true, true}, {1264, std::nullopt, std::nullopt},
      {1334, false, true},          {1335, false, true}, {1246, true, true}, {1417, true, true},
  };
  FrameCommandRules::Probes on;
  on.wordChannelOpen = on.clientProgramInstalled = on.dictionaryInstalled = on.meshSearchRegistered =
      on.journalSearchRegistered = on.canUndo = on.journalPageShown = on.journalArticlesShown = [] { return true; };
  // The tree, when it answers, disables the imports (no real folder selected).
  on.treeImportState = [](int) { return std::optional<bool>(false); };
  for (const Case& c : cases) {
    EXPECT_EQ(State(c.id, FrameCommandRules::Probes{}), c.allOff) << c.id;
    EXPECT_EQ(State(c.id, on), c.allOn) << c.id;
  }
  // Over a notice in place of the article list, 保存到文献库 is greyed;
  // the folder's command is not.
  FrameCommandRules::Probes notice = on;
  notice.journalArticlesShown = [] { return false; };
  EXPECT_EQ(State(1334, notice), false);
  EXPECT_EQ(State(1335, notice), true);
}

TEST(FrameCommandRules, AProbeIsAskedOnlyForItsCommands) {
  int asked = 0;
  FrameCommandRules::Probes probes;
  probes.wordChannelOpen = [&] { return ++asked, true; };
  for (int id : {1, 1239, 3044, 33262, 35001, 33253}) State(id, probes);
  EXPECT_EQ(asked, 0);
  State(1266, probes);
  EXPECT_EQ(asked, 1);
}

TEST(FrameCommandRules, SearchTargetFolder) {
  const Variant twelve(std::int32_t{12});
  const Variant small = Variant::Integer(VT_UI2, 30);
  const Variant text(std::string("12"));
  const Variant empty;
  struct Case {
    const char* label;
    int selected;
    const Variant* importPath;
    int expected;
  };
  const Case cases[] = {
      {"a user folder stays", 120, &twelve, 120},
      {"recycle bin takes the setting", 99, &twelve, 12},
      {"root takes an unsigned setting", 1, &small, 30},
      {"no folder, setting not an integer", 0, &text, 0},
      {"favourites, setting absent", 5, &empty, 0},
      {"no settings object keeps the tree's", 99, nullptr, 99},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameCommandRules::SearchTargetFolder(c.selected, c.importPath), c.expected) << c.label;
}

TEST(QuickAccessEdit, AddsOnlyRibbonCommandsOnceAndMovesWithinTheRow) {
  ASSERT_FALSE(CQuickAccessEdit::Candidates().empty());
  EXPECT_FALSE(CQuickAccessEdit::CaptionOf(5203).empty());
  CQuickAccessEdit edit({5203});
  EXPECT_FALSE(edit.Add(5203));
  EXPECT_FALSE(edit.Add(424242));
  EXPECT_FALSE(edit.Add(1302));  // the collapse button
  EXPECT_TRUE(edit.Add(3046));
  EXPECT_TRUE(edit.Add(3042));
  EXPECT_EQ(edit.Controls(), (std::vector<int>{5203, 3046, 3042}));
  EXPECT_FALSE(edit.MoveUp(0));
  EXPECT_FALSE(edit.MoveDown(2));
  EXPECT_TRUE(edit.MoveUp(2));
  EXPECT_TRUE(edit.MoveDown(0));
  EXPECT_EQ(edit.Controls(), (std::vector<int>{3042, 5203, 3046}));
  EXPECT_FALSE(edit.Remove(3));
  EXPECT_TRUE(edit.Remove(1));
  EXPECT_EQ(edit.Controls(), (std::vector<int>{3042, 3046}));
}

class SiblingProgramsTest : public ::testing::Test {
 protected:
  std::filesystem::path Program(const std::string& relative, bool executable = true) {
    const std::filesystem::path path = home_.WriteFile(relative, "#!/bin/sh\n");
    chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
  }

  TempProgramFolder home_;
  ScopedEnv profiles_{"FOLIVEX_PROFILE_DIR", (home_.Path() / "profiles").c_str()};
  ScopedEnv path_{"PATH", (home_.Path() / "bin").c_str()};
};

TEST_F(SiblingProgramsTest, ProgramsAreFoundOnlyWhereTheyExist) {
  EXPECT_TRUE(SiblingPrograms::ClientProgram().empty());
  EXPECT_TRUE(SiblingPrograms::DictionaryProgram().empty());

  Platform::Profile client("Brambly", "Quillet");
  client.WriteProfileString("Quillet", "apppath", (home_.Path() / "missing").string());
  EXPECT_TRUE(SiblingPrograms::ClientProgram().empty());
  const auto quillet = Program("quillet/Quillet");
  client.WriteProfileString("Quillet", "apppath", quillet.string());
  EXPECT_EQ(SiblingPrograms::ClientProgram(), quillet);

  // PATH last, the 2008 install before it, the 2011 install first.
  const auto inPath = Program("bin/Lexiboro");
  EXPECT_EQ(SiblingPrograms::DictionaryProgram(), inPath);
  const auto old = Program("lex2008/Lexiboro.exe");
  Platform::Profile("Brambly", "Lexiboro 2008").WriteProfileString("Lexiboro 2008", "apppath", old.parent_path().string());
  EXPECT_EQ(SiblingPrograms::DictionaryProgram(), old);
  const auto current = Program("lex2011/Lexiboro");
  Platform::Profile("Brambly", "Lexiboro 2011").WriteProfileString("Lexiboro 2011", "apppath", current.parent_path().string());
  EXPECT_EQ(SiblingPrograms::DictionaryProgram(), current);
}

TEST_F(SiblingProgramsTest, BannerLinkFallsBackToThePortal) {
  const std::string portal = SiblingPrograms::BannerLink(home_.Path());
  EXPECT_TRUE(IsWebAddress(portal));
  home_.WriteFile("Private/fvxbanner.ini", "[Weburl]\nMainUrl=\n");
  EXPECT_EQ(SiblingPrograms::BannerLink(home_.Path()), portal);
  home_.WriteFile("Private/fvxbanner.ini", "[Weburl]\nMainUrl=https://example.org/a\n");
  EXPECT_EQ(SiblingPrograms::BannerLink(home_.Path()), "https://example.org/a");

  for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "http://", "javascript:alert(1)", ""})
    EXPECT_FALSE(IsWebAddress(address)) << address;
  EXPECT_TRUE(IsWebAddress("HTTPS://x"));
}

}  // namespace
