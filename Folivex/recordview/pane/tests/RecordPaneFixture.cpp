#include "Folivex/recordview/pane/tests/RecordPaneFixture.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/splitter.h>

#include "FolIO/ICitManager.h"
#include "FolIO/IExportManage.h"
#include "FolIO/ISqlDatabase.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/HighRightWnd.h"
#include "Folivex/library/views/LibraryPage.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/WebProtocolFilter.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/LiteratureDlg.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "SRC/CatchSite.h"

namespace RecordPaneTest {

namespace {

// The browser's scheme is registered once per process.
CWebProtocolFilter& Filter() {
  static CWebProtocolFilter filter;
  return filter;
}

}  // namespace

BoxAnswerer::BoxAnswerer(int answer) {
  timer_.Bind(wxEVT_TIMER, [this, answer](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
        std::string text;
        if (wxWindow* label = dialog->FindWindow(CMessageBox::kTextId)) text = label->GetLabel().utf8_string();
        texts.push_back(text);
        captions.push_back(dialog->GetTitle().utf8_string());
        buttons.clear();
        for (wxWindow* child : dialog->GetChildren())
          if (auto* button = dynamic_cast<wxButton*>(child)) buttons.push_back(button->GetLabel().utf8_string());
        dialog->EndModal(answer);
      }
  });
  timer_.Start(100);
}

BoxAnswerer::~BoxAnswerer() { timer_.Stop(); }

void RecordPaneFixture::SetUp() {
  LibraryViewsFixture::SetUp();
  pageFrame.reset();  // the real page frame registers as window 6
  home.CopyFromBuild("Xslt");
  ASSERT_EQ(Filter().Register("folivex"), S_OK);
}

void RecordPaneFixture::TearDown() {
  SetTraceExceptionHandler(nullptr);
  LibraryViewsFixture::TearDown();
}

std::vector<std::string>& RecordPaneFixture::Reported() {
  static std::vector<std::string> texts;
  return texts;
}

void RecordPaneFixture::RecordReports() {
  Reported().clear();
  SetTraceExceptionHandler([](const std::string& text, wxWindow*) { Reported().push_back(text); });
}

void RecordPaneFixture::InstallPages() {
  std::filesystem::copy(Folivex::Test::SourceFolder() / "data/program/CitFormats", home.Path() / "CitFormats");
  SetXsltFolder(home.Path() / "Xslt");
  CSysManager* manager = GetSysManager();
  ASSERT_EQ(CreateInstance(CLSID_CitManager, &manager->m_pCitManager), S_OK);
  ASSERT_EQ(manager->m_pCitManager->LoadFormats(home.Path().string(), manager->m_pTemplates), S_OK);
  ASSERT_EQ(CreateInstance(CLSID_ExportManage, &manager->m_pExportManage), S_OK);
  manager->m_pExportManage->SetTemplates(manager->m_pTemplates);
  manager->m_pExportManage->SetCitManager(manager->m_pCitManager);
  manager->m_pExportManage->SetProgramFolder(home.Path().string());
}

void RecordPaneFixture::OpenPage() {
  frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("文献管理"), wxPoint(0, 0), wxSize(1180, 860));
  auto* page = new wxSplitterWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
  tree = static_cast<CLIFolderView*>(CreateLiteratureFolderTree(page, 1064, profile));
  panel = new CLiteratureDlg(page, wxID_ANY, {&CHighRightWnd::Create, &CHighRightWnd::ShowAppealListIn});
  page->SplitVertically(tree, panel, 230);
  frame->Show();
  panel->SetLayoutType(1);
  list = FindDescendant<CLIReportWnd>(panel);
  tabs = FindDescendant<CLowRightTabsView>(panel);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(tabs, nullptr);
  pageFrameWnd = tabs->GetPageFrame();
  ASSERT_TRUE(DispatchUntil([&] { return frame->IsShown() && list->GetClientSize().y > 60; }));
  SendMessage(Platform::MessageWindow::FromWindow(tree), WM_ACTIVATE_PAGE, 1);
}

void RecordPaneFixture::ShowFolder(std::int32_t folder, int count) {
  FolderSelectRequest request;
  request.folderId = folder;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_SELECT_FOLDER, reinterpret_cast<WPARAM>(&request));
  ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() == count; }));
  ASSERT_TRUE(WaitForList());
  Drain();
}

void RecordPaneFixture::MakeCurrent(std::int32_t liid) {
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_SELECT_RECORD,
              static_cast<WPARAM>(liid), 1);
  Drain();
}

std::string RecordPaneFixture::Scalar(const std::string& sql) const {
  CComPtr<IUnknown> connection;
  db->GetConnection(&connection);
  return SqlConnection(connection.Get()).Scalar(sql);
}

}  // namespace RecordPaneTest
