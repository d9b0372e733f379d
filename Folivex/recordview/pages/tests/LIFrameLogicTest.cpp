// The literature page frame's decisions without its windows: the output
// format list and the record-change steps, over a real database and the
// citation formats of the source tree.
#include <gtest/gtest.h>

#include <regex>

#include "FolIO/IClassLabel.h"
#include "FolIO/ISharedSettings.h"
#include "FolIO/Templates.h"
#include "FolIO/citation/CitManager.h"
#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/recordview/pages/LIFrameRecordChange.h"
#include "Folivex/recordview/pages/OutputFormatChoice.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "SRC/VariantToString.h"

namespace {

using Folivex::Test::ScopedEnv;
using Folivex::Test::SourceFolder;
using Folivex::Test::TempProgramFolder;

// Must equal the ID inside the Vancouver.xml of the source tree, which the tests load unchanged.
// The other two IDs are written into copies by AddFormat.
constexpr GUID kVancouver = GuidLiteral("{42A77700-8C0D-4793-BBA5-94AF3E92A003}");
constexpr GUID kHarvard = GuidLiteral("{0F0E0D0C-0B0A-4908-8706-050403020100}");
constexpr GUID kOwnRis = GuidLiteral("{11111111-2222-4333-8444-555555555555}");

// Gives each test a temporary program folder with the source tree's citation formats, two more
// made from Vancouver.xml, and a manager that has loaded them all.
class FormatList : public ::testing::Test {
 protected:
  // The added files must be written before LoadFormats reads the folder at the end.
  void SetUp() override {
    std::filesystem::copy(SourceFolder() / "data/program/CitFormats", home.Path() / "CitFormats");
    const std::string vancouver = home.ReadFile("CitFormats/Vancouver.xml");
    // An unlisted format and one that takes a built-in format's name.
    AddFormat(vancouver, "Harvard.xml", kHarvard, "Harvard", "false");
    AddFormat(vancouver, "OwnRis.xml", kOwnRis, "RIS格式", "true");
    auto templates = MakeComObject<FolIO::Templates>();
    ASSERT_EQ(templates->Load(Variant((SourceFolder() / "data/program/Template.xml").string())), S_OK);
    ASSERT_EQ(manager->LoadFormats(home.Path().string(), templates.Get()), S_OK);
  }
  void AddFormat(const std::string& model, const char* file, const GUID& id, const char* name, const char* listed) {
    // Only the first ID in the file is replaced; later ID attributes keep their values. The edits
    // work on text, so a model whose name or LISTED attribute is spelled differently would pass
    // through unchanged.
    std::string text = std::regex_replace(model, std::regex("ID=\"\\{[^}]*\\}\""), "ID=\"" + FormatGuid(id) + "\"", std::regex_constants::format_first_only);
    text = std::regex_replace(text, std::regex("NAME=\"Vancouver\""), std::string("NAME=\"") + name + "\"");
    text = std::regex_replace(text, std::regex("LISTED=\"true\""), std::string("LISTED=\"") + listed + "\"");
    home.WriteFile(std::string("CitFormats/") + file, text);
  }

