// The record editor without a window: the record data a record page is
// written from, saving it back, the page's values, reading marks, waiting
// records and leaving a changed record, over a real database with a control
// and a view of the test's own in place of the browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include <json/json.h>
#include <wx/init.h>

#include "FolIO/AttachmentStore.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/Templates.h"
#include "FolIO/import/TypeMap.h"
#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/editor/EditHtmController.h"
#include "Folivex/recordview/editor/EditorPageValues.h"
#include "Folivex/recordview/editor/EditorRecordData.h"
#include "Folivex/recordview/editor/EditorRecordSave.h"
#include "Folivex/recordview/editor/IHtmlEditorControl.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "Platform/WindowMessages.h"
#include "SRC/VariantToString.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using FolIO::Test::IdVector;

// The page: values the test types, calls the controller makes.
class FakeControl final : public IHtmlEditorControl {
 public:
  void Navigate(const std::string& url) override {
    navigated.push_back(url);
    modified = false;
  }
  bool IsModified() override { return modified; }
  void SetModified(bool value) override { modified = value; }
  void Save(bool commit) override {
    ApplyPageValues(*data, pageValues.empty() ? "[]" : pageValues);
    if (external) external->OnSave(commit);
  }
  void Reload() override {}
  void FindReplace() override {}
  void SetExternal(IHtmlEditorExternal* value) override { external = value; }
  void SetExternalValues(const std::string&, const Json::Value&) override {}
  Json::Value CallScript(const std::string& name, const Json::Value& arguments) override {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    calls.push_back(name + Json::writeString(writer, arguments));
    return Json::Value();
  }
  CEditorDataObject* GetDataObject() override { return data.Get(); }
  bool ExecCommand(const std::string&, const Json::Value&) override { return true; }
  EditorCommandStatus QueryCommandStatus(const std::string&) override { return {}; }
  bool NeedsHanhua() override { return false; }
  wxWebView* GetBrowser() override { return nullptr; }

  // The page's value of the field named `sid`.
  void Type(const std::string& sid, const std::string& text) {
    for (std::size_t i = 0; i < data->ItemList().Size(); ++i) {
      CEditorItem* item = data->ItemList().At(i);
      if (item->Value("SID").StringValue() != sid) continue;
      Json::Value values = pageValues.empty() ? Json::Value(Json::arrayValue) : Parse(pageValues);
      Json::Value entry;
      entry["id"] = item->Id();
      entry["content"] = text;
      values.append(entry);
      Json::StreamWriterBuilder writer;
      pageValues = Json::writeString(writer, values);
      modified = true;
      return;
    }
    ADD_FAILURE() << "no field " << sid;
  }
  static Json::Value Parse(const std::string& text) {
    Json::Value value;
    std::istringstream(text) >> value;
    return value;
  }

  CComPtr<CEditorDataObject> data = MakeComObject<CEditorDataObject>();
  IHtmlEditorExternal* external = nullptr;
  bool modified = false;
  std::string pageValues;
  std::vector<std::string> navigated;
  std::vector<std::string> calls;
};

class FakeHost final : public IEditHtmViewHost {
 public:
  bool IsViewShown() override { return true; }
  int AskSave(int) override {
    ++asked;
    return answer;
  }
  void StartReadMarkTimer(int milliseconds) override { timer = milliseconds; }
  void StopReadMarkTimer() override { timer = 0; }
  void SetCurrentRecordId(std::int32_t id) override { currentIds.push_back(id); }
  void SetBookmarks(const std::vector<EditorBookmark>& value, const std::string&) override { bookmarks = value; }
  void SetDisplayFieldMenu(const EditorCommandRules::DisplayFieldMenu& value) override { menu = value; }
  void ShowDisplayFieldMenu() override {}
  std::function<std::optional<std::string>(const std::string&)> AttachmentFileKeeper() override { return keeper; }
  void HoldPageKeys() override {
    if (journal) journal->push_back("hold keys");
  }
  void ReleasePageKeys() override {
    if (journal) journal->push_back("release keys");
  }

  std::function<std::optional<std::string>(const std::string&)> keeper;
  // Where the holds of the page's keys are written (among the page's calls).
  std::vector<std::string>* journal = nullptr;
  int answer = 6;
  int asked = 0;
  int timer = 0;
  std::vector<std::int32_t> currentIds;
  std::vector<EditorBookmark> bookmarks;
  EditorCommandRules::DisplayFieldMenu menu;
};

// What the list (window 30) and the preview (window 5) are told.
class Listener final : public Platform::MessageTarget {
 public:
  explicit Listener(int number) { RegisterWindow(number, GetSafeHwnd()); }
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Message> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    received.push_back({message, wParam, lParam});
    return 0;
  }
};

