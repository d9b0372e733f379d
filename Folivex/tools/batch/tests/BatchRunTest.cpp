// Batch runs on a real database: the four scopes, the note, the formatted
// companions, number fields, the record open in the editor, the end
// messages, and a failure planted at one record rolling back the whole run.

#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/core/IRecordEditorState.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/tools/batch/BatchEditRules.h"
#include "Folivex/tools/batch/BatchReplaceRules.h"
#include "Folivex/tools/batch/BatchRun.h"

#include <wx/init.h>

#include <functional>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <thread>

using namespace ToolsTest;

namespace {

// The fields that captions are looked up in: a content with [标题] is read from Title. NOID stands
// for the note, which the tests find in the Note table and not in Literature.
const std::vector<BatchField> kFields = {{"Title", "标题"}, {"Author", "作者"}, {"PubYear", "年份"},
                                         {"Keyword", "关键词"}, {"NOID", "笔记"}};

// Answers what the test sets; keeps what it got.
class FakeWindow : public Platform::MessageTarget {
 public:
  // Registering under the number of a real window lets the run find this one in its place.
  explicit FakeWindow(int number) { RegisterWindow(number, GetSafeHwnd()); }
  std::vector<UINT> received;
  LRESULT answer = 0;
  std::function<void()> onMessage;

 protected:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    received.push_back(message);
    // The callback runs while the sender still waits, and the answer is read after it. A test can
    // so change the database at the very moment the run asks.
    if (onMessage) onMessage();
    return answer;
  }
};

// Stands in for the literature list: `rows` holds record ids, while `selected` holds positions in
// `rows`. With rows {c, a, b} and selected {2, 0} the records are b and c.
class FakeList : public IBatchRecordList {
 public:
  Ids rows;
  std::vector<int> selected;
  std::int32_t source = 0;
  int GetRowCount() const override { return static_cast<int>(rows.size()); }
  std::vector<int> GetSelectedRows() const override { return selected; }
  std::int32_t GetRecordId(int row) const override {
    // A row outside the list gives 0 instead of reading past the end.
    return row >= 0 && row < GetRowCount() ? rows[static_cast<std::size_t>(row)] : 0;
  }
  std::int32_t GetSourceNodeCode() const override { return source; }
};

class FakeEditor : public IRecordEditorState {
 public:
  bool modified = false;
  std::int32_t record = 0;
  bool IsModified() const override { return modified; }
  std::int32_t GetCurrentRecordId() const override { return record; }
  void SetWordNotifyFlag(int) override {}
};

class Progress : public IBatchProgress {
 public:
  std::vector<std::string> texts;
  int last = -1;
  void SetProgressText(const std::string& text) override {
    texts.push_back(text);
    // A new text starts a new phase, which may begin at 0 again; -1 lets any first value from 0
    // pass.
    last = -1;
  }
  void SetProgress(int percent) override {
    // An equal value is allowed, since several records can fall on the same percent.
    EXPECT_GE(percent, last) << "each phase moves forward";
    EXPECT_LE(percent, 100);
    last = percent;
  }
};

// Each test sets up records, the list and the editor, starts a run through Edit or Replace, and
// then compares the database and the messages the fake windows received. The fakes live as long as
// the test, so what they received adds up until a test clears it.
class BatchRunTest : public ::testing::Test {
 protected:
  // The column is pasted into the statement, so an expression such as typeof(PubYear) || PubYear
  // can be read as well.
  std::string Text(const std::string& column, std::int32_t liid) const {
    return db.Scalar("SELECT " + column + " FROM Literature WHERE LIID=?", {Variant(liid)});
  }
  // A record without a note and one with an empty note both read as "" here; tests that need the
  // difference count the rows.
  std::string Note(std::int32_t liid) const {
    return db.Scalar("SELECT Content FROM Note WHERE LIID=?", {Variant(liid)});
  }
  // Checks the request first, as the run expects a checked one. It is taken by value, so the check
  // works on a copy and the case tables stay as they are. Returned is the number of records
  // gathered; `written` is the number changed, which can be smaller.
  int Edit(BatchScope scope, BatchEditRequest request, const IBatchRecordList* from = nullptr) {
    EXPECT_FALSE(CheckBatchEditInput(request, kFields));
    CBatchRun run(db.DbPtr(), from ? from : &list, &progress, &editor);
    const int gathered =
        run.Run(scope, request.field, "批量编辑：", [&](ILIRecord& r) { return ComputeBatchEdit(request, r); });
    written = run.Written();
    return gathered;
  }
  int Replace(BatchScope scope, const BatchReplaceRequest& request) {
    EXPECT_FALSE(CheckBatchReplaceInput(request));
    CBatchRun run(db.DbPtr(), &list, &progress, &editor);
    const int gathered =
        run.Run(scope, request.field, "批量替换：", [&](ILIRecord& r) { return ComputeBatchReplace(request, r); });
    written = run.Written();
    return gathered;
  }
  static BatchEditRequest Request(std::string field, int mode, std::string content, CaseRule rule = kCaseWords) {
    BatchEditRequest request;
    request.field = std::move(field);
    request.mode = mode;
    request.content = std::move(content);
    request.caseRule = rule;
    return request;
  }

