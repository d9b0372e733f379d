// The note pane and the note dialog under a display, over a fixture
// database: a note written, formatted, saved and opened again; the save
// refused for a record never saved; the dialog's caption and close.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/notes/NoteDlg.h"
#include "Folivex/recordview/notes/NoteWnd.h"
#include "Folivex/recordview/notes/RichEditCtrlEx.h"
#include "Folivex/recordview/notes/RichTextNote.h"
#include "Folivex/recordview/notes/RtfReader.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"
#include "tests/support/EventWait.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::DispatchUntil;

// The record editor as the note window sees it: a record of the fixture
// database, whose note is stored the way the editor stores it.
class FixtureEditor : public INoteEditorLink {
 public:
  CComPtr<ILIRecord> record;
  std::int32_t id = 0;
  IUserTable* database = nullptr;

  CComPtr<ILIRecord> GetCurrentRecord() override { return record; }
  std::int32_t GetCurrentRecordId() override { return id; }
  CComPtr<ILIRecord> GetStoredRecord(std::int32_t liid) override {
    CComPtr<ILIRecord> stored;
    if (database) database->GetRecord(liid, nullptr, &stored);
    return stored;
  }
  // The editor showing record `liid`, a new object read from the database
  // as each record change fetches one.
  void Show(IUserTable* from, std::int32_t liid) {
    record = nullptr;
    from->GetRecord(liid, nullptr, &record);
    id = liid;
  }
  std::int32_t SaveNote(ILIRecord* target, const std::string& text, const std::string& fmtText) override {
    VARIANT_BOOL isNew = VARIANT_FALSE;
    if (!target || target->IsNew(&isNew) != S_OK || isNew) return 0;
    CComPtr<ILINote> note;
    if (target->GetRecordNote(&note) != S_OK || note->SetContent(text) != S_OK || note->SetFmtContent(fmtText) != S_OK ||
        target->Save() != S_OK)
      return 0;
    Variant liid;
    target->GetField(Variant(std::int32_t{0}), &liid);
    return liid.ToInt32().value_or(0);
  }
};

// Answers every message box with `answer` and keeps what they said.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int answer) : answer_(answer) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* box = dynamic_cast<CMessageBox*>(window);
        if (!box || !box->IsModal()) continue;
        auto* text = dynamic_cast<wxStaticText*>(box->FindWindow(CMessageBox::kTextId));
        texts.push_back(text ? text->GetLabel().utf8_string() : "");
        cancellable.push_back(box->FindWindow(IDCANCEL) != nullptr);
        box->EndModal(answer_);
      }
    });
    timer_.Start(100);
  }
  ~BoxAnswerer() { timer_.Stop(); }
  std::vector<std::string> texts;
  // Whether each box offered 取消.
  std::vector<bool> cancellable;

 private:
  int answer_;
  wxTimer timer_;
};

std::string StoredFmt(ILIRecord* record) {
  CComPtr<ILINote> note;
  record->GetNote(&note);
  std::string text;
  if (note) note->GetFmtContent(&text);
  return text;
}

std::string StoredPlain(ILIRecord* record) {
  CComPtr<ILINote> note;
  record->GetNote(&note);
  std::string text;
  if (note) note->GetContent(&text);
  return text;
}

class NoteWindow : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("笔记"), wxPoint(0, 0), wxSize(900, 420));
    liid = NewRecord(2, "一篇关于读书笔记的题录：标题超过二十个字的时候");
  }
  void TearDown() override {
    // Gone before the next test's frame, with the pane's registration.
    const wxWeakRef<wxFrame> gone(frame);
    frame->Destroy();
    EXPECT_TRUE(Folivex::Test::WaitFor(
        [&] {
          wxTheApp->ProcessIdle();
          return !gone;
        },
        "the frame's deletion"));
  }

  // A note pane in the frame, its editor holding record `id`.
  CNoteWnd* OpenPane(std::int32_t id) {
    auto link = std::make_unique<FixtureEditor>();
    editor = link.get();
    editor->id = id;
    editor->record = id > 0 ? Record(id) : CComPtr<ILIRecord>();
    editor->database = db;
    auto* pane = new CNoteWnd(frame, wxID_ANY, false, std::move(link));
    frame->Show();
    frame->Layout();
    DispatchUntil([&] { return pane->IsShownOnScreen(); });
    return pane;
  }

  static bool SaveEnabled(CNoteWnd* pane) {
    return pane->GetToolBar()->GetToolEnabled(CNoteWnd::kSave) && pane->GetToolBar()->GetToolEnabled(pane->LastToolId());
  }

  static void Command(CNoteWnd* pane, int id) {
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(pane->GetToolBar());
    pane->GetToolBar()->ProcessWindowEvent(event);
  }

  wxFrame* frame = nullptr;
  FixtureEditor* editor = nullptr;
  std::int32_t liid = 0;
};