// Sends the page's calls on to the controller, as the view does.
class External final : public IHtmlEditorExternal {
 public:
  explicit External(CEditHtmController& controller) : controller_(controller) {}
  void OnLoadComplete() override { controller_.OnLoadComplete(); }
  void OnSave(bool commit) override { controller_.OnSave(commit); }
  void OnExternalCall(const std::string&, const Json::Value&) override {}

 private:
  CEditHtmController& controller_;
};

class EditorTest : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    // The window-message layer delivers while an application object exists.
    static wxInitializer application;
    ASSERT_TRUE(application.IsOk());
    UserTableFixture::SetUp();
    GetSysManager()->ReplaceDatabase(db);
    home.CopyFromBuild("Config.xml");
    ASSERT_TRUE(GetOperateConfig().Load(home.Path() / "Config.xml"));
    ASSERT_EQ(templates->Load(Variant((Folivex::Test::SourceFolder() / "data/program/Template.xml").string())), S_OK);
    CSysManager* manager = GetSysManager();
    manager->m_pTemplates = templates.Get();
    manager->m_pCurTemplate = Template(FolIO::kGeneralType.data());
    control.SetExternal(&external);
  }
  void TearDown() override {
    CSysManager* manager = GetSysManager();
    manager->m_pTemplates = nullptr;
    manager->m_pCurTemplate = nullptr;
    manager->ReplaceDatabase(nullptr);
  }

  CComPtr<ITemplate> Template(const char* guid) const {
    CComPtr<ITemplate> item;
    EXPECT_EQ(templates->GetTemplate(Variant(guid), &item), S_OK);
    return item;
  }
  void Exec(const std::string& sql) const {
    CComPtr<IUnknown> connection;
    ASSERT_EQ(db->GetConnection(&connection), S_OK);
    SqlConnection(connection.Get()).Execute(sql);
  }
  CEditorItem* Item(const std::string& sid) const {
    for (std::size_t i = 0; i < control.data->ItemList().Size(); ++i)
      if (control.data->ItemList().At(i)->Value("SID").StringValue() == sid) return control.data->ItemList().At(i);
    return nullptr;
  }
  std::vector<std::string> ChildTitles(const std::string& sid) const {
    std::vector<std::string> titles;
    CEditorItem* item = Item(sid);
    for (std::size_t i = 0; item && i < item->ChildList().Size(); ++i)
      titles.push_back(item->ChildList().At(i)->Value("Title").StringValue());
    return titles;
  }
  std::string Title(std::int32_t liid) const {
    return Scalar("SELECT Title FROM Literature WHERE LIID=" + std::to_string(liid));
  }
  int Count(const std::string& table) const { return std::stoi(Scalar("SELECT COUNT(*) FROM " + table)); }
  static bool IsNew(ILIRecord* record) {
    VARIANT_BOOL isNew = VARIANT_FALSE;
    EXPECT_EQ(record->IsNew(&isNew), S_OK);
    return isNew != VARIANT_FALSE;
  }
  CComPtr<ILIRecord> NewUnsaved(std::int32_t folder) const {
    CComPtr<ILIRecord> record;
    EXPECT_EQ(Folder(folder)->NewRecord(&record), S_OK);
    return record;
  }

  CComPtr<FolIO::Templates> templates = MakeComObject<FolIO::Templates>();
  FakeControl control;
  FakeHost host;
  CEditHtmController controller{&control, host};
  External external{controller};
  Listener list{WindowNumbers::LIReportWnd};
  Listener preview{WindowNumbers::FormatView};
};