  // Declared first because the next member builds its path from it while the fixture is
  // constructed.
  TempProgramFolder home;
  // Points the shared settings at a file in the temporary folder, so each test starts without a
  // stored format.
  ScopedEnv settingsFile{"FOLIVEX_SHARED_SETTINGS", (home.Path() / "shared.json").c_str()};
  CComPtr<FolIO::CitManager> manager = MakeComObject<FolIO::CitManager>();
};

TEST_F(FormatList, BoxOrderAndTheFirstStart) {
  COutputFormatChoice formats;
  formats.LoadCurrentFormat();
  // With nothing stored yet the current format is the null GUID, which the box later shows as its
  // first entry.
  EXPECT_EQ(formats.CurrentFormat(), GUID_NULL);
  ASSERT_TRUE(formats.ReloadFormatList(manager));
  const auto entries = formats.BoxEntries();
  // Stops the test here if the list is too short for the fixed indexes read below.
  ASSERT_GE(entries.size(), 5u);
  EXPECT_EQ(entries[0], "简洁输出格式");
  EXPECT_EQ(entries[1], "详细输出格式");
  EXPECT_EQ(entries[2], "RIS格式");
  EXPECT_EQ(entries.back(), "选择其他著录格式");
  // The built-in entry and OwnRis.xml share this name, and the box must show it once.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "RIS格式"), 1);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Harvard"), 0) << "not listed";
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Vancouver"), 1);
  EXPECT_EQ(formats.ShowCurrentFormat(entries), 0);
  EXPECT_EQ(formats.ListedFormats().at("RIS格式"), kOwnRis) << "a format of a built-in name replaces its GUID";
  // "GB/T" sorts before "Vancouver" as UTF-16 units as well as bytes.
  EXPECT_LT(std::find(entries.begin(), entries.end(), "GB/T 7714-2015（顺序编码制）"),
            std::find(entries.begin(), entries.end(), "Vancouver"));
}

TEST_F(FormatList, StoredFormatsAcrossRuns) {
  const struct {
    const char* label;
    Variant stored;
    GUID expected;
  } cases[] = {
      {"an unlisted format stored", Variant(FormatGuid(kHarvard)), kHarvard},
      {"lower case", Variant("{42a77700-8c0d-4793-bba5-94af3e92a003}"), kVancouver},
      {"junk", Variant("not a guid"), GUID_NULL},
      {"a number", Variant(std::int32_t{5}), GUID_NULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    {
      // Writes the stored value through the settings object itself, in a block of its own, so the
      // object is released before the choice reads the value back.
      CComPtr<ISharedSettings> settings;
      ASSERT_EQ(CreateInstance(CLSID_SharedSettings, &settings), S_OK);
      ASSERT_EQ(settings->SetValue("_CurCitFormat_", c.stored), S_OK);
    }
    COutputFormatChoice formats;
    formats.LoadCurrentFormat();
    EXPECT_EQ(formats.CurrentFormat(), c.expected);
    ASSERT_TRUE(formats.ReloadFormatList(manager));
    const auto entries = formats.BoxEntries();
    // ShowCurrentFormat returns an index into the entries it was given, so the name is read from
    // that same list.
    const std::string shown = entries[static_cast<size_t>(formats.ShowCurrentFormat(entries))];
    // Harvard is not listed, yet a stored choice of it must still appear in the box. An unusable
    // stored value falls back to the first entry. The Vancouver row checks only the GUID.
    if (c.expected == kHarvard) {
      EXPECT_EQ(shown, "Harvard");
    } else if (c.expected == GUID_NULL) {
      EXPECT_EQ(shown, "简洁输出格式");
    }
  }
  COutputFormatChoice formats;
  formats.SetCurrentFormat(kVancouver);
  formats.SaveCurrentFormat();
  // A second object stands in for the next start of the program: only the saved setting connects
  // it with the first.
  COutputFormatChoice nextRun;
  nextRun.LoadCurrentFormat();
  EXPECT_EQ(nextRun.CurrentFormat(), kVancouver);
}

TEST_F(FormatList, PickedFormats) {
  COutputFormatChoice formats;
  ASSERT_TRUE(formats.ReloadFormatList(manager));
  // Not const, because this test later inserts an entry as the box's owner would.
  auto entries = formats.BoxEntries();
  // Not in the box: inserted by the caller, listed and picked.
  EXPECT_EQ(formats.SelectOutputFormat(entries, "Harvard", kHarvard), -1);
  EXPECT_EQ(formats.CurrentFormat(), kHarvard);
  // Clears the current format before the reload, so Harvard can stay in the list only because it
  // was picked, not because it is current.
  formats.SetCurrentFormat(GUID_NULL);
  ASSERT_TRUE(formats.ReloadFormatList(manager));
  entries = formats.BoxEntries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Harvard"), 1) << "kept after a reload";
  // Only the entry of that very name (in any case) is selected; the picked
  // GUID is current all the same.
  const auto vancouver = std::find(entries.begin(), entries.end(), "Vancouver") - entries.begin();
  // The name and the GUID are handled apart: the index returned is that of the entry with this
  // name, while the GUID passed in becomes current even though the entry stands for another
  // format.
  EXPECT_EQ(formats.SelectOutputFormat(entries, "vANCOUVER", kHarvard), vancouver);
  EXPECT_EQ(formats.CurrentFormat(), kHarvard);
  EXPECT_EQ(formats.SelectOutputFormat(entries, "Vanc", kHarvard), -1) << "a prefix is another format";
  // A picked name that begins another's is inserted and shown, not the other.
  constexpr GUID kShortGbt = GuidLiteral("{5D1C0E2A-7F44-4B7B-9E51-3A0C2D7714AA}");
  ASSERT_NE(std::find(entries.begin(), entries.end(), "GB/T 7714-2015（顺序编码制）"), entries.end());
  ASSERT_EQ(formats.SelectOutputFormat(entries, "GB/T 7714", kShortGbt), -1);
  // Inserted before the last entry, which is the one that offers other formats and must stay at
  // the end.
  entries.insert(entries.end() - 1, "GB/T 7714");
  EXPECT_EQ(entries[static_cast<size_t>(formats.ShowCurrentFormat(entries))], "GB/T 7714");
  EXPECT_EQ(formats.CurrentFormat(), kShortGbt);
  // A picked format that a listed one carries is not listed twice.
  COutputFormatChoice again;
  ASSERT_TRUE(again.ReloadFormatList(manager));
  // The box passed in has only two entries, so the name is not found and -1 comes back. The GUID
  // is already listed as Vancouver, and the reload therefore drops the second name.
  EXPECT_EQ(again.SelectOutputFormat({"简洁输出格式", "选择其他著录格式"}, "Vancouver copy", kVancouver), -1);
  ASSERT_TRUE(again.ReloadFormatList(manager));
  EXPECT_EQ(again.ListedFormats().count("Vancouver copy"), 0u);
}

TEST_F(FormatList, NamesAndAFailingManager) {
  COutputFormatChoice formats;
  ASSERT_TRUE(formats.ReloadFormatList(manager));
  formats.SetCurrentFormatByName("Vancouver");
  EXPECT_EQ(formats.CurrentFormat(), kVancouver);
  // An unknown name is not refused: it is added to the list with the null GUID, which then becomes
  // current.
  formats.SetCurrentFormatByName("无此格式");
  EXPECT_EQ(formats.CurrentFormat(), GUID_NULL);
  EXPECT_EQ(formats.ListedFormats().at("无此格式"), GUID_NULL);
  const auto before = formats.BoxEntries();
  // A reload without a manager must fail without emptying or changing the list already there.
  EXPECT_FALSE(formats.ReloadFormatList(nullptr));
  EXPECT_EQ(formats.BoxEntries(), before);
}

// --- record changes ---------------------------------------------------------

class RecordingPanes : public ILIFramePanes {
 public:
  void ShowCurrentPane() override {}
  // Each call that matters adds a word to `steps`, so one string comparison checks which calls
  // were made and in what order.
  void RestoreTabs() override { steps += "tabs;"; }
  // The editor's question as it answers: 是 saves (and `stores` says whether
  // that stored), 否 drops the change.
  bool CanLeaveEditorRecord() override {
    // An unchanged record may be left without a question, so "ask;" in the steps also proves that
    // the editor held a change.
    if (!modified) return true;
    steps += "ask;";
    // MayLeaveChanged turns the answer into calls: IDYES runs the first callback and passes on
    // whether it stored, IDNO runs the second and allows leaving, and IDCANCEL runs neither and
    // refuses.
    return MayLeaveChanged(
        answer,
        [&] {
          steps += "save;";
          return stores;
        },
        [&] { steps += "clear;"; });
  }
  // The note dialog's question the same way, when its note is changed.
  bool CanLeaveNoteDialog() override {
    if (!noteModified) return true;
    steps += "note?;";
    return MayLeaveChanged(
        noteAnswer,
        [&] {
          steps += "note saved;";
          return true;
        },
        [&] { steps += "note dropped;"; });
  }
  void ShowPane(int index) override {
    steps += "pane" + std::to_string(index) + ";";
    // Remembers the pane so that IsFormatPaneShown answers as a real frame would after the switch.
    formatShown = index == 1;
  }
  bool IsFormatPaneShown() const override { return formatShown; }
  void ShowWebPageControls(bool webPage) override { steps += webPage ? "web;" : "format;"; }
  void TurnEmptyFieldsOn() override { steps += "empty;"; }
  void EnableRecordControls() override {}
  void LoadRecord(ILIRecord* record, bool) override {
    // Without a record this writes "load;", for a record without labels "load();", and with labels
    // "load(综述);". The brackets thus tell an empty record from none.
    steps += "load";
    if (record) {
      Variant labels;
      record->GetField(Variant("ClassLabel"), &labels);
      steps += "(" + VariantToString(labels) + ")";
    }
    steps += ";";
  }
  void SelectFirstDetailTab() override { steps += "tab0;"; }
  void RecordTabUse(int tab) override { steps += "use" + std::to_string(tab) + ";"; }

  std::string steps;
  bool modified = false;
  int answer = IDNO;
  bool stores = true;
  bool noteModified = false;
  int noteAnswer = IDNO;
  bool formatShown = false;
};

class RecordChange : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    // The code under test finds its database through the system manager, so the fixture's one is
    // installed there.
    GetSysManager()->ReplaceDatabase(db);
    // The check is made once per process, so an earlier test would otherwise have used it up.
    CLIFrameRecordChange::ResetLiteratureShowCheck();
    std::filesystem::copy_file(SourceFolder() / "data/program/Config.xml", home.Path() / "Config.xml");
    ASSERT_TRUE(GetOperateConfig().Load(home.Path() / "Config.xml"));
    // Starts with the display of empty fields off, whatever the copied Config.xml says.
    GetOperateConfig().SetDisplayEmptyField(false);
  }
  // Takes the fixture's database out again, so that no later test reaches it through the system
  // manager.
  void TearDown() override { GetSysManager()->ReplaceDatabase(nullptr); }

