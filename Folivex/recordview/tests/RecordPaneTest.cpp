// The record pane on a literature page of its own over a fixture database:
// the folder tree beside the literature panel, whose list drives the page
// frame, the detail tabs and the format preview.
#include <gtest/gtest.h>

#include <cairo.h>
#include <webkit2/webkit2.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/toolbar.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/webview.h>

#include "FolIO/ICitManager.h"
#include "FolIO/IExportManage.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/LIReportWnd.h"
#include "Folivex/library/LibraryMessages.h"
#include "Folivex/library/LibraryPage.h"
#include "Folivex/library/tests/LibraryViewsFixture.h"
#include "Folivex/recordview/FormatView.h"
#include "Folivex/recordview/LIFrameWnd.h"
#include "Folivex/recordview/LowRightTabsView.h"
#include "Folivex/recordview/RecordViewUrls.h"
#include "Folivex/recordview/WebDisposal.h"
#include "Folivex/recordview/tests/PageTestSupport.h"
#include "Folivex/recordview/WebProtocolFilter.h"
#include "Folivex/shell/LiteratureDlg.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using LibraryViewsTest::Ids;

// Built on the first call and kept until the process ends, so the filter that SetUp registers
// outlives the fixture and windows of any single test.
CWebProtocolFilter& Filter() {
  static CWebProtocolFilter filter;
  return filter;
}

// Returns the first match in depth-first order below the window, or null; the window itself is not
// considered.
template <class T>
T* FindDescendant(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* found = dynamic_cast<T*>(child)) return found;
    if (T* found = FindDescendant<T>(child)) return found;
  }
  return nullptr;
}

// Collects the address of each document the preview reports as complete. Tests empty the list
// before an action and then wait for a new entry, which is how they tell a fresh page from the one
// shown before.
class Loaded : public IDHTMLCtrlSink {
 public:
  void OnDocumentComplete(const std::string& url) override { urls.push_back(url); }
  std::vector<std::string> urls;
};