TEST_F(EditorTest, RecordDataHoldsTheCaptionedFieldsAndTheFoldersAUserFiles) {
  const std::int32_t liid = NewRecord(2, "Aspirin");
  Exec("INSERT INTO ClassLabel(Title, LabelIndex) VALUES('A', 1), ('B', 2)");
  Exec("INSERT INTO ClassLabelNexus(CLID, LIID) SELECT CLID, " + std::to_string(liid) + " FROM ClassLabel");
  Exec("INSERT INTO FolderNexus(FOID, LIID) VALUES(99, " + std::to_string(liid) + ")");
  controller.LoadRecord(Record(liid), false);

  // Every captioned field of the record's type, in the type's order.
  CComPtr<ITemplate> journal = Template(FolIO::kJournalArticleType.data());
  std::int32_t fields = 0;
  ASSERT_EQ(journal->GetFieldCount(&fields), S_OK);
  ASSERT_EQ(control.data->ItemList().Size(), static_cast<std::size_t>(fields));
  EXPECT_EQ(control.data->ItemList().At(0)->Value("SID").StringValue(), "Type");
  EXPECT_EQ(Item("Title")->Value("UID").ToInt32(), 7);
  EXPECT_EQ(Item("Title")->Value("Name").StringValue(), "标题");
  EXPECT_EQ(Item("Title")->Value("Content").StringValue(), "Aspirin");
  EXPECT_EQ(Item("ClassLabel")->Value("Content").StringValue(), "A,B");
  EXPECT_TRUE(Item("NOID")->Value("Content").IsEmpty()) << "the note has its own pane";
  EXPECT_EQ(ChildTitles("ExAllFolder"), std::vector<std::string>{"我的题录"}) << "the recycle bin is left out";
  EXPECT_EQ(control.navigated.size(), 1u);
  EXPECT_NE(control.navigated[0].find("Literature?EdRecord="), std::string::npos);

  // Only in the favourites: no folder; a type that is no text: the general type.
  Exec("DELETE FROM FolderNexus WHERE LIID=" + std::to_string(liid));
  Exec("INSERT INTO FolderNexus(FOID, LIID) VALUES(5, " + std::to_string(liid) + ")");
  Exec("UPDATE Literature SET Type=12 WHERE LIID=" + std::to_string(liid));
  controller.LoadRecord(Record(liid), false);
  EXPECT_TRUE(ChildTitles("ExAllFolder").empty());
  EXPECT_EQ(control.data->Value("Template").ObjectValue().Get(),
            static_cast<IUnknown*>(Template(FolIO::kGeneralType.data()).Get()));
  EXPECT_EQ(Item("ClassLabel")->Value("Content").StringValue(), "A,B");
}

TEST_F(EditorTest, ANewRecordIsStoredOnceWithItsFolderAndAttachment) {
  CComPtr<ILIRecord> record = NewUnsaved(2);
  controller.LoadRecord(record, false);
  control.Type("Title", "Stroke");
  // The user added folder 3 and a web link in the page.
  CComPtr<CEditorItem> folder = Item("ExAllFolder")->AddChild();
  folder->SetValue("FolderObject", Variant(CComPtr<IUnknown>(Folder(3).Get())));
  folder->SetValue("New", Variant(true));
  CComPtr<CEditorItem> link = Item("ExUrl")->AddChild();
  link->SetValue("Link", Variant("https://example.org/a"));
  link->SetValue("Title", Variant("A"));
  link->SetValue("SaveToDB", Variant(true));

  ASSERT_TRUE(controller.OnSaveRecord());
  ASSERT_EQ(Count("Literature"), 1);
  const std::int32_t liid = std::stoi(Scalar("SELECT LIID FROM Literature"));
  EXPECT_EQ(Title(liid), "Stroke");
  EXPECT_EQ(host.currentIds, std::vector<std::int32_t>{liid}) << "the page frame learns the new id in between";
  EXPECT_EQ(FoldersOf(liid), (IdVector{2, 3}));
  EXPECT_EQ(Scalar("SELECT Tag FROM Adjunct WHERE LIID=" + std::to_string(liid)), "3") << "a link ignores SaveToDB";
  EXPECT_FALSE(link->Value("AdjunctObject").IsEmpty());
  EXPECT_FALSE(control.modified);
  ASSERT_EQ(list.received.size(), 1u);
  EXPECT_EQ(list.received[0].message, LibraryMessages::WM_RECORD_SAVED);
  EXPECT_EQ(list.received[0].wParam, 1u);
  EXPECT_EQ(list.received[0].lParam, liid);
  EXPECT_EQ(preview.received.size(), 1u);

  // A second save stores neither the record nor the link again.
  control.modified = true;
  ASSERT_TRUE(controller.OnSaveRecord());
  EXPECT_EQ(Count("Literature"), 1);
  EXPECT_EQ(Count("Adjunct"), 1);
  EXPECT_EQ(list.received.back().wParam, 0u);
}