TEST_F(NoteWindow, WrittenFormattedSavedAndReopened) {
  CNoteWnd* pane = OpenPane(liid);
  const HWND window = GetRegisteredWindow(WindowNumbers::NoteWnd);
  ASSERT_EQ(SendMessage(window, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(liid)), 1);
  CRichEditCtrlEx* text = pane->GetTextControl();
  EXPECT_EQ(text->SaveText(false), "");
  EXPECT_FALSE(SaveEnabled(pane));

  // Typed by the user.
  text->SetFocus();
  DispatchUntil([&] { return text->HasFocus(); });
  wxUIActionSimulator keys;
  keys.Text("Hello notes");
  ASSERT_TRUE(DispatchUntil([&] { return text->GetValue() == "Hello notes"; })) << text->GetValue();
  EXPECT_TRUE(pane->IsModified());
  EXPECT_TRUE(SaveEnabled(pane));
  text->SetInsertionPointEnd();
  text->WriteText(wxString::FromUTF8(" 中文 α H2O 😀"));

  text->SetSelection(0, 5);
  Command(pane, CNoteWnd::kBold);
  text->SetSelection(6, 11);
  pane->OnColorChosen(0xCC0000);
  Command(pane, CNoteWnd::kItalic);
  const long two = text->GetValue().Find("2");
  text->SetSelection(two, two + 1);
  Command(pane, CNoteWnd::kSubscript);
  text->SetInsertionPointEnd();
  pane->InsertLink("https://example.org/笔记", "链接");
  text->SetSelection(0, 0);

  // Saved with Ctrl+S.
  text->SetFocus();
  keys.Char('S', wxMOD_CONTROL);
  ASSERT_TRUE(DispatchUntil([&] { return !pane->IsModified(); }));
  EXPECT_FALSE(SaveEnabled(pane));
  CComPtr<ILIRecord> stored = Record(liid);
  const std::string rtf = StoredFmt(stored);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg936")) << rtf;
  EXPECT_EQ(StoredPlain(stored), "Hello notes 中文 α H2O 😀链接");
  const RtfDocument saved = ReadRtf(rtf);
  bool bold = false, red = false, sub = false, link = false;
  for (const RtfElement& e : saved.elements) {
    bold |= e.text == "Hello" && e.format.bold;
    red |= e.text == "notes" && e.format.color == 0xCC0000u && e.format.italic;
    sub |= e.text == "2" && e.format.script == RtfScript::kSubscript;
    link |= e.text == "链接" && e.link == "https://example.org/笔记";
  }
  EXPECT_TRUE(bold && red && sub && link) << rtf;
  Folivex::Test::SaveWindowScreenshot(frame, "note_pane.png");

  // Another record, then this one again: the note as it was saved.
  SendMessage(window, LibraryMessages::WM_RECORD_CHANGED, 0);
  EXPECT_EQ(text->SaveText(false), "");
  EXPECT_EQ(pane->GetSizeBox()->GetStringSelection().utf8_string(), "特小");
  EXPECT_FALSE(pane->IsModified());
  SendMessage(window, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(liid));
  EXPECT_EQ(ReadNoteDocument(*text), saved);
  EXPECT_EQ(text->SaveText(true), rtf);
  EXPECT_FALSE(pane->IsModified());
}