  // Declared first and so destroyed last, after the windows and the database below it.
  wxInitializer messages;
  ToolsDatabase db;
  FakeList list;
  FakeEditor editor;
  Progress progress;
  FakeWindow listWindow{WindowNumbers::LIReportWnd};
  FakeWindow pageFrame{WindowNumbers::LIFrameWnd};
  FakeWindow tree{WindowNumbers::LIFolderView};
  int written = 0;
};

// Runs the same edit over each scope and checks which records got this round's text. Record a lies
// in the folder, b in the folder below it, c in another one, and the last in 99, the recycle bin,
// which no scope here may reach.
TEST_F(BatchRunTest, EachScopeGathersItsRecords) {
  const std::int32_t folder = db.AddFolder(1, "心血管");
  const std::int32_t below = db.AddFolder(folder, "高血压");
  const std::int32_t other = db.AddFolder(1, "肿瘤");
  const std::int32_t a = db.AddRecord({{"Title", Variant("甲")}}, {folder});
  const std::int32_t b = db.AddRecord({{"Title", Variant("乙")}}, {below});
  const std::int32_t c = db.AddRecord({{"Title", Variant("丙")}}, {other});
  const std::int32_t binned = db.AddRecord({{"Title", Variant("丁")}}, {99});
  list.rows = {c, a, b};
  list.selected = {2, 0};
  list.source = other;

  CComPtr<ILIFolder> folderObject;
  ASSERT_EQ(db.Db()->GetFolder(folder, &folderObject), S_OK);
  FolderNodeData folderNode;
  // The node refers to the folder object, so both must outlive the runs that get the node's
  // address.
  folderNode.folder = folderObject;
  FolderNodeData virtualNode;
  virtualNode.kind = kSpecialNode;
  virtualNode.id = kModifiedNode;
  FolderNodeData strategyNode;
  strategyNode.kind = kStrategyNode;

  struct Case {
    const char* label;
    BatchScope scope;
    const FolderNodeData* node;
    Ids changed;
  };
  const std::vector<Case> cases = {
      {"FolderWithTheFoldersBelow", kScopeSelectedFolder, &folderNode, {a, b}},
      {"VirtualNodeTakesTheListRows", kScopeSelectedFolder, &virtualNode, {c, a, b}},
      {"StrategyNodeNothing", kScopeSelectedFolder, &strategyNode, {}},
      {"NoNodeNothing", kScopeSelectedFolder, nullptr, {}},
      {"ListRows", kScopeListAll, nullptr, {c, a, b}},
      {"SelectedRows", kScopeListSelected, nullptr, {b, c}},
      {"WholeDatabaseButTheRecycleBin", kScopeDatabase, nullptr, {a, b, c}},
  };
  int round = 0;
  for (const Case& c : cases) {
    ++round;
    // The run asks the tree for its selected node and gets the address back as the message result;
    // null means no node is selected.
    tree.answer = reinterpret_cast<LRESULT>(c.node);
    listWindow.received.clear();
    // A new mark for each round, so a text left by an earlier round cannot pass for this one. In
    // round 1 record a gets "第1轮甲".
    const std::string mark = "第" + std::to_string(round) + "轮";
    const int gathered = Edit(c.scope, Request("Keyword", kEditReplaceWhole, mark + "[标题]"));
    EXPECT_EQ(gathered, static_cast<int>(c.changed.size())) << c.label;
    EXPECT_EQ(written, gathered) << c.label;
    // The first row is record c, whose name the loop variable hides here. The binned record is
    // checked too and must never change.
    for (const std::int32_t liid : {a, b, binned, list.rows[0]}) {
      const bool expected = std::find(c.changed.begin(), c.changed.end(), liid) != c.changed.end();
      EXPECT_EQ(Text("Keyword", liid) == mark + Text("Title", liid), expected) << c.label << " " << liid;
    }
    EXPECT_EQ(listWindow.received.size(), c.changed.empty() ? 0u : 1u) << c.label << ": reload only after a gather";
  }
  EXPECT_EQ(progress.texts.back(), "批量编辑：");
}