TEST_F(EditorTest, AFailedSaveLeavesNothingAndARetryStoresOnce) {
  // Each row plants a failure at one step of the save.
  const struct {
    const char* label;
    const char* trigger;
  } cases[] = {
      {"the first store", "BEFORE INSERT ON Literature BEGIN SELECT RAISE(ABORT, 'planted'); END"},
      {"filing into the added folder",
       "BEFORE INSERT ON FolderNexus WHEN NEW.FOID=3 BEGIN SELECT RAISE(ABORT, 'planted'); END"},
      {"the attachment", "BEFORE INSERT ON Adjunct BEGIN SELECT RAISE(ABORT, 'planted'); END"},
      {"the final store", "BEFORE UPDATE ON Literature BEGIN SELECT RAISE(ABORT, 'planted'); END"},
  };
  for (const auto& c : cases) {
    Exec("DELETE FROM Adjunct; DELETE FROM FolderNexus; DELETE FROM Literature;");
    CComPtr<ILIRecord> record = NewUnsaved(2);
    controller.LoadRecord(record, false);
    control.pageValues.clear();
    control.Type("Title", "Stroke");
    CComPtr<CEditorItem> folder = Item("ExAllFolder")->AddChild();
    folder->SetValue("FolderObject", Variant(CComPtr<IUnknown>(Folder(3).Get())));
    folder->SetValue("New", Variant(true));
    CComPtr<CEditorItem> file = Item("ExCorrelatedFile")->AddChild();
    file->SetValue("Link", Variant("/tmp/related.txt"));
    file->SetValue("Title", Variant("related"));
    list.received.clear();
    host.currentIds.clear();

    Exec(std::string("CREATE TRIGGER planted ") + c.trigger);
    EXPECT_FALSE(controller.OnSaveRecord()) << c.label;
    EXPECT_EQ(Count("Literature"), 0) << c.label;
    EXPECT_EQ(Count("FolderNexus"), 0) << c.label;
    EXPECT_TRUE(list.received.empty()) << c.label;
    EXPECT_TRUE(IsNew(record)) << c.label;
    EXPECT_TRUE(control.modified) << c.label;
    EXPECT_TRUE(file->Value("AdjunctObject").IsEmpty()) << c.label;
    if (!host.currentIds.empty()) {
      EXPECT_EQ(host.currentIds.back(), -1) << c.label;
    }

    Exec("DROP TRIGGER planted");
    EXPECT_TRUE(controller.OnSaveRecord()) << c.label;
    EXPECT_EQ(Count("Literature"), 1) << c.label;
    EXPECT_EQ(Count("Adjunct"), 1) << c.label;
    EXPECT_EQ(Title(std::stoi(Scalar("SELECT LIID FROM Literature"))), "Stroke") << c.label;
  }
}