  // Builds the usual request: show the record with this ID, ask about unsaved changes, and do
  // nothing if it is already shown unless `force` is set.
  static RecordChangeRequest ById(std::int32_t id, std::int32_t force = 0, std::int32_t show = 1) {
    RecordChangeRequest request;
    request.kind = RecordChangeRequest::kRecordId;
    request.recordId = id;
    request.force = force;
    request.show = show;
    request.askSave = 1;
    return request;
  }

  // Declared before `change`, which keeps a reference to it and must be built after it and
  // destroyed before it.
  RecordingPanes panes;
  CLIFrameRecordChange change{panes};
};

TEST_F(RecordChange, TheSameRecordAndTheSavePrompt) {
  const std::int32_t a = NewRecord(1, "a");
  const std::int32_t b = NewRecord(1, "b");
  EXPECT_EQ(change.OnRecordChanged(ById(a)), 1);
  EXPECT_EQ(change.CurrentRecordId(), a);
  panes.steps.clear();
  EXPECT_EQ(change.OnRecordChanged(ById(a)), 1);
  EXPECT_EQ(panes.steps, "tabs;") << "the record already shown changes nothing";
  EXPECT_EQ(change.OnRecordChanged(ById(a, 1)), 1);
  // The steps were not cleared in between, so the first "tabs;" comes from the call before.
  EXPECT_EQ(panes.steps, "tabs;tabs;format;load();") << "unless forced";

  panes.modified = true;
  // The rows depend on each other. With `a` shown, the first two are refused on the way to `b`,
  // the third moves to `b`, and the fourth moves back to `a`.
  const struct {
    int answer;
    bool stores;
    LRESULT result;
    std::int32_t current;
    const char* steps;
  } cases[] = {
      {IDCANCEL, true, 0, a, "tabs;ask;"},
      // A save that did not store keeps the record, as 取消 does.
      {IDYES, false, 0, a, "tabs;ask;save;"},
      {IDYES, true, 1, b, "tabs;ask;save;format;load();"},
      {IDNO, true, 1, a, "tabs;ask;clear;format;load();"},
  };
  std::int32_t next = b;
  for (const auto& c : cases) {
    panes.steps.clear();
    panes.answer = c.answer;
    panes.stores = c.stores;
    EXPECT_EQ(change.OnRecordChanged(ById(next)), c.result);
    EXPECT_EQ(change.CurrentRecordId(), c.current);
    EXPECT_EQ(panes.steps, c.steps);
    // The target changes only after a move that succeeded; a refused one is tried again by the
    // next row.
    if (c.result) next = next == a ? b : a;
  }
  panes.steps.clear();
  // With `show` clear the call still succeeds after the prompt, but the current record stays where
  // it was.
  EXPECT_EQ(change.OnRecordChanged(ById(b, 0, 0)), 1);
  EXPECT_EQ(panes.steps, "tabs;ask;clear;") << "show clear: only the prompt";
  EXPECT_EQ(change.CurrentRecordId(), a);
}

