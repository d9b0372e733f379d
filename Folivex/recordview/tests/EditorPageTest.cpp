// The record editor on a literature page over a fixture database, with the
// real page: typing into a field, Ctrl+S in the page, the list's row after
// the save, and leaving a changed record.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/timer.h>

#include "FolIO/ICitManager.h"
#include "FolIO/IExportManage.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/LIReportWnd.h"
#include "Folivex/library/LibraryMessages.h"
#include "Folivex/library/LibraryPage.h"
#include "Folivex/library/tests/LibraryViewsFixture.h"
#include "Folivex/recordview/EditHtmView.h"
#include "Folivex/recordview/HtmlEditorControl.h"
#include "Folivex/recordview/LIFrameWnd.h"
#include "Folivex/recordview/LowRightTabsView.h"
#include "Folivex/recordview/RecordViewUrls.h"
#include "Folivex/recordview/WebProtocolFilter.h"
#include "Folivex/shell/LiteratureDlg.h"
#include "Platform/ClassRegistry.h"
#include "SRC/CatchSite.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using LibraryViewsTest::Ids;

// Failures the editor reports, instead of a box.
std::vector<std::string>& Reported() {
  // The list lives as long as the process, so texts from one test would still be there for the
  // next; SetUp empties it before installing the handler that fills it.
  static std::vector<std::string> texts;
  return texts;
}

CWebProtocolFilter& Filter() {
  static CWebProtocolFilter filter;
  return filter;
}

// Searches depth first: a child is tested, then its whole subtree, before its next sibling. The
// window passed in is not tested itself, subclasses of T match too, and null means nothing was
// found.
template <class T>
T* FindDescendant(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child)) return found;
    if (T* found = FindDescendant<T>(child)) return found;
  }
  return nullptr;
}

class EditorPage : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    pageFrame.reset();
    std::filesystem::copy(Folivex::Test::SourceFolder() / "data/program/CitFormats", home.Path() / "CitFormats");
    home.CopyFromBuild("Xslt");
    SetXsltFolder(home.Path() / "Xslt");
    CSysManager* manager = GetSysManager();
    ASSERT_EQ(CreateInstance(CLSID_CitManager, &manager->m_pCitManager), S_OK);
    // The formats are loaded before the export manager exists, because that manager is then handed
    // both m_pTemplates and the citation manager. The CitFormats folder has to be copied into the
    // home folder before this call.
    ASSERT_EQ(manager->m_pCitManager->LoadFormats(home.Path().string(), manager->m_pTemplates), S_OK);
    ASSERT_EQ(CreateInstance(CLSID_ExportManage, &manager->m_pExportManage), S_OK);
    manager->m_pExportManage->SetTemplates(manager->m_pTemplates);
    manager->m_pExportManage->SetCitManager(manager->m_pCitManager);
    manager->m_pExportManage->SetProgramFolder(home.Path().string());
    ASSERT_EQ(Filter().Register("folivex"), S_OK);
    Reported().clear();
    SetTraceExceptionHandler([](const std::string& text, wxWindow*) { Reported().push_back(text); });
  }
  void TearDown() override {
    // The handler is set for the whole program, so it is taken out here and does not go on
    // collecting texts for tests that follow.
    SetTraceExceptionHandler(nullptr);
    LibraryViewsFixture::TearDown();
  }

  void OpenPage() {
    frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("文献管理"), wxPoint(0, 0), wxSize(1180, 860));
    auto* page = new wxSplitterWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    tree = static_cast<CLIFolderView*>(CreateLiteratureFolderTree(page, 1064, profile));
    panel = new CLiteratureDlg(page, wxID_ANY);
    page->SplitVertically(tree, panel, 230);
    frame->Show();
    panel->SetLayoutType(1);
    list = FindDescendant<CLIReportWnd>(panel);
    auto* tabs = FindDescendant<CLowRightTabsView>(panel);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(tabs, nullptr);
    editor = tabs->GetPageFrame()->GetEditorView();
    // Sizes arrive through the event loop, so the page is activated only once the frame is shown
    // and the list is more than 60 pixels high.
    ASSERT_TRUE(DispatchUntil([&] { return frame->IsShown() && list->GetClientSize().y > 60; }));
    SendMessage(Platform::MessageWindow::FromWindow(tree), WM_ACTIVATE_PAGE, 1);
  }

  void ShowFolder(std::int32_t folder, int count) {
    FolderSelectRequest request;
    request.folderId = folder;
    // The request is a local passed by address, which relies on SendMessage returning only after
    // the handler has finished with it.
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&request));
    ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() == count; }));
    ASSERT_TRUE(WaitForList());
    Drain();
  }

  // The record made current in the list, and its page loaded (the page
  // reports its fields for the field box once its script ran).
  void ShowRecord(std::int32_t liid) {
    SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_SELECT_RECORD,
                static_cast<WPARAM>(liid), 1);
    // The record id alone is not enough: TypeTitle looks for the title row in the loaded page, and
    // the bookmarks show that the page's script has run. Leaving a changed record raises a modal
    // question inside this helper, so the caller must have an answer ready beforehand.
    ASSERT_TRUE(DispatchUntil([&] {
      return editor->GetCurrentRecordId() == liid && !editor->Controller().GetBookmarks().empty();
    }));
    Drain();
  }

  // Types into the title field as a user does: the page's own input event.
  void TypeTitle(const std::string& text) {
    auto* control = static_cast<CHtmlEditorControl*>(editor->GetControl());
    // Selecting everything first makes insertText replace the old title instead of adding to it.
    // The text is pasted as it stands into a single-quoted script string, so it must hold no
    // quotes, backslashes or line breaks.
    control->RunPageScript(
        "(function () { var e = document.querySelector('tr[data-sid=\"Title\"] .fv-edit'); e.focus();"
        " document.execCommand('selectAll'); document.execCommand('insertText', false, '" + text +
        "'); return 'done'; })()");
    ASSERT_TRUE(DispatchUntil([&] { return editor->IsModified(); }));
  }

  // Reads the stored title from the database, not the editor's text, so an unsaved change does not
  // show here.
  std::string Title(std::int32_t liid) const {
    std::string title;
    const_cast<EditorPage*>(this)->ForTitle(liid, title);
    return title;
  }
  void ForTitle(std::int32_t liid, std::string& title) {
    CComPtr<IUnknown> connection;
    db->GetConnection(&connection);
    title = SqlConnection(connection.Get()).Scalar("SELECT Title FROM Literature WHERE LIID=" + std::to_string(liid));
  }

  // Whether some cell of the list shows `text`.
  bool ListShows(const std::string& text) const {
    for (long row = 0; row < list->GetItemCount(); ++row)
      for (int column = 0; column < list->GetColumnCount(); ++column)
        if (list->GetItemText(row, column).utf8_string() == text) return true;
    return false;
  }

  CLiteratureDlg* panel = nullptr;
  CEditHtmView* editor = nullptr;
};