// Ctrl+B, Ctrl+I and Ctrl+U format the selection as the toolbar does, and
// count as a change of the note.
TEST_F(NoteWindow, FormatKeysFormatTheSelection) {
  CNoteWnd* pane = OpenPane(liid);
  const HWND window = GetRegisteredWindow(WindowNumbers::NoteWnd);
  ASSERT_EQ(SendMessage(window, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(liid)), 1);
  CRichEditCtrlEx* text = pane->GetTextControl();
  text->SetFocus();
  ASSERT_TRUE(DispatchUntil([&] { return text->HasFocus(); }));
  wxUIActionSimulator keys;
  keys.Text("one two six");
  ASSERT_TRUE(DispatchUntil([&] { return text->GetValue() == "one two six"; })) << text->GetValue();
  const struct {
    long from;
    int key;
    bool (*applied)(const wxTextAttr& style);
  } steps[] = {
      {0, 'B', [](const wxTextAttr& style) { return style.HasFontWeight() && style.GetFontWeight() == wxFONTWEIGHT_BOLD; }},
      {4, 'I', [](const wxTextAttr& style) { return style.HasFontItalic() && style.GetFontStyle() == wxFONTSTYLE_ITALIC; }},
      {8, 'U', [](const wxTextAttr& style) { return style.HasFontUnderlined() && style.GetFontUnderlined(); }},
  };
  for (const auto& step : steps) {
    text->SetSelection(step.from, step.from + 3);
    keys.Char(step.key, wxMOD_CONTROL);
    ASSERT_TRUE(Folivex::Test::WaitFor(
        [&] {
          wxTextAttr style;
          return text->GetStyle(step.from + 1, style) && step.applied(style);
        },
        std::string("the format of Ctrl+") + static_cast<char>(step.key), [&] { return text->SaveText(true); }));
  }
  EXPECT_EQ(text->GetValue(), "one two six") << "the keys typed no letters";
  EXPECT_TRUE(pane->IsModified());
  bool bold = false, italic = false, underline = false, plain = true;
  for (const RtfElement& e : ReadNoteDocument(*text).elements) {
    bold |= e.text == "one" && e.format.bold && !e.format.italic;
    italic |= e.text == "two" && e.format.italic && !e.format.bold;
    underline |= e.text == "six" && e.format.underline && !e.format.bold;
    if (e.text == " ") plain &= !e.format.bold && !e.format.italic && !e.format.underline;
  }
  EXPECT_TRUE(bold && italic && underline && plain) << text->SaveText(true);
}

TEST_F(NoteWindow, ChangesAreOfferedBeforeLeaving) {
  CNoteWnd* pane = OpenPane(liid);
  const HWND window = GetRegisteredWindow(WindowNumbers::NoteWnd);
  SendMessage(window, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(liid));
  pane->GetTextControl()->WriteText("kept");
  pane->SaveNote();
  pane->GetTextControl()->SetInsertionPointEnd();
  pane->GetTextControl()->WriteText(" dropped");
  ASSERT_TRUE(pane->IsModified());
  {
    // Leaving the tab and answering No: the stored note again.
    BoxAnswerer no(IDNO);
    EXPECT_EQ(SendMessage(window, WM_CAN_LEAVE_RECORD), 1);
    EXPECT_EQ(no.texts, std::vector<std::string>{"笔记内容已经改变，是否保存？"});
  }
  EXPECT_EQ(pane->GetTextControl()->SaveText(false), "kept");
  EXPECT_FALSE(pane->IsModified());
  // The question names the note and may be cancelled, leaving the tab or
  // going to another record: the changed note stays, with its record.
  pane->GetTextControl()->WriteText("more ");
  {
    BoxAnswerer cancel(IDCANCEL);
    EXPECT_EQ(SendMessage(window, WM_CAN_LEAVE_RECORD), 0);
    SendMessage(window, LibraryMessages::WM_RECORD_CHANGED, 0);
    EXPECT_EQ(cancel.texts, std::vector<std::string>(2, "笔记内容已经改变，是否保存？"));
    EXPECT_EQ(cancel.cancellable, std::vector<bool>(2, true));
  }
  EXPECT_TRUE(pane->IsModified());
  EXPECT_EQ(pane->GetTextControl()->SaveText(false), "more kept");
  EXPECT_EQ(StoredPlain(Record(liid)), "kept");
  // Another record with a changed note: Yes saves into the record held.
  {
    BoxAnswerer yes(IDYES);
    SendMessage(window, LibraryMessages::WM_RECORD_CHANGED, 0);
    EXPECT_EQ(yes.texts, std::vector<std::string>{"笔记内容已经改变，是否保存？"});
  }
  EXPECT_EQ(StoredPlain(Record(liid)), "more kept");
  EXPECT_EQ(pane->GetTextControl()->SaveText(false), "") << "the other record's note is shown";
}

TEST_F(NoteWindow, SaveIsRefusedWithoutAStoredRecord) {
  CNoteWnd* pane = OpenPane(liid);
  // The editor holds a record that was never saved.
  CComPtr<ILIRecord> fresh;
  ASSERT_EQ(Folder(2)->NewRecord(&fresh), S_OK);
  editor->record = fresh;
  editor->id = 0;
  SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(-1));
  pane->GetTextControl()->WriteText("not yet");
  BoxAnswerer ok(IDOK);
  EXPECT_FALSE(pane->SaveNote());
  EXPECT_EQ(ok.texts, std::vector<std::string>{"请先保存记录的基本信息再保存笔记内容"});
  EXPECT_TRUE(pane->IsModified());
  EXPECT_TRUE(SaveEnabled(pane));
}

