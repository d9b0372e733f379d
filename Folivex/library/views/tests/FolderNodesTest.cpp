// The folder tree's nodes over a database of its own: pictures, lookups and
// removal in the node list, the texts of the last-search nodes, label
// editing, and the texts and records the tree answers other windows with.

#include "FolIO/ICollections.h"
#include "Folivex/library/records/tests/RecordSetFixture.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/library/views/FolderTreeRequests.h"
#include "SRC/DomDocument.h"

#include <algorithm>

namespace LibraryTest {
namespace {

class FolderNodes : public RecordSetFixture {
 protected:
  CComPtr<ILIFolder> Folder(std::int32_t id) const {
    CComPtr<ILIFolder> folder;
    EXPECT_EQ(db->GetFolder(id, &folder), S_OK) << id;
    return folder;
  }
  std::unique_ptr<FolderNodeData> FolderNode(std::int32_t id) const { return MakeFolderNode(Folder(id)); }
  CComPtr<ILISpecialFolder> Special(std::int32_t code) const {
    CComPtr<IUnknownCollection> tops;
    EXPECT_EQ(db->GetSpecialFolders(&tops), S_OK);
    std::vector<CComPtr<ILISpecialFolder>> pending;
    std::int32_t count = 0;
    tops->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> item;
      tops->get_Item(i, &item);
      pending.push_back(item.QueryInterface<ILISpecialFolder>());
    }
    while (!pending.empty()) {
      CComPtr<ILISpecialFolder> node = pending.back();
      pending.pop_back();
      std::int32_t found = 0;
      node->GetCode(&found);
      if (found == code) return node;
      CComPtr<IUnknownCollection> children;
      node->GetChildren(&children);
      children->get_Count(&count);
      for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<IUnknown> item;
        children->get_Item(i, &item);
        pending.push_back(item.QueryInterface<ILISpecialFolder>());
      }
    }
    ADD_FAILURE() << "no virtual node " << code;
    return nullptr;
  }
  std::unique_ptr<FolderNodeData> SpecialNode(std::int32_t code) const { return MakeSpecialNode(Special(code)); }
  static std::unique_ptr<FolderNodeData> StrategyNode() {
    auto node = std::make_unique<FolderNodeData>();
    node->kind = kStrategyNode;
    node->parentId = kStrategyGroupNode;
    return node;
  }
};

TEST_F(FolderNodes, PicturesOfTheNodes) {
  const std::int32_t below8 = AddFolder(AddFolder(8, "速递子目录"), "更深");
  const std::int32_t user = AddFolder(2, "综述");
  const struct {
    const char* label;
    std::unique_ptr<FolderNodeData> node;
    int image;
    std::optional<std::pair<int, int>> swap;  // selected, plain
  } cases[] = {
      {"root", FolderNode(1), kImageRoot, std::nullopt},
      {"folder 2", FolderNode(2), kImageFolder2, std::pair{6, 5}},
      {"folder 3", FolderNode(3), kImageFolder3, std::pair{8, 7}},
      {"folder 4", FolderNode(4), kImageFolder4, std::pair{10, 9}},
      {"favourites", FolderNode(5), kImageFavourites, std::pair{12, 11}},
      {"alert folder 6", FolderNode(6), kImageAlert, std::pair{2, 1}},
      {"alert folder 10", FolderNode(10), kImageAlert, std::pair{2, 1}},
      {"two levels below folder 8", FolderNode(below8), kImageUnderAlert, std::pair{4, 3}},
      {"recycle bin", FolderNode(99), kImageRecycleBin, std::nullopt},
      {"user folder", FolderNode(user), kImageFolder, std::pair{15, 14}},
      {"virtual node", SpecialNode(53), kImageSpecial, std::pair{16, 16}},
      {"strategy root", SpecialNode(55), kImageStrategy, std::pair{17, 17}},
      {"strategy", StrategyNode(), kImageStrategy, std::pair{17, 17}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NodeImage(*c.node), c.image) << c.label;
    const auto swap = NodeSelectionImages(*c.node);
    ASSERT_EQ(swap.has_value(), c.swap.has_value()) << c.label;
    if (swap) {
      EXPECT_EQ(swap->selected, c.swap->first) << c.label;
      EXPECT_EQ(swap->plain, c.swap->second) << c.label;
    }
  }
  const FolderNodeData withoutFolder;
  EXPECT_FALSE(NodeSelectionImages(withoutFolder)) << "a folder record without its folder keeps its image";
}