TEST_F(EditorPage, TypeSaveWithCtrlSAndLeave) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 3);
  OpenPage();
  ShowFolder(folder, 3);
  ShowRecord(ids[1]);

  // Ctrl+S pressed in the page saves; the list's row shows the new title.
  TypeTitle("Aspirin and stroke");
  auto* control = static_cast<CHtmlEditorControl*>(editor->GetControl());
  // The key event goes to the element that TypeTitle left focused and bubbles, so a listener
  // further up the document receives it as well.
  control->RunPageScript(
      "(function () { document.activeElement.dispatchEvent(new KeyboardEvent('keydown',"
      " {key: 's', ctrlKey: true, bubbles: true})); return 'sent'; })()");
  // The script returns before the save is known to be done, so the database is polled. If the wait
  // fails, the last text caught by the exception handler is printed as the likely cause.
  ASSERT_TRUE(DispatchUntil([&] { return Title(ids[1]) == "Aspirin and stroke"; })) << (Reported().empty() ? "" : Reported().back());
  EXPECT_TRUE(DispatchUntil([&] { return ListShows("Aspirin and stroke"); }));
  EXPECT_FALSE(editor->IsModified());
  Folivex::Test::SaveWindowScreenshot(frame, "record_editor.png");

  // Leaving a changed record asks; No leaves the change unsaved. Batch
  // runs learn of the change through the editor's state.
  TypeTitle("Not kept");
  ASSERT_EQ(RecordEditorState::Get(), static_cast<IRecordEditorState*>(editor));
  EXPECT_TRUE(RecordEditorState::Get()->IsModified());
  EXPECT_EQ(RecordEditorState::Get()->GetCurrentRecordId(), ids[1]);
  wxTimer answer;
  int boxes = 0;
  // The question box runs its own event loop inside ShowRecord, so code after that call cannot
  // answer it; timer ticks still arrive in that loop. Every tick that finds a modal dialog counts
  // it, so a second question would make boxes 2 and fail the test.
  answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
        ++boxes;
        dialog->EndModal(7);  // the program's box answers IDNO
      }
  });
  answer.Start(100);
  ShowRecord(ids[2]);
  answer.Stop();
  EXPECT_EQ(boxes, 1);
  // "Not kept" never reached the table, yet the move to ids[2] went ahead: answering No drops the
  // change without holding the user on the record.
  EXPECT_EQ(Title(ids[1]), "Aspirin and stroke");
  EXPECT_EQ(editor->GetCurrentRecordId(), ids[2]);
}

}  // namespace