TEST_F(NoteWindow, OldHtmlNoteOpensConverted) {
  CComPtr<ILIRecord> record = Record(liid);
  CComPtr<ILINote> note;
  ASSERT_EQ(record->GetRecordNote(&note), S_OK);
  ASSERT_EQ(note->SetContent("旧笔记 bold"), S_OK);
  ASSERT_EQ(note->SetFmtContent("旧笔记 <STRONG>bold</STRONG><P>next"), S_OK);
  CNoteWnd* pane = OpenPane(liid);
  SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(liid));
  const RtfDocument shown = ReadNoteDocument(*pane->GetTextControl());
  EXPECT_EQ(shown.PlainText(), "旧笔记 bold\nnext");
  bool bold = false;
  for (const RtfElement& e : shown.elements) bold |= e.text == "bold" && e.format.bold;
  EXPECT_TRUE(bold);
}

TEST_F(NoteWindow, DialogCaptionSaveAndClose) {
  CNoteWnd* pane = OpenPane(liid);
  // The dialog and the pane both speak to the one record the editor holds.
  auto link = std::make_unique<FixtureEditor>();
  link->record = editor->record;
  link->id = liid;
  auto* dialog = new CNoteDlg(nullptr, std::move(link));
  EXPECT_EQ(GetRegisteredWindow(WindowNumbers::NoteDlg), Platform::MessageWindow::FromWindow(dialog));
  // As the page frame's insert-note command does it.
  dialog->SetRecordId(liid);
  dialog->Show();
  SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), RecordViewMessages::WM_ENABLE_NOTE, 0);
  SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(liid));
  EXPECT_FALSE(pane->GetTextControl()->IsEnabled());
  ASSERT_TRUE(DispatchUntil([&] { return dialog->IsShownOnScreen(); }));
  EXPECT_EQ(dialog->GetTitle().utf8_string(), "笔记  [一篇关于读书笔记的题录：标题超过二十个字...]");
  CNoteWnd* inDialog = dialog->GetNoteWnd();
  inDialog->GetTextControl()->WriteText(wxString::FromUTF8("在对话框里写的笔记"));
  Folivex::Test::SaveWindowScreenshot(dialog, "note_dialog.png");
  // 取消 keeps the dialog with the note as typed, and nothing stored.
  {
    BoxAnswerer cancel(IDCANCEL);
    dialog->Close();
    EXPECT_EQ(cancel.texts, std::vector<std::string>{"笔记内容已经改变，是否保存？"});
    EXPECT_EQ(cancel.cancellable, std::vector<bool>{true});
  }
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_TRUE(inDialog->IsModified());
  EXPECT_EQ(inDialog->GetTextControl()->SaveText(false), "在对话框里写的笔记");
  EXPECT_EQ(StoredPlain(Record(liid)), "");
  {
    BoxAnswerer yes(IDYES);
    dialog->Close();
    EXPECT_EQ(yes.texts, std::vector<std::string>{"笔记内容已经改变，是否保存？"});
  }
  EXPECT_FALSE(dialog->IsShown());
  EXPECT_EQ(StoredPlain(Record(liid)), "在对话框里写的笔记");
  // The pane is enabled again and shows what the dialog saved.
  EXPECT_TRUE(pane->GetTextControl()->IsEnabled());
  EXPECT_EQ(pane->GetTextControl()->SaveText(false), "在对话框里写的笔记");
  dialog->Destroy();
}

