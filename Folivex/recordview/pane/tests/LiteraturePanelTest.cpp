// The literature panel's decisions and the literature page's banner,
// without windows.
#include <gtest/gtest.h>

#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/recordview/pane/LiteraturePanelRules.h"
#include "Folivex/ui/RightBanner.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using namespace LiteraturePanelRules;
using Folivex::Test::TempProgramFolder;

FolderNodeData Node(FolderNodeKind kind, std::int32_t id) {
  FolderNodeData node;
  node.kind = kind;
  node.id = id;
  return node;
}

TEST(LiteraturePanel, CategoryCounts) {
  using Captions = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(CountCaptions(3, 12), (Captions{{3, "精华(12)"}}));
  EXPECT_EQ(CountCaptions(4, 0), (Captions{{4, "免费全文链接(0)"}}));
  EXPECT_EQ(CountCaptions(static_cast<WPARAM>(-1), -1),
            (Captions{{0, "所有"}, {1, "综述"}, {2, "全文"}, {3, "精华"}, {4, "免费全文链接"}}));
  EXPECT_TRUE(CountCaptions(5, 3).empty());
  EXPECT_TRUE(CountCaptions(static_cast<WPARAM>(-2), 3).empty());
  EXPECT_EQ(TabCaption(0, 0), "所有(0)");
}

