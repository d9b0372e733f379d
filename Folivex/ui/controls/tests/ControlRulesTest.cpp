// The window-free rules of the shared controls: dragged rows, check combo
// states, gradients, the number box, the file edit control's names, the feed
// tree's label editing and the print dialog's formats (over the engine's real
// citation formats).
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "FolIO/ICitManager.h"
#include "Folivex/ui/controls/CheckComboModel.h"
#include "Folivex/ui/controls/ControlRules.h"
#include "Folivex/ui/controls/FeedLabelEdit.h"
#include "Folivex/ui/controls/FileEditRules.h"
#include "Folivex/ui/controls/FmtPrintChoice.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComPtr.h"
#include "tests/support/TempProgramFolder.h"

using namespace ControlRules;

TEST(DragDropRows, MovedRowsStandAsOneBlockAfterTheTarget) {
  // Zero-based: rows 2 and 4 (one-based) are 1 and 3, row 6 is 5.
  EXPECT_EQ(MoveRows(10, {1, 3}, 5), (std::vector<int>{0, 2, 4, 5, 1, 3, 6, 7, 8, 9}));
  EXPECT_EQ(MoveRows(10, {1, 3}, 9), (std::vector<int>{0, 2, 4, 5, 6, 7, 8, 9, 1, 3})) << "onto the last row";
  EXPECT_EQ(MoveRows(10, {1, 3}, -1), (std::vector<int>{0, 2, 4, 5, 6, 7, 8, 9, 1, 3})) << "no target";
  EXPECT_EQ(MoveRows(4, {2, 3}, 0), (std::vector<int>{0, 2, 3, 1})) << "upwards";
  EXPECT_EQ(MoveRows(3, {}, 0), (std::vector<int>{0, 1, 2}));
}

TEST(CheckComboModel, TitleStatesDisplayTextAndValues) {
  CCheckComboModel combo;
  for (const char* text : {"字段", "A", "B", "C"}) combo.Add(text);
  EXPECT_EQ(combo.DisplayText(","), "字段") << "nothing checked: the title alone";
  combo.SetCheck(1, 1);
  combo.SetCheck(3, 1);
  EXPECT_EQ(combo.GetCheck(0), 2);
  EXPECT_EQ(combo.DisplayText(","), "字段： A, C");
  EXPECT_EQ(combo.DisplayText(""), "字段： A; C") << "no list separator here";

  combo.SetCheck(0, 1);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(combo.GetCheck(i), 1);
  combo.Toggle(2);
  EXPECT_EQ(combo.GetCheck(0), 2) << "one unchecked: the title is mixed";
  combo.SetCheck(3, 2);
  combo.Toggle(3);
  EXPECT_EQ(combo.GetCheck(3), 0) << "a mixed item toggles to unchecked";

  const std::uint32_t values[] = {0, 1, 2, 3, 12};
  CCheckComboModel valued;
  for (const char* text : {"全部", "v1", "v2", "v3", "v12"}) valued.Add(text);
  for (int i = 1; i < 5; ++i) valued.SetItemValue(i, values[i]);
  valued.SetCheckedValues("3,12", false);
  std::vector<std::string> texts;
  valued.GetCheckedTexts(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"v3", "v12"}));
  valued.SetCheckedValues("1,2", true);
  texts.clear();
  valued.GetCheckedTexts(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"v1", "v2"}));
  valued.SetCheckedTexts({"v12", "V1"});
  texts.clear();
  valued.GetCheckedTexts(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"v12"})) << "texts compare with case";
}