// OpenPage fills the window pointers and must run before the other helpers. The usual order is
// then ShowFolder, MakeCurrent and WaitForPage, with PageText last, since it asks for whatever
// address the preview shows at that moment.
class RecordPane : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override {
    LibraryViewsFixture::SetUp();
    pageFrame.reset();  // the real page frame registers as window 6
    std::filesystem::copy(Folivex::Test::SourceFolder() / "data/program/CitFormats", home.Path() / "CitFormats");
    home.CopyFromBuild("Xslt");
    SetXsltFolder(home.Path() / "Xslt");
    CSysManager* manager = GetSysManager();
    ASSERT_EQ(CreateInstance(CLSID_CitManager, &manager->m_pCitManager), S_OK);
    ASSERT_EQ(manager->m_pCitManager->LoadFormats(home.Path().string(), manager->m_pTemplates), S_OK);
    ASSERT_EQ(CreateInstance(CLSID_ExportManage, &manager->m_pExportManage), S_OK);
    manager->m_pExportManage->SetTemplates(manager->m_pTemplates);
    manager->m_pExportManage->SetCitManager(manager->m_pCitManager);
    manager->m_pExportManage->SetProgramFolder(home.Path().string());
    ASSERT_EQ(Filter().Register("folivex"), S_OK);
  }

  void OpenPage() {
    frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("文献管理"), wxPoint(0, 0), wxSize(1180, 760));
    auto* page = new wxSplitterWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    tree = static_cast<CLIFolderView*>(CreateLiteratureFolderTree(page, 1064, profile));
    panel = new CLiteratureDlg(page, wxID_ANY);
    page->SplitVertically(tree, panel, 230);
    frame->Show();
    panel->SetLayoutType(1);
    list = FindDescendant<CLIReportWnd>(panel);
    tabs = FindDescendant<CLowRightTabsView>(panel);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(tabs, nullptr);
    pageFrameWnd = tabs->GetPageFrame();
    preview = pageFrameWnd->GetFormatView();
    // The sink is attached before the page is activated, so no document completed after activation
    // is missed.
    preview->SetSink(&loaded);
    ASSERT_TRUE(DispatchUntil([&] { return frame->IsShown() && list->GetClientSize().y > 60; }));
    SendMessage(Platform::MessageWindow::FromWindow(tree), WM_ACTIVATE_PAGE, 1);
  }

  // The folder selected in the tree, as a click does, and its records listed.
  void ShowFolder(std::int32_t folder, int count) {
    FolderSelectRequest request;
    request.folderId = folder;
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&request));
    ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() == count; }));
    ASSERT_TRUE(WaitForList());
    Drain();
  }

  void MakeCurrent(std::int32_t liid) {
    // Cleared before the message and not after it: Drain may already let the new page finish, and
    // clearing later would throw away the entry that WaitForPage looks for.
    loaded.urls.clear();
    SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_SELECT_RECORD,
                static_cast<WPARAM>(liid), 1);
    Drain();
  }

  // True as soon as one address has arrived since the last clear, even if that happened before
  // this call; false when the wait runs out.
  bool WaitForPage() {
    return DispatchUntil([&] { return !loaded.urls.empty(); });
  }

  // The page the preview shows, served again (its policy forbids the
  // scripts a read from the browser would need).
  std::string PageText() {
    CComPtr<IStream> page;
    std::string mimeType;
    // A failed request gives an empty string, so the searches for a title in the callers fail
    // instead of matching old text.
    if (FAILED(StartDisposal(preview->GetShownUrl(), page, mimeType))) return {};
    return Folivex::Test::StreamText(page);
  }

  void SelectFormat(const char* name) {
    auto* box = static_cast<wxComboBox*>(pageFrameWnd->GetFormatToolBar()->FindControl(CLIFrameWnd::kFormatBox));
    // A format missing from the box stops the helper here, before a selection of wxNOT_FOUND could
    // be set.
    ASSERT_NE(box->FindString(wxString::FromUTF8(name)), wxNOT_FOUND) << name;
    box->SetSelection(box->FindString(wxString::FromUTF8(name)));
    loaded.urls.clear();
    // SetSelection changes the box without sending an event, so the event a user's choice would
    // cause is built by hand and sent through the box's own handler.
    wxCommandEvent event(wxEVT_COMBOBOX, CLIFrameWnd::kFormatBox);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
  }

  std::string SelectedFormat() const {
    auto* box = static_cast<wxComboBox*>(pageFrameWnd->GetFormatToolBar()->FindControl(CLIFrameWnd::kFormatBox));
    return box->GetStringSelection().utf8_string();
  }

  std::string Title(std::int32_t liid) const {
    return Scalar("SELECT Title FROM Literature WHERE LIID=" + std::to_string(liid));
  }

  std::string Scalar(const std::string& sql) const {
    CComPtr<IUnknown> connection;
    db->GetConnection(&connection);
    return SqlConnection(connection.Get()).Scalar(sql);
  }

  // Asks WebKit itself for a picture of the visible part of the preview page, where
  // SaveWindowScreenshot is given a window of the program.
  void PreviewShot(const std::string& name) {
    const auto folder = Folivex::Test::BuildProgramFolder().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    struct Shot {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    } shot;
    auto* native = static_cast<WebKitWebView*>(preview->GetWebView()->GetNativeBackend());
    // The snapshot is asynchronous and its callback is a plain C function pointer, so the lambda
    // captures nothing and gets the local shot through the data pointer. The wait below keeps that
    // local alive until the callback has run.
    webkit_web_view_get_snapshot(
        native, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* s = static_cast<Shot*>(data);
          // A failed snapshot gives a null surface; done is set all the same, so the wait ends and
          // the null check reports the failure.
          s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          s->done = true;
        },
        &shot);
    ASSERT_TRUE(DispatchUntil([&] { return shot.done; }));
    ASSERT_NE(shot.surface, nullptr);
    EXPECT_EQ(cairo_surface_write_to_png(shot.surface, (folder / name).c_str()), CAIRO_STATUS_SUCCESS);
    // The finish call hands over ownership of the surface, so it is released here once the file is
    // written.
    cairo_surface_destroy(shot.surface);
  }

  // These pointers are borrowed from the window tree under frame. Closing the page makes them
  // stale until the next OpenPage sets them again.
  CLiteratureDlg* panel = nullptr;
  CLowRightTabsView* tabs = nullptr;
  CLIFrameWnd* pageFrameWnd = nullptr;
  CFormatView* preview = nullptr;
  Loaded loaded;
};