// A kept file lives in the database's attachment folder, outside the
// transaction: a failed save of a stored record must leave its rows and the
// folder's files exactly as they were, and a retry must store once; so too
// for a file the view copied before the transaction, whose copy a failed or
// cancelled save does not leave behind.
TEST_F(EditorTest, AFailedSaveKeepsTheAttachmentFilesAsTheyWere) {
  const std::filesystem::path source = home.WriteFile("paper.pdf", "%PDF-1.4 kept");
  const std::filesystem::path kept = databasePath.parent_path() / (databasePath.stem().string() + "_mdb");
  const auto files = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kept)) names.insert(entry.path().filename());
    return names;
  };
  const auto rows = [&] { return Scalar("SELECT group_concat(ADID||':'||Link||':'||Tag, ';') FROM Adjunct"); };
  // The view's copy before the transaction, as the attachment store makes
  // it.
  const FolIO::AttachmentStore store(databasePath);
  int copies = 0;
  const auto copyFirst = [&](const std::string& from) -> std::optional<std::string> {
    ++copies;
    return store.PathOf(store.StoreFile(from, "paper.pdf")).string();
  };
  const struct {
    const char* label;
    const char* field;
    bool removeKept;  // deletes the kept full text, else adds a kept file
    bool copyFirst;   // the file copied before the save's transaction
  } cases[] = {
      {"deleting the kept full text", "ExFullFile", true, false},
      {"adding a kept file", "ExCorrelatedFile", false, false},
      {"adding a file copied before the save", "ExCorrelatedFile", false, true},
  };
  for (const auto& c : cases) {
    host.keeper = c.copyFirst ? std::function<std::optional<std::string>(const std::string&)>(copyFirst) : nullptr;
    copies = 0;
    Exec("DELETE FROM Adjunct; DELETE FROM FolderNexus; DELETE FROM Literature;");
    std::filesystem::remove_all(kept);
    const std::int32_t liid = NewRecord(2, "Stroke");
    Exec("INSERT INTO FolderNexus(FOID, LIID) VALUES(3, " + std::to_string(liid) + ")");
    CComPtr<ILIAdjunct> fullText;
    ASSERT_EQ(Record(liid)->AddAdjunct("paper", Variant(source.string()), "", 0x8001, &fullText), S_OK);
    const std::string rowsBefore = rows();
    const std::set<std::string> filesBefore = files();
    ASSERT_EQ(filesBefore, std::set<std::string>{"paper.pdf"}) << c.label;

    controller.LoadRecord(Record(liid), false);
    if (c.removeKept) {
      ASSERT_EQ(Item(c.field)->ChildList().Size(), 1u) << c.label;
      Item(c.field)->ChildList().At(0)->SetValue("Delete", Variant(true));
    } else {
      CComPtr<CEditorItem> file = Item(c.field)->AddChild();
      file->SetValue("Link", Variant(source.string()));
      file->SetValue("Title", Variant("paper"));
      file->SetValue("SaveToDB", Variant(true));
    }
    // The failure comes last: taking the record out of folder 3.
    for (std::size_t i = 0; i < Item("ExAllFolder")->ChildList().Size(); ++i) {
      CEditorItem* folder = Item("ExAllFolder")->ChildList().At(i);
      CComPtr<ILIFolder> object = CComQIPtr<ILIFolder>(folder->Value("FolderObject").ObjectValue().Get());
      std::int32_t id = 0;
      ASSERT_EQ(object->GetId(&id), S_OK);
      if (id == 3) folder->SetValue("Delete", Variant(true));
    }
    control.modified = true;

    Exec("CREATE TRIGGER planted BEFORE UPDATE ON FolderNexus BEGIN SELECT RAISE(ABORT, 'planted'); END;"
         "CREATE TRIGGER planted2 BEFORE DELETE ON FolderNexus BEGIN SELECT RAISE(ABORT, 'planted'); END");
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_FALSE(controller.OnSaveRecord()) << c.label;
      EXPECT_EQ(rows(), rowsBefore) << c.label;
      EXPECT_EQ(files(), filesBefore) << c.label << ", attempt " << attempt;
    }

    Exec("DROP TRIGGER planted; DROP TRIGGER planted2");
    ASSERT_TRUE(controller.OnSaveRecord()) << c.label;
    EXPECT_EQ(FoldersOf(liid), (IdVector{2})) << c.label;
    if (c.removeKept) {
      EXPECT_EQ(Count("Adjunct"), 0) << c.label;
      EXPECT_TRUE(files().empty()) << c.label;
    } else {
      EXPECT_EQ(Count("Adjunct"), 2) << c.label;
      EXPECT_EQ(files(), (std::set<std::string>{"paper.pdf", "paper(1).pdf"})) << c.label;
    }
    EXPECT_EQ(copies, c.copyFirst ? 3 : 0) << c.label << ": once per attempt";
  }
  EXPECT_EQ(Scalar("SELECT group_concat(Tag) FROM Adjunct"), "32769,32770") << "the taking over is not stored";

  // A copy the user stopped ends the save quietly, storing nothing.
  const std::int32_t liid = std::stoi(Scalar("SELECT LIID FROM Literature"));
  controller.LoadRecord(Record(liid), false);
  for (int i = 0; i < 2; ++i) {
    CComPtr<CEditorItem> file = Item("ExFullFile")->AddChild();
    file->SetValue("Link", Variant(source.string()));
    file->SetValue("SaveToDB", Variant(true));
  }
  control.modified = true;
  const std::string rowsBefore = rows();
  const std::set<std::string> filesBefore = files();
  copies = 0;
  host.keeper = [&](const std::string& from) -> std::optional<std::string> {
    if (copies == 1) return std::nullopt;
    return copyFirst(from);
  };
  EXPECT_FALSE(controller.OnSaveRecord());
  EXPECT_EQ(rows(), rowsBefore);
  EXPECT_EQ(files(), filesBefore) << "the first file's copy went again";
  host.keeper = nullptr;
}

TEST_F(EditorTest, FoldersAndAttachmentsChangedInThePage) {
  // Removing the record from its only folder: into the recycle bin, or with
  // Shift (Recycle false) for good.
  for (const bool recycle : {true, false}) {
    const std::int32_t liid = NewRecord(3, "Alone");
    controller.LoadRecord(Record(liid), false);
    CEditorItem* folder = Item("ExAllFolder")->ChildList().At(0);
    folder->SetValue("Delete", Variant(true));
    folder->SetValue("Recycle", Variant(recycle));
    control.modified = true;
    ASSERT_TRUE(controller.OnSaveRecord()) << recycle;
    EXPECT_EQ(RecordExists(liid), recycle) << recycle;
    if (recycle) {
      EXPECT_EQ(FoldersOf(liid), IdVector{99});
    }
  }

  // Kept, deleted and added attachments.
  const std::int32_t liid = NewRecord(2, "Files");
  CComPtr<ILIAdjunct> kept;
  CComPtr<ILIAdjunct> dropped;
  ASSERT_EQ(Record(liid)->AddAdjunct("kept", Variant("/tmp/kept.pdf"), "", 1, &kept), S_OK);
  ASSERT_EQ(Record(liid)->AddAdjunct("dropped", Variant("/tmp/dropped.pdf"), "", 1, &dropped), S_OK);
  controller.LoadRecord(Record(liid), false);
  CEditorItem* files = Item("ExFullFile");
  ASSERT_EQ(files->ChildList().Size(), 2u);
  files->ChildList().At(0)->SetValue("Describe", Variant("read"));
  files->ChildList().At(1)->SetValue("Delete", Variant(true));
  CComPtr<CEditorItem> added = Item("ExImage")->AddChild();
  added->SetValue("Link", Variant("/tmp/figure.png"));
  added->SetValue("Title", Variant("figure"));
  control.modified = true;
  ASSERT_TRUE(controller.OnSaveRecord());
  const std::string where = " FROM Adjunct WHERE LIID=" + std::to_string(liid);
  EXPECT_EQ(Scalar("SELECT group_concat(Title || ':' || Tag || ':' || ifnull(Describe, ''), ';')" + where +
                   " ORDER BY ADID"),
            "kept:1:read;figure:4:");
  EXPECT_EQ(files->ChildList().Size(), 1u) << "the deleted child leaves the record data";
}