// The list moves the note dialog to the record it shows: a changed note
// there is offered, after the editor's record, before anything moves; 取消
// in either keeps every window on the record it shows.
TEST_F(RecordChange, TheNoteDialogIsAskedBeforeAnythingMoves) {
  const std::int32_t a = NewRecord(1, "a");
  const std::int32_t b = NewRecord(1, "b");
  // Each row sets both answers, but a question is asked only when its window holds a change. The
  // second row gives the dialog IDYES and expects no "note?;", which proves that the editor's
  // refusal ends the matter.
  const struct {
    const char* label;
    bool editorChanged;
    int editorAnswer;
    int noteAnswer;
    std::int32_t askSave;
    LRESULT result;
    const char* steps;
  } cases[] = {
      {"the dialog's 取消 keeps the record", false, IDNO, IDCANCEL, 1, 0, "tabs;note?;"},
      {"the editor's 取消 ends it before the dialog is asked", true, IDCANCEL, IDYES, 1, 0, "tabs;ask;"},
      {"是 in both stores both, then the record moves", true, IDYES, IDYES, 1, 1,
       "tabs;ask;save;note?;note saved;format;load();"},
      {"the dialog's 否 drops its note and the record moves", false, IDNO, IDNO, 1, 1,
       "tabs;note?;note dropped;format;load();"},
      {"a change that asks nothing", true, IDCANCEL, IDCANCEL, 0, 1, "tabs;format;load();"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Sets the start record directly, without a record change, so no question is asked here and
    // each row starts from `a`.
    change.SetCurrentRecordId(a);
    panes.steps.clear();
    panes.modified = c.editorChanged;
    panes.answer = c.editorAnswer;
    panes.noteModified = true;
    panes.noteAnswer = c.noteAnswer;
    auto request = ById(b);
    // The last row clears this with IDCANCEL set for both windows, so the move succeeds only if
    // neither is asked.
    request.askSave = c.askSave;
    EXPECT_EQ(change.OnRecordChanged(request), c.result);
    EXPECT_EQ(change.CurrentRecordId(), c.result ? b : a);
    EXPECT_EQ(panes.steps, c.steps);
  }
}

TEST_F(RecordChange, NewRecordsWebPagesAndNoRecord) {
  CComPtr<ILIRecord> fresh;
  // The new record is not saved and has no ID yet, which is why the current record is reported as
  // -1 below.
  ASSERT_EQ(Folder(1)->NewRecord(&fresh), S_OK);
  RecordChangeRequest request;
  request.kind = RecordChangeRequest::kRecordObject;
  // The request holds a plain pointer, so `fresh` has to stay alive during the call.
  request.record = fresh.Get();
  request.show = 1;
  EXPECT_EQ(change.OnRecordChanged(request), 1);
  EXPECT_EQ(change.CurrentRecordId(), -1);
  EXPECT_EQ(panes.steps, "tabs;format;pane0;empty;load();");

  // 新建 again over the changed new record: another record like any other,
  // offered for saving first; 取消 keeps the first one.
  panes.modified = true;
  request.askSave = 1;
  const struct {
    int answer;
    LRESULT result;
    const char* steps;
  } again[] = {{IDCANCEL, 0, "tabs;ask;"}, {IDNO, 1, "tabs;ask;clear;format;pane0;empty;load();"}};
  // Both rows expect -1 afterwards, as the old and the new record are both unsaved; only the steps
  // show which one stayed.
  for (const auto& c : again) {
    CComPtr<ILIRecord> another;
    ASSERT_EQ(Folder(1)->NewRecord(&another), S_OK);
    request.record = another.Get();
    panes.steps.clear();
    panes.answer = c.answer;
    EXPECT_EQ(change.OnRecordChanged(request), c.result) << c.answer;
    EXPECT_EQ(panes.steps, c.steps) << c.answer;
    EXPECT_EQ(change.CurrentRecordId(), -1);
  }
  // Ends the prompts, since the changes below are about panes and expect no "ask;".
  panes.modified = false;

  // Typed "网页" with only its address, or a ".kni" that is no full text:
  // no snapshot to show, so its citation in the format the box offers.
  // With the pack: the snapshot, with the web page's tools.
  const struct {
    const char* link;
    std::int32_t kind;
    const char* steps;
    bool web;
  } attachments[] = {
      {"https://example.org/page.html", kAdjunctLink, "tabs;format;load();", false},
      {"/nowhere/a picture.kni", 4, "tabs;format;load();", false},
      {"/nowhere/a saved page.kni", kAdjunctFullText, "tabs;pane1;web;load();", true},
  };
  for (const auto& a : attachments) {
    SCOPED_TRACE(a.link);
    const std::int32_t typed = NewRecord(1, a.link);
    CComPtr<ILIRecord> record = Record(typed);
    ASSERT_EQ(record->PutField(Variant(std::int32_t{6}), Variant(CLIFrameRecordChange::kSavedWebPageType)), S_OK);
    // The record is fetched again by its ID during the change, so its type has to be in the
    // database first.
    ASSERT_EQ(record->Save(), S_OK);
    CComPtr<ILIAdjunct> added;
    ASSERT_EQ(record->AddAdjunct("page", Variant(a.link), "", a.kind, &added), S_OK);
    panes.steps.clear();
    EXPECT_EQ(change.OnRecordChanged(ById(typed)), 1);
    EXPECT_EQ(panes.steps, a.steps);
    EXPECT_EQ(change.IsWebPageShown(), a.web);
    // The helper that finds the snapshot must agree with what the frame shows, for a freshly read
    // record as well.
    EXPECT_EQ(SnapshotPackOf(Record(typed)).has_value(), a.web);
  }

  panes.steps.clear();
  // Names no record at all: the first pane and first detail tab are shown, LoadRecord gets null,
  // and the current ID becomes 0, not the -1 of an unsaved record.
  RecordChangeRequest none;
  none.show = 1;
  EXPECT_EQ(change.OnRecordChanged(none), 1);
  EXPECT_EQ(panes.steps, "tabs;pane0;tab0;load;");
  EXPECT_EQ(change.CurrentRecordId(), 0);

  RecordChangeRequest odd;
  // A kind outside the known ones is refused with 0.
  odd.kind = 3;
  EXPECT_EQ(change.OnRecordChanged(odd), 0);
}

TEST_F(RecordChange, SourceNodesAndClassLabels) {
  const std::int32_t folder = AddFolder(1, "A");
  const std::int32_t liid = NewRecord(folder, "labelled");
  CComPtr<IClassLabel> label;
  ASSERT_EQ(db->AddClassLabel("综述", 0, &label), S_OK);
  std::int32_t clid = 0;
  label->GetID(&clid);
  CComPtr<IUnknown> connection;
  ASSERT_EQ(db->GetConnection(&connection), S_OK);
  // Links the label to the record directly in the table, so the test needs only the reading side
  // of the labels.
  SqlConnection(connection.Get())
      .Execute("INSERT INTO ClassLabelNexus (CLID,LIID) VALUES (?,?)", {Variant(clid), Variant(liid)});
  // The same record is loaded as if chosen from no node, from its folder and from three other node
  // numbers. The labels must arrive in each case, whatever the source.
  for (std::int32_t node : {0, folder, 50, 55, 60}) {
    SCOPED_TRACE(node);
    // Forced, because from the second round on the record is already shown and would otherwise not
    // be loaded again.
    auto request = ById(liid, 1);
    request.sourceNode = node;
    panes.steps.clear();
    EXPECT_EQ(change.OnRecordChanged(request), 1);
    EXPECT_EQ(panes.steps, "tabs;format;load(综述);");
  }
  auto unknown = ById(987654, 1);
  panes.steps.clear();
  EXPECT_EQ(change.OnRecordChanged(unknown), 1);
  // A missing record is treated like no record and still returns 1, so the panes are emptied
  // rather than left on the old one.
  EXPECT_EQ(panes.steps, "tabs;pane0;tab0;load;") << "a record the database does not have";
  // Has to come last, since without a database a record change throws, as the next line expects.
  GetSysManager()->ReplaceDatabase(nullptr);
  EXPECT_THROW(change.OnRecordChanged(ById(liid, 1)), CComError);
}

TEST_F(RecordChange, LiteratureShowOncePerRun) {
  const std::int32_t a = NewRecord(1, "a");
  // Written before the first change, because the setting is looked at only then.
  home.WriteFile("userconfig.xml", "<userconfig><LITERATURESHOW>1</LITERATURESHOW></userconfig>");
  EXPECT_EQ(change.OnRecordChanged(ById(a)), 1);
  // The format pane comes up after the record has loaded, so "pane1;" stands last.
  EXPECT_EQ(panes.steps, "tabs;format;load();pane1;");
  panes.steps.clear();
  EXPECT_EQ(change.OnRecordChanged(ById(NewRecord(1, "b"))), 1);
  EXPECT_EQ(panes.steps, "tabs;format;load();") << "once per run";

  // Makes the next change count as the first of a run, so the new file is read.
  CLIFrameRecordChange::ResetLiteratureShowCheck();
  home.WriteFile("userconfig.xml", "<userconfig><LITERATURESHOW>0</LITERATURESHOW></userconfig>");
  panes.steps.clear();
  EXPECT_EQ(change.OnRecordChanged(ById(a)), 1);
  // With the value 0 no pane is switched; the use of tab 0 is recorded instead.
  EXPECT_EQ(panes.steps, "tabs;format;load();use0;");
}

}  // namespace