TEST_F(RecordPane, RowsFormatsAndTheHiddenTab) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 12);
  OpenPage();
  ShowFolder(folder, 12);
  // The first category tab carries the record count in its label, 12 for the twelve records added,
  // and may be updated after the rows appear, hence the wait.
  EXPECT_TRUE(DispatchUntil([&] {
    return panel->GetCategoryTabs()->GetPageText(0).utf8_string() == "所有(12)";
  })) << panel->GetCategoryTabs()->GetPageText(0).utf8_string();

  // The preview's tab is hidden: the record waits for it.
  MakeCurrent(ids[2]);
  EXPECT_EQ(pageFrameWnd->GetCurrentRecordId(), ids[2]);
  EXPECT_TRUE(preview->HasPendingRecord());
  EXPECT_EQ(preview->GetShownUrl(), "about:blank");
  // Showing the tab hands over the held record at once, so nothing is pending right after the
  // click, but the page itself loads later and has to be waited for.
  tabs->OnTabClick(1);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  EXPECT_TRUE(pageFrameWnd->IsFormatPaneShown());
  EXPECT_FALSE(preview->HasPendingRecord());
  ASSERT_TRUE(WaitForPage());
  EXPECT_NE(PageText().find(Title(ids[2])), std::string::npos) << PageText();
  // The same tab index must come back through the registered window number, the way other windows
  // ask for it.
  EXPECT_EQ(SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), TCM_GETCURSEL), 1);

  // Moving through the rows changes the preview.
  for (std::int32_t liid : {ids[5], ids[6]}) {
    MakeCurrent(liid);
    ASSERT_TRUE(WaitForPage());
    EXPECT_NE(PageText().find(Title(liid)), std::string::npos)
        << PageText() << " url " << preview->GetShownUrl() << " current " << pageFrameWnd->GetCurrentRecordId() << " want " << liid;
  }
  Folivex::Test::SaveWindowScreenshot(frame, "record_pane_preview.png");
  PreviewShot("record_pane_preview_page.png");
  Folivex::Test::SaveWindowScreenshot(panel, "literature_panel_counts.png");

  SelectFormat("RIS格式");
  ASSERT_TRUE(WaitForPage());
  // In RIS the title stands on a line tagged TI, so finding the tag together with the title proves
  // the format changed and the record stayed ids[6].
  EXPECT_NE(PageText().find("TI  - " + Title(ids[6])), std::string::npos) << PageText();
  EXPECT_EQ(pageFrameWnd->Formats().CurrentFormat(), kRisFormatId);
  SelectFormat("详细输出格式");
  ASSERT_TRUE(WaitForPage());
  PreviewShot("record_pane_detailed.png");
  // RIS is chosen again after the detailed format so that it is the last choice made before the
  // page closes, and thus the one the reopened page has to show.
  SelectFormat("RIS格式");
  ASSERT_TRUE(WaitForPage());

  // The chosen format is kept across a restart of the page.
  ClosePage();
  OpenPage();
  EXPECT_EQ(SelectedFormat(), "RIS格式");
  EXPECT_EQ(pageFrameWnd->Formats().CurrentFormat(), kRisFormatId);
}

TEST_F(RecordPane, TabsRefuseWithoutARecord) {
  OpenPage();
  // No record: clicks on the other tabs leave tab 0 with the message; the
  // message box is answered by a timer.
  wxTimer closer;
  int boxes = 0;
  closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
        ++boxes;
        dialog->EndModal(wxID_OK);
      }
  });
  closer.Start(100);
  // The message box is modal and holds this call until a timer tick closes it, so the timer has to
  // be running first.
  tabs->OnTabClick(2);
  closer.Stop();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_FALSE(pageFrameWnd->IsFormatPaneShown());
}

// The editing toolbar follows the editor's commands: the record tools wait
// for a record.
TEST_F(RecordPane, EditingToolsWaitForARecord) {
  const std::int32_t folder = AddFolder(1, "心血管");
  const Ids ids = AddRecords(folder, 2);
  OpenPage();
  wxToolBar* bar = pageFrameWnd->GetEditToolBar();
  const auto enabled = [&](int id) {
    // Tool states are refreshed by update events that normally come at idle time; forcing them
    // here makes the next line read the current state and not the last one drawn.
    bar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return bar->GetToolEnabled(id);
  };
  EXPECT_FALSE(enabled(11015));
  EXPECT_FALSE(enabled(CLIFrameWnd::kInsertNote));
  ShowFolder(folder, 2);
  MakeCurrent(ids[1]);
  // The tools may come on only after the editor has taken up the record, so the first is polled;
  // the second is then read without a further wait.
  EXPECT_TRUE(DispatchUntil([&] { return enabled(11015); }));
  EXPECT_TRUE(enabled(CLIFrameWnd::kInsertFullText));
  Folivex::Test::SaveWindowScreenshot(bar, "record_pane_editing_toolbar.png");
}

}  // namespace