// The cases form a chain: each starts from the titles the one before left, so their order matters.
// All three records are gathered every time, but only those whose text differs afterwards count as
// written.
TEST_F(BatchRunTest, ModesWriteOnlyWhatChanges) {
  const std::int32_t r1 = db.AddRecord({{"Title", Variant("[综述][综述]lung cancer. risk factors")}}, {1});
  const std::int32_t r2 = db.AddRecord({{"Title", Variant("Plain Title")}}, {1});
  const std::int32_t r3 = db.AddRecord({}, {1});
  list.rows = {r1, r2, r3};
  struct Case {
    const char* label;
    BatchEditRequest request;
    std::vector<std::string> titles;
    int written;
  };
  // The first record's title loses one of its two prefixes, then "factors" but not the blank
  // before it. Upper case changes two titles, and emptying also counts two, since the third record
  // has had no title from the start.
  const std::vector<Case> cases = {
      {"PrefixOnceAndOnlyWhereItStands", Request("Title", kEditRemovePrefix, "[综述]"),
       {"[综述]lung cancer. risk factors", "Plain Title", ""}, 1},
      {"Suffix", Request("Title", kEditRemoveSuffix, "factors"), {"[综述]lung cancer. risk ", "Plain Title", ""}, 1},
      {"Sentences", Request("Title", kEditChangeCase, "", kCaseSentences),
       {"[综述]Lung cancer. Risk ", "Plain Title", ""}, 1},
      {"Words", Request("Title", kEditChangeCase, "", kCaseWords), {"[综述]Lung Cancer. Risk ", "Plain Title", ""}, 1},
      {"Upper", Request("Title", kEditChangeCase, "", kCaseUpper), {"[综述]LUNG CANCER. RISK ", "PLAIN TITLE", ""}, 2},
      {"NoModeWritesNothing", Request("Title", -1, "x"), {"[综述]LUNG CANCER. RISK ", "PLAIN TITLE", ""}, 0},
      {"EmptyContentEmptiesEveryField", Request("Title", kEditReplaceWhole, ""), {"", "", ""}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Edit(kScopeListAll, c.request), 3) << c.label;
    EXPECT_EQ(written, c.written) << c.label;
    EXPECT_EQ((std::vector<std::string>{Text("Title", r1), Text("Title", r2), Text("Title", r3)}), c.titles) << c.label;
  }
}

// Covers the fields that need more than a plain text update: the note in its own table, the
// formatted copy beside a text, and years, which must stay integers.
TEST_F(BatchRunTest, NoteCompanionsAndNumbers) {
  const std::int32_t withNote = db.AddRecord({{"Title", Variant("Lung")}, {"FmtTitle", Variant("<b>Lung</b>")},
                                              {"PubYear", Variant(2019)}}, {1});
  const std::int32_t without = db.AddRecord({{"Title", Variant("Heart")}, {"PubYear", Variant(2020)}}, {1});
  db.SetNote(withNote, "旧笔记");
  // Gives the note a formatted copy that still has the old text, to see what a later edit does
  // with it.
  db.Sql().Execute("UPDATE Note SET FmtContent='{\\rtf1 旧笔记}' WHERE LIID=?", {Variant(withNote)});
  list.rows = {withNote, without};

  // The existing note is emptied but its row stays; the record without a note must not get a row.
  Edit(kScopeListAll, Request("NOID", kEditReplaceWhole, ""));
  EXPECT_EQ(Note(withNote), "");
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Note WHERE LIID=?", {Variant(without)}), "0")
      << "no note is made for an empty text";
  Edit(kScopeListAll, Request("NOID", kEditReplaceWhole, "[标题]的笔记"));
  EXPECT_EQ(Note(withNote), "Lung的笔记");
  EXPECT_EQ(Note(without), "Heart的笔记");
  EXPECT_EQ(db.Scalar("SELECT FmtContent FROM Note WHERE LIID=?", {Variant(withNote)}), "")
      << "the formatted copy does not keep the old note";
  // Replacing with an empty text removes the part found: "Heart的笔记" becomes "Heart".
  Replace(kScopeListAll, {"NOID", "的笔记", "", {}});
  EXPECT_EQ(Note(without), "Heart");

  Edit(kScopeListAll, Request("Title", kEditChangeCase, "", kCaseUpper));
  EXPECT_EQ(Text("Title", withNote), "LUNG");
  EXPECT_EQ(Text("FmtTitle", withNote), "") << "the formatted companion is emptied";

  // For a number the whole value is compared, so 2019 matches and 2020 does not. The blank before
  // 2021 must not turn the stored value into text.
  Replace(kScopeListAll, {"PubYear", "2019", " 2021", {}});
  EXPECT_EQ(written, 1) << "only the equal value";
  // The type is read in front of the value, as "integer2021"; text storage would give "text2021"
  // and not pass.
  EXPECT_EQ(Text("typeof(PubYear) || PubYear", withNote), "integer2021");
  EXPECT_EQ(Text("PubYear", without), "2020");
  Edit(kScopeListAll, Request("PubYear", kEditReplaceWhole, " 2022 "));
  EXPECT_EQ(db.Scalar("SELECT group_concat(typeof(PubYear) || PubYear) FROM Literature WHERE LIID IN (?,?)",
                      {Variant(withNote), Variant(without)}),
            "integer2022,integer2022");
  Edit(kScopeListAll, Request("PubYear", kEditReplaceWhole, "2022"));
  EXPECT_EQ(written, 0) << "equal numbers are not written";
}