TEST_F(FolderNodes, NodesKnowTheirParentsAndCaptions) {
  ASSERT_EQ(db->PutName("我的文献库"), S_OK);
  const std::int32_t user = AddFolder(2, "综述");
  const struct {
    const char* label;
    std::unique_ptr<FolderNodeData> node;
    std::int32_t parent;
    std::string caption;
  } cases[] = {
      {"root", FolderNode(1), 0, "我的文献库"},
      {"user folder", FolderNode(user), 2, "综述"},
      {"group node", SpecialNode(50), 1, "常用文件夹"},
      {"strategy root", SpecialNode(55), 1, ""},
      {"last import", SpecialNode(51), 50, "最后导入的文献"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.node->parentId, c.parent) << c.label;
    if (!c.caption.empty()) {
      EXPECT_EQ(NodeCaption(*c.node), c.caption) << c.label;
    }
  }
}

TEST_F(FolderNodes, LookupsFindFoldersAndVirtualNodesButNoStrategies) {
  CFolderNodeList list;
  list.Add(FolderNode(1));
  list.Add(StrategyNode());
  FolderNodeData* strategies = list.Add(SpecialNode(55));
  FolderNodeData* folder2 = list.Add(FolderNode(2));
  EXPECT_EQ(list.FindNodeData(55), strategies);
  EXPECT_EQ(list.FindNodeData(2), folder2);
  EXPECT_EQ(list.FindNodeData(0), nullptr) << "a strategy's id matches nothing";
  EXPECT_EQ(list.FindNodeData(3), nullptr);
}

TEST_F(FolderNodes, RemovingAFolderTakesItsSubfoldersButNoOtherKinds) {
  const std::int32_t a = AddFolder(2, "A");
  const std::int32_t b = AddFolder(a, "B");
  const std::int32_t c = AddFolder(b, "C");
  const std::int32_t sibling = AddFolder(2, "D");
  CFolderNodeList list;
  list.Add(FolderNode(2));
  FolderNodeData* removed = list.Add(FolderNode(a));
  list.Add(SpecialNode(51));
  list.Add(FolderNode(b));
  list.Add(StrategyNode());
  list.Add(FolderNode(c));
  list.Add(FolderNode(sibling));

  list.RemoveNodeAndBelow(removed);
  std::vector<std::int32_t> left;
  for (const auto& node : list.Nodes()) left.push_back(node->id);
  EXPECT_EQ(left, (std::vector<std::int32_t>{2, 51, 0, sibling}));

  list.RemoveFoldersBelow(2);
  left.clear();
  for (const auto& node : list.Nodes()) left.push_back(node->id);
  EXPECT_EQ(left, (std::vector<std::int32_t>{2, 51, 0}));
}

TEST_F(FolderNodes, RemovingAVirtualNodeTakesItsChildren) {
  CFolderNodeList list;
  FolderNodeData* group = list.Add(SpecialNode(50));
  list.Add(SpecialNode(51));
  list.Add(SpecialNode(55));
  list.Add(FolderNode(2));
  list.RemoveNodeAndBelow(group);
  std::vector<std::int32_t> left;
  for (const auto& node : list.Nodes()) left.push_back(node->id);
  EXPECT_EQ(left, (std::vector<std::int32_t>{55, 2}));
}