TEST(GradientProgress, ZeroAndHalf) {
  const Colour red = Rgb(255, 0, 0), blue = Rgb(0, 0, 255);
  ProgressPaint zero = ProgressBands(200, 0, 100, 0, red, blue);
  EXPECT_TRUE(zero.bands.empty());
  EXPECT_FALSE(zero.showsText);

  ProgressPaint half = ProgressBands(200, 0, 100, 50, red, blue);
  EXPECT_EQ(half.filled, 100);
  EXPECT_TRUE(half.showsText);
  ASSERT_FALSE(half.bands.empty());
  EXPECT_EQ(half.bands.front().colour, red);
  EXPECT_GT(half.bands.back().to, 100) << "drawing stops after the band past the filled part";
  EXPECT_LE(half.bands.back().from, 100);
  EXPECT_NEAR(Blue(half.bands.back().colour), 128, 2) << "half way from red to blue";
  EXPECT_EQ(ProgressPercentText(0, 100, 50), " 50 %");
  EXPECT_TRUE(ProgressBands(200, 0, 100, 101, red, blue).bands.empty());

  const auto label = LabelGradient(50, Rgb(0, 0, 0), Rgb(100, 0, 0));
  ASSERT_EQ(label.size(), 50u) << "fewer bands on a narrow label";
  EXPECT_EQ(label.back().to, 50);
  EXPECT_EQ(LabelGradient(250, 0, 0).back().to, 250) << "the last band reaches the edge";
}

TEST(NumEdit, PasteKeepsDigits) { EXPECT_EQ(DigitsOnly(" 80a8-0 "), "8080"); }

TEST(FileEditRules, FlagsNamesAndDrops) {
  using namespace FileEditFlags;
  using namespace FileEditRules;
  EXPECT_FALSE(AreFlagsValid(kFolder | kFileOpen));
  EXPECT_FALSE(AreFlagsValid(kFileOpen | kFileSave));
  EXPECT_FALSE(AreFlagsValid(kButtonLeft));
  EXPECT_TRUE(AreFlagsValid(kFileOpen | kButtonLeft));
  EXPECT_EQ(ButtonWidth(-1, 25), 20);
  EXPECT_EQ(ButtonWidth(30, 25), 30);

  Names names = ParseNames(" ; /a/b.txt ;c.txt ", kFileOpen | kMultiple);
  EXPECT_EQ(names.folder, "/a/");
  EXPECT_EQ(names.names, (std::vector<std::string>{"b.txt", "c.txt"}));
  EXPECT_EQ(FullName(names, 1), "/a/c.txt");
  EXPECT_EQ(ParseNames("/a/b.txt;c.txt", kFileOpen).names.size(), 1u);
  EXPECT_TRUE(ParseNames(" ;  ", kFileOpen).names.empty());
  EXPECT_EQ(ParseNames("/tmp/", kFolder).names.front(), "/tmp");
  EXPECT_EQ(ParseNames("/", kFolder).names.front(), "/") << "the root keeps its slash";
  EXPECT_EQ(ParseNames("/tmp", kFolder | kTrailingSlash).names.front(), "/tmp/");

  EXPECT_EQ(JoinDropped({"/a/x.txt", "/a/y.txt"}, kFileOpen | kMultiple), "/a/x.txt; y.txt");
  EXPECT_EQ(JoinDropped({"/a/x.txt", "/a/y.txt"}, kFileOpen), "/a/x.txt");
  EXPECT_EQ(JoinDropped({"/a/x.txt", "/b/y.txt"}, kFileSave), "/a/x.txt; /b/y.txt");
}

TEST(FileEditRules, LinksAndWildcards) {
  using namespace FileEditFlags;
  Folivex::Test::TempProgramFolder home;
  const auto target = home.WriteFile("data/paper.pdf", "%PDF");
  home.WriteFile("data/notes.txt", "n");
  home.WriteFile("data/other.txt", "o");
  std::filesystem::create_directories(home.Path() / "data/sub.txt");
  std::filesystem::create_symlink(target, home.Path() / "link.pdf");
  const std::string link = (home.Path() / "link.pdf").string();

  auto names = FileEditRules::ParseNames(link, kFileOpen);
  EXPECT_EQ(FileEditRules::FullName(names, 0), target.string());
  names = FileEditRules::ParseNames(link, kFileOpen | kNoResolve);
  EXPECT_EQ(FileEditRules::FullName(names, 0), link);

  const std::string pattern = (home.Path() / "data/*.txt").string();
  names = FileEditRules::ParseNames(pattern, kFileOpen | kMultiple | kWildcards);
  EXPECT_EQ(names.names, (std::vector<std::string>{"notes.txt", "other.txt"})) << "folders are no matches";
  names = FileEditRules::ParseNames(pattern, kFileOpen | kWildcards);
  EXPECT_EQ(names.names.size(), 1u);
}