// Checks when the run asks an editor with unsaved changes, and that a record saved through that
// question is read only afterwards.
TEST_F(BatchRunTest, TheEditorsRecordIsAskedAboutFirst) {
  const std::int32_t r1 = db.AddRecord({{"Title", Variant("[新]a")}}, {1});
  const std::int32_t open = db.AddRecord({{"Title", Variant("[新]b")}}, {1});
  list.rows = {r1, open};
  FakeWindow editorWindow(WindowNumbers::EditHtmView);
  // The user's Yes stores the editor's text while the run waits.
  editorWindow.onMessage = [&] {
    if (editorWindow.answer != 0)
      db.Sql().Execute("UPDATE Literature SET Title='[新]编辑器保存的' WHERE LIID=?", {Variant(open)});
  };
  struct Case {
    const char* label;
    bool modified;
    LRESULT answer;
    bool asked;
    std::string openTitle;
  };
  // After a refusal the open record keeps "[新]b". After a Yes the stored title is "[新]编辑器保存的", and
  // the run cuts the prefix from it; a record read before the question would end as "b".
  const std::vector<Case> cases = {
      {"CancelLeavesItOut", true, 0, true, "[新]b"},
      {"SavedIsReadAgainBeforeTheChange", true, 1, true, "编辑器保存的"},
      {"UnchangedEditorIsNotAsked", false, 0, false, "b"},
  };
  for (const Case& c : cases) {
    // Resets every title before each case. The first record becomes the prefix and its id, so
    // after the run its title is the bare id.
    db.Sql().Execute("UPDATE Literature SET Title='[新]' || LIID");
    db.Sql().Execute("UPDATE Literature SET Title='[新]b' WHERE LIID=?", {Variant(open)});
    editor.modified = c.modified;
    editor.record = open;
    editorWindow.answer = c.answer;
    editorWindow.received.clear();
    Edit(kScopeListAll, Request("Title", kEditRemovePrefix, "[新]"));
    EXPECT_EQ(editorWindow.received, c.asked ? std::vector<UINT>{WM_CAN_LEAVE_RECORD} : std::vector<UINT>{}) << c.label;
    EXPECT_EQ(Text("Title", r1), std::to_string(r1)) << c.label;
    EXPECT_EQ(Text("Title", open), c.openTitle) << c.label;
  }
  // An editor that shows a record outside the scope is not asked.
  editor.modified = true;
  editorWindow.received.clear();
  // Row 0 is the first record, while the editor still shows the second.
  list.selected = {0};
  Edit(kScopeListSelected, Request("Title", kEditReplaceWhole, "x"));
  EXPECT_TRUE(editorWindow.received.empty());
}