TEST_F(EditorTest, AttachmentKinds) {
  const struct {
    std::int32_t field;
    bool saveToDatabase;
    std::int32_t kind;
  } cases[] = {{80, false, 1},      {80, true, 0x8001}, {81, true, 0x8002}, {82, false, 3},
               {82, true, 3},       {83, true, 0x8004}, {83, false, 4},     {7, true, 0}};
  for (const auto& c : cases) EXPECT_EQ(AttachmentKind(c.field, c.saveToDatabase), c.kind) << c.field;
}

TEST_F(EditorTest, AFlushCopiesPlainFieldsOnlyAndASaveKeepsTheNote) {
  const std::int32_t liid = NewRecord(2, "Before");
  CComPtr<ILINote> note;
  ASSERT_EQ(Record(liid)->GetRecordNote(&note), S_OK);
  ASSERT_EQ(note->SetContent("my note"), S_OK);
  ASSERT_EQ(Record(liid)->Save(), S_OK);
  const std::string noteBefore = Scalar("SELECT Content FROM Note");
  ASSERT_EQ(noteBefore, "my note");

  CComPtr<ILIRecord> record = Record(liid);
  controller.LoadRecord(record, false);
  control.Type("Title", "After");
  CComPtr<CEditorItem> folder = Item("ExAllFolder")->AddChild();
  folder->SetValue("FolderObject", Variant(CComPtr<IUnknown>(Folder(4).Get())));
  folder->SetValue("New", Variant(true));
  controller.FlushEdits();
  Variant title;
  ASSERT_EQ(record->GetField(Variant(std::int32_t{7}), &title), S_OK);
  EXPECT_EQ(title.StringValue(), "After");
  EXPECT_EQ(Title(liid), "Before") << "nothing stored";
  EXPECT_EQ(FoldersOf(liid), IdVector{2});
  EXPECT_TRUE(control.modified);

  ASSERT_TRUE(controller.OnSaveRecord());
  EXPECT_EQ(Title(liid), "After");
  EXPECT_EQ(FoldersOf(liid), (IdVector{2, 4}));
  EXPECT_EQ(Scalar("SELECT Content FROM Note"), noteBefore);
  EXPECT_EQ(Count("Note"), 1);
}

TEST_F(EditorTest, PageValuesAreCheckedWhole) {
  const std::int32_t liid = NewRecord(2, "Kept");
  controller.LoadRecord(Record(liid), false);
  const std::string title = Item("Title")->Id();
  const std::string folders = Item("ExAllFolder")->Id();
  const std::string child = Item("ExAllFolder")->ChildList().At(0)->Id();
  const std::string created = Item("CreateTime")->Id();
  const struct {
    const char* label;
    std::string json;
  } refused[] = {
      {"malformed", "[{\"id\": \"" + title + "\", \"content\": \"x\""},
      {"not a list", "{\"id\": \"" + title + "\"}"},
      {"unknown id", "[{\"id\": \"" + title + "\", \"content\": \"x\"}, {\"id\": \"i0\", \"content\": \"y\"}]"},
      {"a list field", "[{\"id\": \"" + folders + "\", \"content\": \"x\"}]"},
      {"a child", "[{\"id\": \"" + child + "\", \"content\": \"x\"}]"},
      {"content not text", "[{\"id\": \"" + title + "\", \"content\": 5}]"},
      {"formatting not text", "[{\"id\": \"" + title + "\", \"content\": \"x\", \"fmtContent\": []}]"},
      {"deep nesting", std::string(500, '[') + std::string(500, ']')},
  };
  for (const auto& c : refused) {
    EXPECT_THROW(ApplyPageValues(*control.data, c.json), PageValuesError) << c.label;
    EXPECT_EQ(Item("Title")->Value("Content").StringValue(), "Kept") << c.label;
  }
  // A date shown as text and sent back unchanged stays a date.
  const Variant createdBefore = Item("CreateTime")->Value("Content");
  const std::string shown = VariantToString(createdBefore);
  EXPECT_EQ(ApplyPageValues(*control.data, "[{\"id\": \"" + title + "\", \"content\": \"New\", \"fmtContent\": "
                                               "\"<i>New</i>\"}, {\"id\": \"" + created + "\", \"content\": \"" +
                                               shown + "\"}]"),
            1);
  EXPECT_EQ(Item("Title")->Value("FmtContent").StringValue(), "<i>New</i>");
  EXPECT_EQ(Item("CreateTime")->Value("Content").Type(), createdBefore.Type());
  // An id from an earlier page names nothing on this one.
  controller.LoadRecord(Record(liid), false);
  EXPECT_THROW(ApplyPageValues(*control.data, "[{\"id\": \"" + title + "\", \"content\": \"x\"}]"), PageValuesError);
}

