/*
 * Checks the stored list of past searches: adding, sharing between dialogs, saving, reloading and
 * coping with a damaged file. SetUp registers the setting class, Open creates a history and loads
 * the file in a temporary folder, Entry makes a setting as a search would leave it, and
 * Expressions reads the list back for comparison. The last test examines a single setting without
 * a history.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FolIO/ISearchHistory.h"
#include "Folivex/tools/search/LocalSearchSetting.h"
#include "Folivex/tools/search/SearchRecordXml.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "SRC/DomDocument.h"
#include "tests/support/TempProgramFolder.h"

namespace {

class SearchHistoryTest : public ::testing::Test {
 protected:
  // Has to run before any Open, which names this class id to the history as the one for local
  // searches.
  void SetUp() override {
    CClassRegistry::Instance().RegisterCreatableClass<CLocalSearchSetting>(CLSID_LocalSearchSetting);
    file = (home.Path() / "HistoryList.xml").string();
  }

  // The kind is registered before Load, so that the entries read from the file can be matched to
  // their class.
  CComPtr<ISearchHistory> Open() const {
    CComPtr<ISearchHistory> history;
    EXPECT_EQ(CreateInstance(CLSID_SearchHistory, &history), S_OK);
    EXPECT_EQ(history->RegisterSettingClass(kLocalSearchKind, FormatGuid(CLSID_LocalSearchSetting)), S_OK);
    EXPECT_EQ(history->Load(file), S_OK);
    return history;
  }

  // Uses one text as expression, as user text and as the term of a single grid row, so a test can
  // recognise the entry by any of them. The row is written as XML and hung below the item node,
  // where it is saved along with the entry.
  static CComPtr<ISearchSetting> Entry(const std::string& expression, int result) {
    auto entry = CLocalSearchSetting::Create();
    entry->TreeExpression = expression;
    entry->TreeExpressionForUser = "检索词=" + expression;
    entry->Result = result;
    tagSearchRecord record;
    record.Rows.push_back({"", "标题", "模糊", expression});
    CSearchRecordDocument holder;
    WriteSearchRecordXml(holder, record, CDomNode());
    entry->ItemNode().AppendChild(holder.Record());
    return CComPtr<ISearchSetting>(entry.Get());
  }

  // Lists the expressions by index, newest first. An entry that cannot be turned into a setting
  // appears as "?" and keeps its place. The cast holds because CLocalSearchSetting is the only
  // class these tests register.
  static std::vector<std::string> Expressions(ISearchHistory* history) {
    std::int32_t count = 0;
    history->GetCount(&count);
    std::vector<std::string> found;
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<ISearchSetting> setting;
      if (FAILED(history->GetItem(i, &setting))) {
        found.push_back("?");
        continue;
      }
      found.push_back(static_cast<CLocalSearchSetting*>(setting.Get())->TreeExpression);
    }
    return found;
  }

  Folivex::Test::TempProgramFolder home;
  std::string file;
};

TEST_F(SearchHistoryTest, DialogsShareOneListThatSurvivesRestarts) {
  {
    // Both are opened before anything is added, so an entry added through one and seen through the
    // other proves that they share a list. The block releases both, and the history opened after
    // it has to read the file.
    auto hidden = Open();
    auto modal = Open();
    ASSERT_EQ(hidden->Add(Entry("O'Brien", 1)), S_OK);
    ASSERT_EQ(modal->Add(Entry("heart", 0)), S_OK);
    EXPECT_EQ(Expressions(hidden), (std::vector<std::string>{"heart", "O'Brien"}));
    // Each dialog saves when it goes; neither loses the other's entry.
    EXPECT_EQ(modal->Save(file), S_OK);
    EXPECT_EQ(hidden->Save(file), S_OK);
  }
  auto later = Open();
  EXPECT_EQ(Expressions(later), (std::vector<std::string>{"heart", "O'Brien"}));
  CComPtr<ISearchSetting> first;
  // Index 1 is the older entry, the one added first with a result of 1.
  ASSERT_EQ(later->GetItem(1, &first), S_OK);
  Variant value;
  ASSERT_EQ(first->GetColumnValue("检索结果", &value), S_OK);
  EXPECT_EQ(value.StringValue(), "1条");
  ASSERT_EQ(first->GetColumnValue("检索策略", &value), S_OK);
  EXPECT_EQ(value.StringValue(), "检索词=O'Brien");
  ASSERT_EQ(first->GetColumnValue("其他", &value), S_OK);
  EXPECT_EQ(value.StringValue(), "");
  tagSearchRecord record;
  ReadSearchRecordXml(static_cast<CLocalSearchSetting*>(first.Get())->ItemNode(), record, {});
  ASSERT_EQ(record.Rows.size(), 1u);
  EXPECT_EQ(record.Rows[0].Term, "O'Brien") << "an apostrophe survives the file";
  std::int32_t index = 0;
  EXPECT_EQ(later->GetSelectedIndex(&index), S_OK);
  // The selection is not restored: a freshly loaded list has none, which reads as -1.
  EXPECT_EQ(index, -1);
  CComPtr<ISearchSetting> none;
  // Two entries make 0 and 1 the valid indexes, so 2 is the first one out of range.
  EXPECT_EQ(later->GetItem(2, &none), E_INVALIDARG);
}

TEST_F(SearchHistoryTest, KeepsTheNewestHundred) {
  auto history = Open();
  // Adds 0 to 104. With the newest first and 100 kept, the entries 0 to 4 fall off the end,
  // leaving 104 in front and 5 last.
  for (int i = 0; i < 105; ++i) ASSERT_EQ(history->Add(Entry(std::to_string(i), i)), S_OK);
  const auto found = Expressions(history);
  ASSERT_EQ(found.size(), 100u);
  EXPECT_EQ(found.front(), "104");
  EXPECT_EQ(found.back(), "5");
}

TEST_F(SearchHistoryTest, MalformedFileIsSetAsideAndOtherKindsAreKept) {
  // The text breaks off inside an element. Loading must still succeed with an empty list, and the
  // unreadable bytes must survive under the .bad name.
  home.WriteFile("HistoryList.xml", "<HISTORY><ENTRY KIND=\"LOCAL_SEARCH\"><ITEM>");
  {
    auto history = Open();
    EXPECT_TRUE(Expressions(history).empty());
    EXPECT_TRUE(std::filesystem::exists(file + ".bad"));
    EXPECT_EQ(home.ReadFile("HistoryList.xml.bad"), "<HISTORY><ENTRY KIND=\"LOCAL_SEARCH\"><ITEM>");
  }
  home.WriteFile("HistoryList.xml",
                 "<HISTORY><ENTRY KIND=\"PUBMED\"><Query Text=\"x\"/></ENTRY>"
                 "<ENTRY KIND=\"LOCAL_SEARCH\"><ITEM/><InfoEx TreeExpression=\"a\" Result=\"x\"/></ENTRY></HISTORY>");
  {
    // The first entry is of a kind nobody registered, so it counts but cannot be opened. The
    // second loads although its Result is not a number.
    auto history = Open();
    EXPECT_EQ(Expressions(history), (std::vector<std::string>{"?", "a"}));
    ASSERT_EQ(history->Add(Entry("b", 2)), S_OK);
  }
  // Save was not called, so the new entry must have reached the file through Add or, at the
  // latest, when the history was released.
  const std::string saved = home.ReadFile("HistoryList.xml");
  EXPECT_NE(saved.find("<ENTRY KIND=\"PUBMED\"><Query Text=\"x\"/></ENTRY>"), std::string::npos) << saved;
  // The file keeps the newest entry first as well, ahead of the foreign one.
  EXPECT_LT(saved.find("TreeExpression=\"b\""), saved.find("PUBMED"));
}

TEST_F(SearchHistoryTest, SettingAnswersItsOwnInterfaceOnly) {
  auto entry = CLocalSearchSetting::Create();
  std::string columns;
  ASSERT_EQ(entry->GetColumns(&columns), S_OK);
  EXPECT_EQ(columns, "检索策略;检索结果;检索时间;备注");
  // Starts as true so that the check proves the call wrote false for a flag the setting does not
  // know.
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(entry->QueryFlag(7, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(entry->GetColumnValue("名称", nullptr), E_FAIL);
  EXPECT_EQ(entry->SetValue("Policy", nullptr), E_FAIL);
  CComPtr<ISearchSetting> copy;
  EXPECT_EQ(entry->Clone(&copy), E_FAIL);
  entry->put_Name("名");
  std::string name;
  entry->get_Name(&name);
  EXPECT_EQ(name, "名");
  EXPECT_EQ(entry->Load(nullptr), S_OK) << "a null node changes nothing";
  EXPECT_EQ(name, "名");
  ISearchHistory* wrong = nullptr;
  EXPECT_EQ(entry->QueryInterface(ISearchHistory::kIID, reinterpret_cast<void**>(&wrong)), E_NOINTERFACE);
}

}  // namespace
