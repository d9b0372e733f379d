/*
 * Builds and takes down the surroundings an online-search window needs in a test. The templates,
 * the import manager and the database hang on the shared system manager, so the order counts: load
 * the templates, make the database and put it into the manager, start the import manager, then
 * open the window. Closing deletes the window before the manager is reset.
 */
#include "Folivex/onlinesearch/search/tests/SearchPageSetup.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>

#include "FolIO/IImportManage.h"
#include "FolIO/ITemplates.h"
#include "FolIO/tests/SqlFixtures.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Platform/ClassRegistry.h"
#include "Platform/TextCodec.h"
#include "Platform/WindowMessages.h"

#include <filesystem>

namespace SearchPageTest {

namespace {
constexpr const char* kGeneralType = "{041D4F77-279E-4405-0001-4388361B9CFF}";
}

void LoadTemplates(const Folivex::Test::TempProgramFolder& home) {
  CSysManager* manager = GetSysManager();
  // The ASSERTs leave this function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(CreateInstance(CLSID_Templates, &manager->m_pTemplates), S_OK);
  ASSERT_EQ(manager->m_pTemplates->Load(Variant((home.Path() / "Template.xml").string())), S_OK);
  ASSERT_EQ(manager->m_pTemplates->GetTemplate(Variant(kGeneralType), &manager->m_pCurTemplate), S_OK);
}

CComPtr<IUserTable> OpenTemplateDatabase(const Folivex::Test::TempProgramFolder& home, const std::string& name) {
  const auto path = home.Path() / "DB" / name;
  // An existing folder is no error, so a test can make a second database beside the first.
  std::filesystem::create_directories(path.parent_path());
  FolIO::Test::MakeTemplateDatabase(path);
  CComPtr<IUserTable> db;
  // EXPECT, because ASSERT needs a function without a return value.
  EXPECT_EQ(CreateInstance(CLSID_UserTable, &db), S_OK);
  EXPECT_EQ(db->Open(path.string(), ""), S_OK);
  return db;
}

void StartImportManager(const Folivex::Test::TempProgramFolder& home) {
  CSysManager* manager = GetSysManager();
  ASSERT_EQ(CreateInstance(CLSID_ImportManage, &manager->m_pImportManage), S_OK);
  ASSERT_EQ(manager->m_pImportManage->SetProgramFolder(home.Path().string()), S_OK);
  // Takes the manager's templates, so LoadTemplates must have run before.
  ASSERT_EQ(manager->m_pImportManage->SetTemplates(manager->m_pTemplates), S_OK);
}

void OpenSearchWindow(int height, wxFrame*& frame, CLISearchFolderView*& searchTree, CLISearchMainWnd*& page) {
  // Written to the caller's variable at once, so the frame can still be deleted when a later step
  // fails.
  frame = new wxFrame(nullptr, wxID_ANY, "online search", wxDefaultPosition, wxSize(1200, height));
  // As in the main window: the search tree first, then the page.
  searchTree = new CLISearchFolderView(frame, 1051);
  searchTree->SetSize(0, 0, 200, height);
  page = new CLISearchMainWnd();
  ASSERT_TRUE(page->CreateWnd(frame));
  frame->Show();
  // The tree's 200 and the page's 1000 fill the frame's width of 1200.
  page->SetSize(200, 0, 1000, height);
  page->Show();
}

void CloseSearchWindow(wxFrame* frame) {
  delete frame;
  // Messages and events still queued are handled while the system manager exists, before the reset
  // below.
  Platform::DispatchPendingMessages();
  wxTheApp->ProcessPendingEvents();
  CSysManagerHolder::Reset();
}

std::string OwnTraceLog() {
  std::string text;
  // Finds the log through this process's open descriptors, so logs of other processes are left
  // out.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    // A descriptor may be gone by the time its link is read; that is skipped, not reported.
    if (error || target.find("/Log/") == std::string::npos || target.find(".log") == std::string::npos) continue;
    const std::string bytes = Folivex::Test::ReadBytes(entry.path());
    // The first two bytes are the byte order mark, so a file of two bytes or fewer holds no text.
    // Bytes that cannot be converted add nothing.
    if (bytes.size() > 2) text += Platform::ToUtf8(std::string_view(bytes).substr(2), "UTF-16LE").value_or("");
  }
  return text;
}

}  // namespace SearchPageTest