TEST_F(EditorTest, ReadingMarks) {
  const struct {
    int seconds;
    int timer;
    bool markedAtOnce;
  } cases[] = {{0, 0, true}, {5, 5000, false}, {-1, 0, false}};
  for (const auto& c : cases) {
    tagReadMark mark;
    GetOperateConfig().GetReadMark(mark);
    mark.MarkTime = c.seconds;
    GetOperateConfig().SetReadMark(mark);
    const std::int32_t liid = NewRecord(2, "Read");
    controller.LoadRecord(Record(liid), false);
    list.received.clear();
    controller.OnLoadComplete();
    EXPECT_EQ(host.timer, c.timer) << c.seconds;
    EXPECT_EQ(list.received.size(), c.markedAtOnce ? 1u : 0u) << c.seconds;
    if (c.timer) {
      controller.OnReadMarkTimer();
      ASSERT_EQ(list.received.size(), 1u);
    }
    if (!list.received.empty()) {
      EXPECT_EQ(list.received[0].message, LibraryMessages::WM_SET_RECORD_READ);
      EXPECT_EQ(list.received[0].wParam, static_cast<WPARAM>(liid));
      EXPECT_EQ(list.received[0].lParam, 1);
    }
  }
  // A new record is marked in the object, stored with its first save; its
  // page gets the caret in the title.
  CComPtr<ILIRecord> record = NewUnsaved(2);
  controller.LoadRecord(record, false);
  list.received.clear();
  tagReadMark mark;
  GetOperateConfig().GetReadMark(mark);
  mark.MarkTime = 0;
  GetOperateConfig().SetReadMark(mark);
  controller.OnLoadComplete();
  EXPECT_TRUE(list.received.empty());
  EXPECT_EQ(control.calls.back(), "FindtoField[\"Title\"]");
  Variant status;
  ASSERT_EQ(record->GetField(Variant(std::int32_t{1}), &status), S_OK);
  EXPECT_EQ(status.ToInt32(), 1);
}