// The note dialog follows the list while the notes tab is not shown; the
// pane keeps the record it was given. Closing the dialog loads the pane's
// own record's note again, whatever record the editor holds by then, and a
// save goes to that record, through the editor's own object once the
// editor holds it: the note the editor's object keeps is the one saved.
TEST_F(NoteWindow, ThePaneShowsAndSavesItsOwnRecordsNoteAfterTheDialog) {
  CNoteWnd* pane = OpenPane(0);
  auto link = std::make_unique<FixtureEditor>();
  FixtureEditor* dialogEditor = link.get();
  auto* dialog = new CNoteDlg(nullptr, std::move(link));
  const HWND paneWindow = GetRegisteredWindow(WindowNumbers::NoteWnd);
  const HWND dialogWindow = GetRegisteredWindow(WindowNumbers::NoteDlg);
  // Both note windows speak to the one record editor.
  const auto show = [&](std::int32_t id) {
    editor->Show(db, id);
    dialogEditor->record = editor->record;
    dialogEditor->id = id;
  };
  const struct {
    const char* label;
    const char* secondNote;
  } cases[] = {{"the second record has a note", "NOTE-OF-RECORD-2"}, {"the second record has none", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::int32_t first = NewRecord(2, "first");
    const std::int32_t second = NewRecord(2, "second");
    ASSERT_NE(editor->SaveNote(Record(first), "PANEWRITE S1", ""), 0);
    if (c.secondNote) {
      ASSERT_NE(editor->SaveNote(Record(second), c.secondNote, ""), 0);
    }
    const std::string secondStored = StoredPlain(Record(second));

    // The first row, then 插入笔记 as the page frame does it.
    show(first);
    dialog->SetRecordId(first);
    dialog->Show();
    SendMessage(paneWindow, RecordViewMessages::WM_ENABLE_NOTE, 0);
    SendMessage(paneWindow, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(first));
    EXPECT_EQ(dialog->GetNoteWnd()->GetTextControl()->SaveText(false), "PANEWRITE S1");
    // The second row: the list tells the dialog, not the pane (its tab is
    // not shown).
    show(second);
    SendMessage(dialogWindow, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(second));
    EXPECT_EQ(dialog->GetNoteWnd()->GetTextControl()->SaveText(false), secondStored);
    dialog->Close();
    ASSERT_FALSE(dialog->IsShown());
    EXPECT_EQ(pane->GetTextControl()->SaveText(false), "PANEWRITE S1") << "the pane's record's note again";
    // The first row again, its note read into the editor's new object, then
    // the notes tab.
    show(first);
    SendMessage(dialogWindow, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(first));
    EXPECT_EQ(StoredPlain(editor->record), "PANEWRITE S1");
    SendMessage(paneWindow, RecordViewMessages::WM_TAB_ACTIVATED, 2);
    ASSERT_EQ(pane->GetCurrentRecordId(), first);
    EXPECT_EQ(pane->GetTextControl()->SaveText(false), "PANEWRITE S1");

    pane->GetTextControl()->SetInsertionPointEnd();
    pane->GetTextControl()->WriteText(" typed");
    ASSERT_TRUE(pane->SaveNote());
    EXPECT_EQ(StoredPlain(Record(first)), "PANEWRITE S1 typed");
    EXPECT_EQ(StoredPlain(editor->record), "PANEWRITE S1 typed") << "the editor's object keeps another note";
    EXPECT_EQ(StoredPlain(Record(second)), secondStored);
    dialog->Show();
    EXPECT_EQ(dialog->GetNoteWnd()->GetTextControl()->SaveText(false), "PANEWRITE S1 typed");
    dialog->Close();
  }
  dialog->Destroy();
}

}  // namespace

namespace {

std::vector<std::string>& ReportedFailures() {
  static std::vector<std::string> texts;
  return texts;
}
void RecordFailure(const std::string& text, wxWindow*) { ReportedFailures().push_back(text); }

// An engine failure while the pane loads a note (here its table is gone
// from under the engine; a database another program keeps locked fails the
// same way) is reported and the pane goes on working once the cause is
// gone; it never ends the program.
TEST_F(NoteWindow, AnEngineFailureIsReportedAndThePaneGoesOn) {
  CNoteWnd* pane = OpenPane(liid);
  const HWND window = GetRegisteredWindow(WindowNumbers::NoteWnd);
  ASSERT_NE(editor->SaveNote(Record(liid), "已存的笔记", ""), 0);
  CComPtr<IUnknown> connection;
  ASSERT_EQ(db->GetConnection(&connection), S_OK);
  const SqlConnection sql(connection.Get());
  ReportedFailures().clear();
  ASSERT_TRUE(SetTraceExceptionHandler(&RecordFailure));

  sql.Execute("ALTER TABLE Note RENAME TO NoteAway");
  for (const UINT message : {UINT(LibraryMessages::WM_RECORD_CHANGED), UINT(RecordViewMessages::WM_TAB_ACTIVATED)}) {
    editor->record = Record(liid);
    EXPECT_EQ(SendMessage(window, message, static_cast<WPARAM>(liid)), 0) << message;
  }
  EXPECT_EQ(ReportedFailures().size(), 2u);
  EXPECT_EQ(pane->GetTextControl()->SaveText(false), "") << "a failed load changes nothing";
  EXPECT_FALSE(SaveEnabled(pane));

  sql.Execute("ALTER TABLE NoteAway RENAME TO Note");
  SetTraceExceptionHandler(nullptr);
  EXPECT_EQ(SendMessage(window, LibraryMessages::WM_RECORD_CHANGED, static_cast<WPARAM>(liid)), 1);
  EXPECT_EQ(pane->GetTextControl()->SaveText(false), "已存的笔记");
}

}  // namespace