// Plants the failure at the first, fourth and last record, so the rollback is tried with nothing,
// some and nearly all of the run done.
TEST_F(BatchRunTest, AFailureAtTheNthRecordRollsBackTheRun) {
  Ids ids;
  for (int i = 0; i < 5; ++i) ids.push_back(db.AddRecord({{"Title", Variant("标题" + std::to_string(i))}}, {1}));
  db.SetNote(ids[0], "笔记");
  list.rows = ids;
  for (const std::size_t failing : {std::size_t{0}, std::size_t{3}, std::size_t{4}}) {
    db.Sql().Execute("DROP TRIGGER IF EXISTS planted");
    db.Sql().Execute("CREATE TRIGGER planted BEFORE UPDATE ON Literature WHEN NEW.LIID=" +
                     std::to_string(ids[failing]) + " BEGIN SELECT RAISE(ABORT,'planted failure'); END");
    listWindow.received.clear();
    // The note run also meets the trigger, although that watches only Literature: changing a note
    // updates the record's row as well.
    for (const char* field : {"Title", "NOID"}) {
      BatchEditRequest request = Request(field, kEditReplaceWhole, "改");
      ASSERT_FALSE(CheckBatchEditInput(request, kFields));
      // Built here and not through Edit, because the exception has to be caught around Run itself.
      CBatchRun run(db.DbPtr(), &list, &progress, &editor);
      EXPECT_THROW(run.Run(kScopeListAll, field, "批量编辑：", [&](ILIRecord& r) { return ComputeBatchEdit(request, r); }),
                   CComError)
          << field << " " << failing;
      for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(Text("Title", ids[i]), "标题" + std::to_string(i)) << field << " failing at " << failing;
      EXPECT_EQ(Note(ids[0]), "笔记") << field << " failing at " << failing;
      // Still the one note from the setup: notes made for records before the failing one are gone
      // too.
      EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Note"), "1");
    }
    EXPECT_TRUE(listWindow.received.empty()) << "nothing changed, nothing reloaded";
  }
  db.Sql().Execute("DROP TRIGGER planted");
  Edit(kScopeListAll, Request("Title", kEditReplaceWhole, "改"));
  EXPECT_EQ(written, 5) << "the same run goes through without the fault";
  // The messages to this window were not cleared in this test, so a single one also shows that
  // none of the six failed runs sent any.
  EXPECT_EQ(pageFrame.received, std::vector<UINT>{RecordViewMessages::WM_RELOAD_RECORD});
  EXPECT_EQ(listWindow.received, std::vector<UINT>{LibraryMessages::WM_RELOAD_LIST});
}

// The writing half runs on a worker, loads each record when it comes to it
// (one deleted meanwhile is passed over) and stops at a cancel, rolling
// everything back.
TEST_F(BatchRunTest, AWorkerRunCanBeCancelledAndPassesOverDeletedRecords) {
  Ids ids;
  for (int i = 0; i < 5; ++i) ids.push_back(db.AddRecord({{"Title", Variant("标题" + std::to_string(i))}}, {1}));
  list.rows = ids;
  BatchEditRequest request = Request("Title", kEditReplaceWhole, "改");
  ASSERT_FALSE(CheckBatchEditInput(request, kFields));

  CBatchRun cancelled(db.DbPtr(), &list, &progress, &editor);
  // Gathering is done on the test's thread, and only Write goes to the worker.
  ASSERT_EQ(cancelled.Prepare(kScopeListAll), 5);
  std::atomic<bool> cancel{false};
  int seen = 0;
  std::exception_ptr thrown;
  // An exception that leaves a thread's function ends the process, so it is caught inside, carried
  // out by pointer and thrown again after the join.
  std::thread([&] {
    try {
      cancelled.Write("Title", "批量编辑：",
                      [&](ILIRecord& r) {
                        // The cancel is set while the third record is being computed. The run must
                        // notice it before a fourth, and the count is read only after the join.
                        if (++seen == 3) cancel = true;
                        return ComputeBatchEdit(request, r);
                      },
                      &cancel);
    } catch (...) {
      thrown = std::current_exception();
    }
  }).join();
  ASSERT_TRUE(thrown);
  EXPECT_THROW(std::rethrow_exception(thrown), BatchCancelled);
  EXPECT_EQ(seen, 3) << "no record after the cancel";
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(Text("Title", ids[i]), "标题" + std::to_string(i));

  CBatchRun run(db.DbPtr(), &list, &progress, &editor);
  ASSERT_EQ(run.Prepare(kScopeListAll), 5);
  // Deleted between the two halves: five records were gathered, but only four are still there to
  // be written.
  db.Sql().Execute("DELETE FROM Literature WHERE LIID=" + std::to_string(ids[1]));
  std::thread([&] { run.Write("Title", "批量编辑：", [&](ILIRecord& r) { return ComputeBatchEdit(request, r); }); }).join();
  EXPECT_EQ(run.Written(), 4);
  // The deleted record has no row left, which reads as an empty text.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(Text("Title", ids[i]), i == 1 ? "" : "改") << i;
  EXPECT_EQ(BatchDoneText("批量编辑", run.Written()), "批量编辑完成，共更改了4条文献。");
  // Zero has a wording of its own instead of a count.
  EXPECT_EQ(BatchDoneText("批量替换", 0), "批量替换完成，没有文献需要更改。");
}

}  // namespace