TEST(FeedLabelEdit, EditorTextOfLabels) {
  struct Case {
    const char* label;
    const char* text;
  } cases[] = {
      {"医学新闻(3/10)", "医学新闻"},
      {"医学新闻 (3/10)", "医学新闻 "},          // the blank before the counts stays
      {"Nature (London)(0/25)", "Nature (London)"},  // parentheses in the name
      {"综述(待读", "综述(待读"},                  // a group named with "("
      {"综述(待读)", "综述(待读)"},
      {"新建RSS频道组", "新建RSS频道组"},
      {"通道(/5)", "通道(/5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FeedLabelEdit::EditText(c.label), c.text) << c.label;
}

TEST(FmtPrintChoice, ListedFormatsWholeNamesAndIds) {
  CComPtr<ICitManager> manager;
  ASSERT_EQ(CreateInstance(CLSID_CitManager, &manager), S_OK);
  ASSERT_EQ(manager->LoadFormats((Folivex::Test::SourceFolder() / "data/program").string(), nullptr), S_OK);
  const auto entries = FmtPrintChoice::FormatEntries(*manager);
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0], "简洁输出格式");
  EXPECT_EQ(entries[2], "RIS格式");
  const int vancouver = FmtPrintChoice::FindEntry(entries, "VANCOUVER");
  ASSERT_GT(vancouver, 2) << "found by whole name, case ignored";
  EXPECT_EQ(FmtPrintChoice::FindEntry(entries, "Van"), -1) << "not by prefix";

  EXPECT_EQ(FmtPrintChoice::FormatIdOf(*manager, 1, "详细输出格式"), kDetailedFormatId);
  EXPECT_EQ(FmtPrintChoice::FormatIdOf(*manager, vancouver, "Vancouver"),
            GuidLiteral("{42A77700-8C0D-4793-BBA5-94AF3E92A003}"));
  EXPECT_EQ(FmtPrintChoice::FormatIdOf(*manager, 5, "已删除的格式"), kConciseFormatId)
      << "a name that no longer resolves";
}

TEST(DateBox, DaysAreWrittenAndReadYearFirst) {
  EXPECT_EQ(FormatDay({2026, 12, 14}), "2026-12-14");
  EXPECT_EQ(FormatDay({2027, 1, 5}), "2027-01-05");
  EXPECT_EQ(FormatDay({1899, 12, 30}), "1899-12-30") << "the zero of a stored date";

  struct Case {
    const char* typed;
    std::optional<CalendarDay> read;
  };
  const Case cases[] = {
      {"2026-12-14", CalendarDay{2026, 12, 14}},
      {" 2027-1-5 ", CalendarDay{2027, 1, 5}},
      {"2024-02-29", CalendarDay{2024, 2, 29}},
      {"2000-02-29", CalendarDay{2000, 2, 29}},
      {"2026-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2026-04-31", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-00-10", std::nullopt},
      {"2026-12-00", std::nullopt},
      {"12/14/2026", std::nullopt},
      {"14.12.2026", std::nullopt},
      {"26-12-14", std::nullopt},
      {"20261-12-14", std::nullopt},
      {"2026-123-1", std::nullopt},
      {"2026-12-14x", std::nullopt},
      {"2026-12-", std::nullopt},
      {"2026--12-14", std::nullopt},
      {"0999-12-14", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDay(c.typed), c.read) << c.typed;
}