// The keys typed while a new record's page loads are held until the caret
// is in its title; whatever comes instead of that page lets them go.
TEST_F(EditorTest, TheKeysOfANewRecordsPageWaitForItsTitle) {
  host.journal = &control.calls;
  const std::int32_t stored = NewRecord(2, "Stored");
  const struct {
    const char* what;
    std::function<void()> then;
    std::vector<std::string> calls;
  } cases[] = {
      {"its page is there", [&] { controller.OnLoadComplete(); },
       {"hold keys", "FindtoField[\"Title\"]", "release keys"}},
      {"no record instead", [&] { controller.LoadRecord(nullptr, false); }, {"hold keys", "release keys"}},
      {"the database closes", [&] { controller.OnDatabaseClosing(); }, {"hold keys", "release keys"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    controller.LoadRecord(Record(stored), false);
    controller.OnLoadComplete();
    control.calls.clear();
    CComPtr<ILIRecord> record = NewUnsaved(2);
    controller.LoadRecord(record, false);
    c.then();
    EXPECT_EQ(control.calls, c.calls);
  }
  // A stored record's page holds nothing.
  control.calls.clear();
  controller.LoadRecord(Record(stored), false);
  EXPECT_TRUE(std::find(control.calls.begin(), control.calls.end(), "hold keys") == control.calls.end());
}

TEST_F(EditorTest, AWaitingRecordIsReplacedAndShownWhenTheViewIsShown) {
  const std::int32_t first = NewRecord(2, "First");
  const std::int32_t second = NewRecord(2, "Second");
  controller.LoadRecord(nullptr, false);
  EXPECT_TRUE(control.navigated.empty()) << "no record before, none now: the page stays";
  controller.LoadRecord(Record(first), true);
  controller.LoadRecord(Record(second), true);
  EXPECT_EQ(controller.GetShownRecordId(), second);
  EXPECT_EQ(controller.GetCurrentRecord(), nullptr);
  EXPECT_TRUE(control.navigated.empty());
  controller.OnShown();
  EXPECT_EQ(controller.GetCurrentRecordId(), second);
  EXPECT_EQ(control.navigated.size(), 1u);
  controller.OnShown();
  EXPECT_EQ(control.navigated.size(), 1u);
  // The database closing takes the record away.
  controller.OnDatabaseClosing();
  EXPECT_EQ(controller.GetCurrentRecord(), nullptr);
  EXPECT_NE(control.navigated.back().find("blank.htm"), std::string::npos);
}

TEST_F(EditorTest, LeavingAChangedRecord) {
  const struct {
    int answer;
    int result;
    bool stored;
    bool modifiedAfter;
  } cases[] = {{6, 1, true, false}, {7, 1, false, false}, {2, 0, false, true}};
  for (const auto& c : cases) {
    const std::int32_t liid = NewRecord(2, "Old");
    controller.LoadRecord(Record(liid), false);
    control.pageValues.clear();
    control.Type("Title", "Changed");
    host.answer = c.answer;
    EXPECT_EQ(controller.CanLeaveRecord(), c.result) << c.answer;
    EXPECT_EQ(Title(liid), c.stored ? "Changed" : "Old") << c.answer;
    EXPECT_EQ(control.modified, c.modifiedAfter) << c.answer;
  }
  control.modified = false;
  host.asked = 0;
  EXPECT_EQ(controller.CanLeaveRecord(), 1);
  EXPECT_EQ(host.asked, 0) << "nothing changed, nothing asked";
}

TEST_F(EditorTest, DisplayFieldMenuAndBookmarks) {
  const struct {
    const char* guid;
    bool factor;
  } cases[] = {{"{041D4F77-279E-4405-0002-4388361B9CFF}", true},
               {"{041d4f77-279e-4405-0002-4388361b9cff}", true},
               {"{041D4F77-279E-4405-0001-4388361B9CFF}", false}};
  for (const auto& c : cases) {
    host.menu = {};
    controller.InitTemplate(c.guid);
    EXPECT_EQ(host.menu.factor, c.factor) << c.guid;
    EXPECT_EQ(controller.GetTypeGuid(), c.guid);
  }
  // Main fields first; the others under "更多..." without the files and the note.
  EXPECT_FALSE(host.menu.main.empty());
  for (const auto& entry : host.menu.more) EXPECT_NE(entry.caption, "笔记");
  EXPECT_EQ(host.menu.main.front(),
            (EditorCommandRules::DisplayFieldMenu::Entry{EditorCommandRules::kDisplayFieldFirst, "文献类型"}));
  // Fields without a caption are left out.
  CComPtr<ITemplate> own;
  ASSERT_EQ(templates->Add("自定义", &own), S_OK);
  CComPtr<ITemplateField> field;
  ASSERT_EQ(own->AddField("Title", "标题", &field), S_OK);
  ASSERT_EQ(own->AddField("Author", "", &field), S_OK);
  const auto menu = BuildDisplayFieldMenu(own, "", [](std::string_view) { return false; });
  EXPECT_EQ(menu.more, (std::vector<EditorCommandRules::DisplayFieldMenu::Entry>{
                           {EditorCommandRules::kDisplayFieldFirst, "标题"}}));
  // An unknown type changes neither menu nor type.
  controller.InitTemplate("{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(controller.GetTypeGuid(), cases[2].guid);

  // Bookmarks: items with an id and a name, others skipped.
  const std::int32_t liid = NewRecord(2, "Marks");
  controller.LoadRecord(Record(liid), false);
  controller.SetBookmark("[\"" + Item("Title")->Id() + "\", \"i0\", 7, \"" + Item("Author")->Id() + "\"]");
  EXPECT_EQ(host.bookmarks, (std::vector<EditorBookmark>{{"标题", "Title"}, {"作者", "Author"}}));
  controller.GotoBookmark(1);
  EXPECT_EQ(control.calls.back(), "GotoField[\"Author\"]");
  controller.SetBookmark("not json");
  EXPECT_EQ(host.bookmarks.size(), 2u) << "a malformed list changes nothing";
}

}  // namespace