TEST(LiteraturePanel, Searches) {
  const FolderNodeData folder = Node(kFolderNode, 7);
  const FolderNodeData root = Node(kFolderNode, 1);
  const FolderNodeData lastImport = Node(kSpecialNode, 51);
  const FolderNodeData virtualGroup = Node(kSpecialNode, 50);
  const FolderNodeData strategies = Node(kSpecialNode, 55);
  const FolderNodeData strategy = Node(kStrategyNode, 0);
  const struct {
    const char* label;
    int scope;
    const FolderNodeData* node;
    SearchAction::Kind kind;
    std::int32_t folder;
    std::int32_t subfolders;
    bool button;
  } cases[] = {
      {"a folder", kScopeFolder, &folder, SearchAction::kShow, 7, 0, true},
      {"a folder with its subfolders", kScopeSubfolders, &folder, SearchAction::kShow, 7, 1, true},
      {"the root: searchable by Enter, button off", kScopeFolder, &root, SearchAction::kShow, 1, 0, false},
      {"the whole database, whatever is selected", kScopeDatabase, &virtualGroup, SearchAction::kShow, 1, 1, true},
      {"the whole database without a node", kScopeDatabase, nullptr, SearchAction::kShow, 1, 1, true},
      {"a virtual node", kScopeSubfolders, &lastImport, SearchAction::kShow, 51, 1, true},
      {"the virtual group", kScopeFolder, &virtualGroup, SearchAction::kWarn, 0, 0, false},
      {"the strategies' group", kScopeFolder, &strategies, SearchAction::kWarn, 0, 0, false},
      {"no node", kScopeSubfolders, nullptr, SearchAction::kWarn, 0, 0, false},
      {"a saved strategy", kScopeFolder, &strategy, SearchAction::kRunStrategy, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SearchAction action = DecideSearch(c.scope, c.node, "心衰");
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(SearchButtonEnabled(c.scope, c.node), c.button);
    if (action.kind != SearchAction::kShow) continue;
    EXPECT_EQ(action.request.kind, ListShowRequest::kFilteredNode);
    EXPECT_EQ(action.request.force, 1);
    EXPECT_EQ(action.request.tab, 0);
    EXPECT_EQ(action.request.selectRecord, 0);
    EXPECT_EQ(action.request.nodeCode, c.folder);
    EXPECT_EQ(action.request.includeSubfolders, c.subfolders);
    EXPECT_EQ(action.request.filterText, "心衰");
  }
}

// An emptied search box: the selected node's records as the tree shows them
// (its own folder, no subtree, not the library), in every scope.
TEST(LiteraturePanel, AnEmptiedSearchShowsTheNodeAgain) {
  const FolderNodeData folder = Node(kFolderNode, 7);
  const FolderNodeData root = Node(kFolderNode, 1);
  const FolderNodeData lastImport = Node(kSpecialNode, 51);
  const FolderNodeData strategy = Node(kStrategyNode, 0);
  const struct {
    const char* label;
    int scope;
    const FolderNodeData* node;
    SearchAction::Kind kind;
    int requestKind;
    std::int32_t code;
  } cases[] = {
      {"a folder with its subfolders", kScopeSubfolders, &folder, SearchAction::kShow, ListShowRequest::kNode, 7},
      {"the root in the whole database", kScopeDatabase, &root, SearchAction::kShow, ListShowRequest::kNode, 1},
      {"the root alone", kScopeFolder, &root, SearchAction::kShow, ListShowRequest::kNode, 1},
      {"a virtual node", kScopeDatabase, &lastImport, SearchAction::kShow, ListShowRequest::kNode, 51},
      {"a saved strategy runs without a filter", kScopeFolder, &strategy, SearchAction::kRunStrategy, 0, 0},
      {"no node: the whole database", kScopeDatabase, nullptr, SearchAction::kShow, ListShowRequest::kFilteredNode, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SearchAction action = DecideSearch(c.scope, c.node, "");
    EXPECT_EQ(action.kind, c.kind);
    if (action.kind != SearchAction::kShow) continue;
    EXPECT_EQ(action.request.kind, c.requestKind);
    EXPECT_EQ(action.request.nodeCode, c.code);
    EXPECT_EQ(action.request.force, 1);
  }
}

TEST(PageBanner, Settings) {
  const struct {
    const char* label;
    const char* ini;
    size_t items;
    RightBanner::Mode mode;
  } cases[] = {
      {"no count: one item", "[Weburl]\npage1=ad\\a.bmp\n", 1, RightBanner::kMiddle},
      {"count 0", "[Weburl]\ncount=0\npage1=ad\\a.bmp\n", 0, RightBanner::kMiddle},
      {"count junk", "[Weburl]\ncount=x\npage1=ad\\a.bmp\n", 0, RightBanner::kMiddle},
      {"stretch in small letters", "[Weburl]\nMode=stretch\ncount=1\npage1=ad\\a.bmp\n", 1, RightBanner::kStretch},
      {"another word", "[Weburl]\nMode=Center\ncount=1\npage1=ad\\a.bmp\n", 1, RightBanner::kMiddle},
      {"right", "[Weburl]\nMode=RIGHT\ncount=1\npage1=ad\\a.bmp\n", 1, RightBanner::kRight},
      {"missing and film pages left out",
       "[Weburl]\ncount=4\npage1=ad\\none.bmp\npage2=ad\\film.SWF\npage3=\npage4=ad\\a.bmp\n", 1, RightBanner::kMiddle},
      {"another section only", "[Banner]\ncount=1\npage1=ad\\a.bmp\n", 0, RightBanner::kMiddle},
      {"a huge count ends", "[Weburl]\ncount=2147483647\npage1=ad\\a.bmp\n", 1, RightBanner::kMiddle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempProgramFolder folder;
    folder.WriteFile("ad/a.bmp", "BM");
    folder.WriteFile("ad/film.swf", "FWS");
    folder.WriteFile("Private/fvxbanner.ini", c.ini);
    const RightBanner::Settings settings = RightBanner::ReadSettings(folder.Path());
    EXPECT_EQ(settings.items.size(), c.items);
    EXPECT_EQ(settings.mode, c.mode);
  }
  TempProgramFolder none;
  EXPECT_TRUE(RightBanner::ReadSettings(none.Path()).items.empty()) << "no file, no strip";

  TempProgramFolder folder;
  folder.WriteFile("ad/a.bmp", "BM");
  folder.WriteFile("Private/fvxbanner.ini",
                   "[Weburl]\nInterval=3000\ncount=3\npage1=ad\\a.bmp\nurl1=https://example.org/x\ntip1=提示\n"
                   "page2=ad\\a.bmp\nurl2=\npage3=ad\\a.bmp\nurl3=docs\\b.htm\nflashheight3=70\n");
  const RightBanner::Settings settings = RightBanner::ReadSettings(folder.Path());
  ASSERT_EQ(settings.items.size(), 3u);
  EXPECT_EQ(settings.interval, 3000);
  EXPECT_EQ(settings.items[0].link, "https://example.org/x");
  EXPECT_EQ(settings.items[0].tip, "提示");
  EXPECT_EQ(settings.items[1].link, "") << "an empty url links nowhere";
  EXPECT_EQ(settings.items[2].link, (folder.Path() / "docs" / "b.htm").string());
  EXPECT_EQ(settings.items[2].movieHeight, 70);
  EXPECT_EQ(settings.items[2].movieWidth, 260);
}

TEST(PageBanner, StretchPieces) {
  const RightBanner::StretchPieces pieces = RightBanner::StretchPiecesOf("/p/ad/BannerLEFT.bmp");
  EXPECT_EQ(pieces.middle, "/p/ad/BannerMiddle.bmp");
  EXPECT_EQ(pieces.right, "/p/ad/BannerRight.bmp");
  EXPECT_TRUE(RightBanner::StretchPiecesOf("/p/ad/banner.bmp").middle.empty());
}

TEST(PageBanner, Placement) {
  using RightBanner::Draw;
  const struct {
    const char* label;
    RightBanner::Mode mode;
    int right;
    int width, middle, rightPiece;
    bool movie;
    bool fill;
    std::vector<Draw> draws;
  } cases[] = {
      {"left", RightBanner::kLeft, 500, 100, 0, 0, false, true, {{0, 2, 100, 0, 100}}},
      {"right", RightBanner::kRight, 500, 100, 0, 0, false, true, {{0, 398, 100, 0, 100}}},
      {"right, narrow strip shows the right part", RightBanner::kRight, 60, 100, 0, 0, false, true,
       {{0, 2, 56, 42, 56}}},
      {"middle", RightBanner::kMiddle, 500, 100, 0, 0, false, true, {{0, 199, 100, 0, 100}}},
      {"middle, wider than the strip", RightBanner::kMiddle, 50, 100, 0, 0, false, true, {{0, 2, 100, 0, 100}}},
      {"stretch", RightBanner::kStretch, 500, 40, 10, 30, false, true,
       {{0, 2, 40, 0, 40}, {1, 42, 430, 0, 10}, {2, 466, 30, 0, 30}}},
      {"stretch, too narrow", RightBanner::kStretch, 80, 40, 10, 30, false, true, {{0, 2, 40, 0, 40}, {2, 40, 30, 0, 30}}},
      {"stretch without its pieces", RightBanner::kStretch, 500, 40, 0, 0, false, true, {}},
      {"a film, no picture", RightBanner::kMiddle, 500, 0, 0, 0, true, true, {}},
      {"nothing", RightBanner::kMiddle, 500, 0, 0, 0, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RightBanner::Painting painting =
        RightBanner::PlaceBanner(c.mode, 0, c.right, 2, c.width, c.middle, c.rightPiece, c.movie);
    EXPECT_EQ(painting.fill, c.fill);
    EXPECT_EQ(painting.draws, c.draws);
  }
}

}  // namespace