TEST_F(FolderNodes, LastSearchTextsAndTooltips) {
  ASSERT_EQ(db->SetSysinfoText("LastSearch", 0, "3,5"), S_OK);
  ASSERT_EQ(db->SetSysinfoText("LastSearch", 1, "WHERE Title LIKE '%癌%'___标题含“癌”"), S_OK);
  ASSERT_EQ(db->SetSysinfoText("LastSearch", 3, "仅有说明"), S_OK);
  EXPECT_EQ(GetQuerySql(db.Get(), 56), "3,5");
  EXPECT_EQ(GetQuerySql(db.Get(), 57), "WHERE Title LIKE '%癌%'___标题含“癌”");
  EXPECT_EQ(GetQuerySql(db.Get(), 58), "") << "an empty third column";
  EXPECT_EQ(GetQuerySql(db.Get(), 55), "") << "not a last-search node";
  EXPECT_EQ(GetQuerySql(db.Get(), 61), "");

  EXPECT_EQ(SpecialNodeTip(50, ""), std::nullopt);
  EXPECT_EQ(SpecialNodeTip(51, ""), "最后一次导入的文献");
  EXPECT_EQ(SpecialNodeTip(55, ""), "单击右键自定义本地检索策略");
  EXPECT_EQ(SpecialNodeTip(56, ""), "最后一次检索的文献");
  EXPECT_EQ(SpecialNodeTip(57, GetQuerySql(db.Get(), 57)), "标题含“癌”");
  EXPECT_EQ(SpecialNodeTip(59, GetQuerySql(db.Get(), 59)), "仅有说明") << "no separator: the whole text";
  EXPECT_EQ(SpecialNodeTip(58, ""), "");
}

TEST_F(FolderNodes, LongTooltipsAreCutByCharacters) {
  const std::string seventyNine(79, 'x');
  EXPECT_EQ(FitTipText(seventyNine), seventyNine);
  EXPECT_EQ(FitTipText(std::string(80, 'x')), std::string(76, 'x') + "...");
  std::string chinese;
  for (int i = 0; i < 80; ++i) chinese += "文";
  std::string cut;
  for (int i = 0; i < 76; ++i) cut += "文";
  EXPECT_EQ(FitTipText(chinese), cut + "...");
}

TEST_F(FolderNodes, OnlyOrdinaryFoldersAreRenamedInPlace) {
  const std::int32_t user = AddFolder(2, "综述");
  const std::int32_t inRecycleBin = AddFolder(99, "已删除");
  const std::int32_t underAlert = AddFolder(10, "速递");
  const struct {
    const char* label;
    std::unique_ptr<FolderNodeData> node;
    bool editable;
  } cases[] = {
      {"root", FolderNode(1), true},
      {"user folder", FolderNode(user), true},
      {"folder 2", FolderNode(2), false},
      {"favourites", FolderNode(5), false},
      {"alert folder", FolderNode(6), false},
      {"below folder 10", FolderNode(underAlert), false},
      {"recycle bin", FolderNode(99), false},
      {"in the recycle bin", FolderNode(inRecycleBin), false},
      {"virtual node", SpecialNode(52), false},
      {"strategy", StrategyNode(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(CanEditLabel(*c.node), c.editable) << c.label;
}

TEST_F(FolderNodes, RequestAndRememberedSelection) {
  const auto folder = FolderNode(2);
  const ListShowRequest request = MakeNodeShowRequest(*folder, 17, true);
  EXPECT_EQ(request.kind, ListShowRequest::kNode);
  EXPECT_EQ(request.nodeCode, 2);
  EXPECT_EQ(request.selectRecord, 17);
  EXPECT_EQ(request.force, 1);
  EXPECT_EQ(request.tab, 0);
  EXPECT_FALSE(request.notifyWindow);

  EXPECT_EQ(SelectionValue(*folder), 2);
  EXPECT_EQ(SelectionValue(*SpecialNode(53)), 53);
  EXPECT_EQ(SelectionValue(*StrategyNode()), 2);
}

TEST_F(FolderNodes, DisplaySettingChoosesVirtualNodes) {
  tagFolderDisplay display;
  display.Import = false;
  display.Search = false;
  EXPECT_TRUE(ShowsSpecialNode(50, display));
  EXPECT_FALSE(ShowsSpecialNode(51, display));
  EXPECT_TRUE(ShowsSpecialNode(52, display));
  EXPECT_FALSE(ShowsSpecialNode(55, display));
  EXPECT_TRUE(ShowsSpecialNode(56, display));
}

TEST_F(FolderNodes, PathAndIdsTextOfASubtree) {
  const std::int32_t a = AddFolder(2, "A");
  AddFolder(a, "B");
  const std::int32_t first = AddRecord(a);
  const std::int32_t second = AddRecord(a);
  std::string text;
  int counter = 0;
  AppendFolderRecordPaths("", Folder(a).Get(), text, counter);
  EXPECT_EQ(text, "\\A:" + std::to_string(first) + "," + std::to_string(second) + ";\\A\\B:;");
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(NodeInfoText(*FolderNode(a)), "Count=2;" + text);
  EXPECT_EQ(NodeInfoText(*StrategyNode()), std::nullopt);
}

TEST_F(FolderNodes, NodeRecordsIncludeSubfolders) {
  const std::int32_t a = AddFolder(2, "A");
  const std::int32_t below = AddRecord(AddFolder(a, "B"));
  const std::int32_t own = AddRecord(a);
  const CComPtr<ILIRecordCollection> records = NodeRecords(*FolderNode(a));
  ASSERT_TRUE(records);
  std::int32_t count = 0;
  records->GetCount(&count);
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id = 0;
    records->GetItemId(i, &id);
    ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{below, own}));
  EXPECT_FALSE(NodeRecords(*StrategyNode()));
}

class RecordsetRequests : public FolderNodes {
 protected:
  std::string Answer(std::int32_t kind, const FolderNodeData* selected, std::vector<std::int32_t>* ids = nullptr) {
    CDomDocument xml;
    EXPECT_TRUE(xml.Create());
    RecordsetRequest request;
    request.sourceKind = kind;
    request.wantsRecords = ids != nullptr;
    request.wantsXml = true;
    request.xmlParent = xml.CreateRoot("root");
    const auto root = FolderNode(1);
    AnswerRecordsetRequest(request, db.Get(), root.get(), selected);
    if (ids && request.records) {
      std::int32_t count = 0;
      request.records->GetCount(&count);
      for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        request.records->GetItemId(i, &id);
        ids->push_back(id);
      }
      std::sort(ids->begin(), ids->end());
    }
    return xml.GetRoot().GetXml();
  }
};

