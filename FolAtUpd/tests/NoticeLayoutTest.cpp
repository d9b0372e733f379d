// What the popups say and how large they are, from the notices alone.

#include <gtest/gtest.h>

#include "FolAtUpd/NoticeLayout.h"

namespace {

using namespace NoticeLayout;

// Folder i is named 目录i with count i + 1 and ID 10 + i, so Folders(7) ends with 目录6, count 7, ID
// 16. The root attributes are pasted straight after "<ROOT", so they must begin with a space.
std::string Folders(int count, const std::string& rootAttributes = R"( NAME="根目录" COUNT="9" ID="1")") {
  std::string text = "<ROOT" + rootAttributes + ">";
  for (int i = 0; i < count; ++i)
    text += "<FOLDER NAME=\"目录" + std::to_string(i) + "\" COUNT=\"" + std::to_string(i + 1) + "\" ID=\"" +
            std::to_string(10 + i) + "\"/>";
  return text + "</ROOT>";
}

TEST(NoticeLayout, TextsTakeTheTitleAndCountAsTheyAre) {
  EXPECT_EQ(SampleHelpText(NoticeKind::kNothingImported, "心衰", 0).body,
            "　　自动更新项目“心衰”已经完成，当前没有可用的内容，请稍后再进行更新。");
  // The title holds format placeholders and markup; it must come back unchanged, so it cannot
  // serve as a format string.
  const NoticeText imported = SampleHelpText(NoticeKind::kRecordsImported, "%s {0} <b>DDD</b> XXX", 12);
  EXPECT_EQ(imported.heading, "Folivex－－自动更新通知");
  EXPECT_EQ(imported.body,
            "　　自动更新项目“%s {0} <b>DDD</b> XXX”已经完成，本次一共更新12条，请查看最新更新内容。");
  EXPECT_EQ(SampleHelpText(NoticeKind::kSwiftleaf, "t", 3).heading, "Folivex－－Swiftleaf更新通知");
  // A title of any such length stays whole here; shortening to the screen is left to the popup.
  const std::string long_(10000, 'x');
  EXPECT_NE(SampleHelpText(NoticeKind::kRecordsImported, long_, 1).body.find(long_), std::string::npos);
}

// The expected values fit the text height plus 50, at least 100 (80 gives 130), and 20 for each
// line plus 70, at least 110 (3 lines give 130).
TEST(NoticeLayout, Heights) {
  EXPECT_EQ(SampleHelpHeight(20), 100);
  EXPECT_EQ(SampleHelpHeight(49), 100);
  EXPECT_EQ(SampleHelpHeight(50), 100);
  EXPECT_EQ(SampleHelpHeight(80), 130);
  EXPECT_EQ(FolderPopupHeight(1), 110);
  EXPECT_EQ(FolderPopupHeight(2), 110);
  EXPECT_EQ(FolderPopupHeight(3), 130);
  EXPECT_EQ(FolderPopupHeight(5), 170);
}

TEST(NoticeLayout, FolderLines) {
  // Seven folders and a root count: the root line, then four folders.
  const auto seven = FolderLines(Folders(7));
  ASSERT_TRUE(seven);
  ASSERT_EQ(seven->size(), 5u);
  EXPECT_EQ((*seven)[0].text, "根目录（9）");
  EXPECT_EQ((*seven)[0].target, "1");
  EXPECT_EQ((*seven)[1].text, "目录0（1）");
  EXPECT_EQ((*seven)[4].target, "13");
  EXPECT_EQ(FolderPopupHeight(seven->size()), 170);

  // No root count: no root line.
  EXPECT_EQ(FolderLines(Folders(2, R"( NAME="根")"))->size(), 2u);
  // A root name of 12 characters shows 10 and "..".
  const auto cut = FolderLines(Folders(0, R"( NAME="一二三四五六七八九十甲乙" COUNT="3" ID="1")"));
  ASSERT_TRUE(cut);
  EXPECT_EQ((*cut)[0].text, "一二三四五六七八九十..（3）");
  // Names with markup are text.
  EXPECT_EQ((*FolderLines(R"(<ROOT><FOLDER NAME="&lt;b&gt;x" COUNT="1" ID="abc"/></ROOT>)"))[0].text, "<b>x（1）");
  // A root with nothing to show gives an empty list, which differs from no list at all, the result
  // for the texts in the next test.
  EXPECT_TRUE(FolderLines("<ROOT/>")->empty());
}

TEST(NoticeLayout, ResultsThatAreNoFolderDocument) {
  // Each entity repeats the one before ten times, so the name would grow from 10 to 100 to 1000
  // characters.
  const std::string bomb =
      R"(<?xml version="1.0"?><!DOCTYPE ROOT [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
      R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]><ROOT NAME="&c;" COUNT="1"/>)";
  const std::string external = R"(<!DOCTYPE ROOT SYSTEM "http://127.0.0.1:9/x.dtd"><ROOT COUNT="1"/>)";
  // The last text is well formed and is refused for its size alone, as the padding already fills
  // kMaxResultBytes.
  for (const std::string& text : {std::string(), std::string("<ROOT"), std::string("<OTHER/>"), bomb, external,
                                  "<ROOT COUNT=\"1\">" + std::string(kMaxResultBytes, ' ') + "</ROOT>"}) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_FALSE(FolderLines(text));
  }
  // The root line counts towards the limit.
  EXPECT_EQ(FolderLines(Folders(1000))->size(), kMaxFolderLines);
}

// Lengths are in characters, not bytes: four of these take 12 bytes in UTF-8.
TEST(NoticeLayout, TitleSuffixes) {
  EXPECT_EQ(TitleSuffix("一二三四"), "学术更新提醒");
  EXPECT_EQ(TitleSuffix("一二三四五六"), "学术更新");
  EXPECT_EQ(TitleSuffix("一二三四五六七"), "");
  EXPECT_EQ(TitleSuffix(""), "学术更新提醒");
}

TEST(NoticeLayout, LinkTargets) {
  for (const char* good : {"1", "12,3,456"}) EXPECT_TRUE(IsIdList(good)) << good;
  for (const char* bad : {"", "1 OR 1", "-5", "abc", "1,,2", ",1", "1,", "1;2"}) EXPECT_FALSE(IsIdList(bad)) << bad;
  EXPECT_EQ(FolderId("17"), 17u);
  // 99999999999 is above 4294967295, the largest 32-bit folder number, and "7 " fails for its
  // trailing space.
  for (const char* bad : {"", "1 OR 1", "-5", "abc", "99999999999", "7 "}) EXPECT_FALSE(FolderId(bad)) << bad;
}

}  // namespace