TEST_F(RecordsetRequests, TheWholeDatabaseLeavesOutTheRecycleBinAndTheFavourites) {
  const std::int32_t kept = AddRecord(3);
  AddRecord(5);
  AddRecord(99);
  std::vector<std::int32_t> ids;
  const std::string xml = Answer(1, nullptr, &ids);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{kept}));
  EXPECT_NE(xml.find("name=\"临时题录\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("recordid=\"" + std::to_string(kept) + "\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("回收站"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("收藏夹"), std::string::npos) << xml;
}

TEST_F(RecordsetRequests, TheSelectedNodeKeepsTheFavouritesButNeverTheRecycleBin) {
  const std::int32_t fav = AddRecord(5);
  std::vector<std::int32_t> ids;
  const auto root = FolderNode(1);
  const std::string xml = Answer(8, root.get(), &ids);
  EXPECT_NE(xml.find("收藏夹"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("回收站"), std::string::npos) << xml;
  EXPECT_TRUE(std::count(ids.begin(), ids.end(), fav));

  const auto node = SpecialNode(50);
  const std::string special = Answer(8, node.get());
  EXPECT_EQ(special.rfind("<root><folder name=\"常用文件夹\" recordid=\"\"><folder name=\"最后导入的文献\"", 0), 0)
      << special;
}

TEST_F(RecordsetRequests, OtherKindsGetOnlyTheSelectedFolderElement) {
  ASSERT_EQ(Folder(3)->PutRemark("备注"), S_OK);
  const auto folder = FolderNode(3);
  std::vector<std::int32_t> ids;
  EXPECT_EQ(Answer(2, folder.get(), &ids), "<root><folder name=\"临时题录\" remark=\"备注\"/></root>");
  EXPECT_TRUE(ids.empty()) << "the list answers for the records";
  EXPECT_EQ(Answer(4, StrategyNode().get()), "<root><folder/></root>");
}

}  // namespace
}  // namespace LibraryTest
