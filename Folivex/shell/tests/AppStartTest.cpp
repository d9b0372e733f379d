// The program's whole road in one process: start on a program folder of its
// own, the main window with its seven tabs and the default database open,
// tab and pane changes, close, and a second start that finds the window
// where the first one left it.
#include "Folivex/shell/FolivexApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include <sys/stat.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/shell/MainFrame.h"
#include "Folivex/shell/RibbonBar.h"
#include "Folivex/shell/RightView.h"
#include "Folivex/shell/SingleInstance.h"
#include "Folivex/shell/SplitterWnd.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "FolIO/ISqlDatabase.h"
#include <wx/treectrl.h>
#include "Folivex/shell/tests/ModalWatchdog.h"
#include "Platform/Profile.h"
#include "Platform/WindowMessages.h"
#include "SRC/CatchSite.h"
#include "SRC/ErrorManager.h"
#include "SRC/XmlDocument.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::BuildProgramFolder;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::PrivateBus;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
namespace fs = std::filesystem;

bool DispatchUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    wxYield();
    wxMilliSleep(5);
  }
  return true;
}

// Lets pending painting happen before a picture is taken.
void Settle() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
  DispatchUntil([&] { return std::chrono::steady_clock::now() > until; });
}

// A folder only this user may enter, as a runtime folder must be.
fs::path PrivateFolder(const fs::path& path) {
  fs::create_directories(path);
  chmod(path.c_str(), 0700);
  return path;
}

class AppStartTest : public testing::Test {
 protected:
  AppStartTest() {
    for (const char* name : {"Config.xml", "Template.xml", "Magazine.fvs", "MeSH.fvs", "NewUserTab.fvt",
                             "NewRssTab.fvr", "CitFormats", "Xslt"})
      if (fs::exists(BuildProgramFolder() / name)) folder_.CopyFromBuild(name);
    folder_.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
  }

  ~AppStartTest() override {
    SetTraceExceptionHandler(nullptr);
    Platform::RestartMessageQueue();
  }

  // Starts the program; null when the start failed.
  CMainFrame* Start() {
    Platform::RestartMessageQueue();
    app_.emplace();
    if (!app_->InitInstance({})) return nullptr;
    CMainFrame* frame = app_->GetMainFrame();
    EXPECT_TRUE(DispatchUntil([&] { return frame->IsShown() && frame->GetMainSplitter()->GetClientSize().x > 500; }));
    return frame;
  }

  void Close() {
    app_->GetMainFrame()->Close();
    EXPECT_TRUE(DispatchUntil([&] { return app_->GetMainFrame() == nullptr; }));
    app_->ExitInstance();
    app_.reset();
  }

  static int LeftPaneWidth(CMainFrame* frame) { return frame->GetMainSplitter()->GetPane(0)->GetSize().x; }

  void SaveScreenshot(wxWindow* window, const char* name) {
    const wxRect rect = window->GetScreenRect();
    wxBitmap bitmap(rect.GetSize());
    {
      wxMemoryDC memory(bitmap);
      wxScreenDC screen;
      memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    const fs::path folder = BuildProgramFolder().parent_path() / "screenshots";
    fs::create_directories(folder);
    EXPECT_TRUE(bitmap.SaveFile(wxString((folder / name).string()), wxBITMAP_TYPE_PNG));
  }

  TempProgramFolder folder_;
  ScopedEnv profileDir_{"FOLIVEX_PROFILE_DIR", (folder_.Path() / "profile").c_str()};
  ScopedEnv runtimeDir_{"XDG_RUNTIME_DIR", PrivateFolder(folder_.Path() / "runtime").c_str()};
  ScopedEnv sharedSettings_{"FOLIVEX_SHARED_SETTINGS", (folder_.Path() / "SharedSettings.json").c_str()};
  ScopedEnv classes_{"FOLIVEX_CLASS_REGISTRY", (folder_.Path() / "classes.reg").c_str()};
  PrivateBus bus_;
  ModalWatchdog watchdog_{std::chrono::seconds(60)};
  Platform::Profile profile_{"Brambly", "Folivex 4.0"};
  std::optional<CFolivexApp> app_;
};

TEST_F(AppStartTest, StartsClosesAndComesBackAsItWasLeft) {
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  EXPECT_EQ(frame->GetRibbon()->GetPageCount(), 7u);
  EXPECT_EQ(frame->GetCurRibbonTabId(), 11);
  const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  ASSERT_TRUE(database) << "the default database is open";
  std::string path;
  database->GetFilePath(&path);
  EXPECT_EQ(fs::path(path), folder_.Path() / "DB" / "Reference.fvd");
  EXPECT_TRUE(fs::exists(folder_.Path() / "DB" / "Reference.fvd")) << "made from the template";
  EXPECT_TRUE(DispatchUntil([&] { return LeftPaneWidth(frame) == 260; })) << LeftPaneWidth(frame);
  Settle();
  SaveScreenshot(frame, "main-window.png");

  frame->SetSize(20, 30, 1000, 700);
  frame->GetMainSplitter()->SetSashPosition(300);
  ASSERT_TRUE(DispatchUntil([&] { return LeftPaneWidth(frame) == 300; }));
  EXPECT_EQ(frame->OnSelectRibbonTab(14), 0);
  EXPECT_FALSE(frame->GetRightView()->GetAnalyzeSplitter()->IsPaneHidden(0));
  frame->GetRightView()->GetAnalyzeSplitter()->SetSashPosition(420);
  Settle();
  Close();

  EXPECT_EQ(profile_.GetProfileInt("MainFrm", "Left", -1), 20);
  EXPECT_EQ(profile_.GetProfileInt("MainFrm", "Width", -1), 1000);
  EXPECT_TRUE(profile_.GetProfileString("MainSplitterWnd", "Panes_0").starts_with("-1 300 -1 "));
  CXmlDocument userConfig;
  ASSERT_TRUE(userConfig.Load(folder_.Path() / "userconfig.xml"));
  EXPECT_EQ(userConfig.SelectElement("TABRIBBONID").GetText(), "14");
  EXPECT_FALSE(GetRegisteredWindow(9)) << "the frame is gone";

  frame = Start();
  ASSERT_TRUE(frame) << "the second start failed";
  EXPECT_EQ(frame->GetCurRibbonTabId(), 14);
  EXPECT_EQ(frame->GetRect(), wxRect(20, 30, 1000, 700));
  EXPECT_TRUE(DispatchUntil([&] { return LeftPaneWidth(frame) == 300; })) << LeftPaneWidth(frame);
  EXPECT_TRUE(DispatchUntil([&] {
    return frame->GetRightView()->GetAnalyzeSplitter()->GetPane(0)->GetSize().x == 420;
  })) << "the statistics splitter keeps its size";
  EXPECT_TRUE(GetSysManager()->GetDatabase());
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

TEST_F(AppStartTest, FailingStartShowsItsTextAndEnds) {
  fs::remove(folder_.Path() / "Template.xml");
  Folivex::Test::OnModal<wxDialog> answer([](wxDialog& box) { box.EndModal(wxID_OK); });
  Platform::RestartMessageQueue();
  app_.emplace();
  EXPECT_FALSE(app_->InitInstance({}));
  EXPECT_EQ(answer.Count(), 1) << "the system manager's text was shown";
  EXPECT_TRUE(ErrorManager::GetErrorText().ends_with("Template.xml文件未找到！")) << ErrorManager::GetErrorText();
  EXPECT_FALSE(app_->GetMainFrame());
  app_->ExitInstance();
  app_.reset();
}

}  // namespace

// A second start handed a RIS file over: the user picks a folder and the
// records land there; any other file is refused with a message.
TEST_F(AppStartTest, HandedFileIsImportedIntoTheChosenFolderOrRefused) {
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  const fs::path ris = folder_.WriteFile("handed.ris",
                                         "TY  - JOUR\r\nTI  - 心房颤动的导管消融\r\nAU  - 王晓明\r\nPY  - 2019\r\nER  - \r\n"
                                         "TY  - JOUR\r\nTI  - Catheter ablation of atrial fibrillation\r\nER  - \r\n");
  CSingleInstance* instance = app_->GetSingleInstance();
  ASSERT_TRUE(instance);

  instance->WriteHandedFile(ris.string());
  {
    std::string chooser;
    Folivex::Test::OnModal<wxDialog> choose([&](wxDialog& dialog) {
      chooser = dialog.GetTitle().utf8_string();
      auto* tree = dynamic_cast<wxTreeCtrl*>(wxWindow::FindWindowByName("folders", &dialog));
      if (!tree) {
        dialog.EndModal(wxID_CANCEL);
        return;
      }
      std::function<void(wxTreeItemId)> visit = [&](wxTreeItemId item) {
        if (tree->GetItemText(item).utf8_string() == "临时题录") tree->SelectItem(item);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie))
          visit(child);
      };
      visit(tree->GetRootItem());
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(dialog.FindWindow(wxID_OK));
      dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(::SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_OPEN_HANDED_FILE, 0, 0), 1);
    EXPECT_EQ(choose.Count(), 1) << chooser;
  }
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  CComPtr<IUnknown> unknown;
  ASSERT_EQ(database->GetConnection(&unknown), S_OK);
  SqlConnection sql(unknown.Get());
  EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM FolderNexus WHERE FOID=3"), "2");

  instance->WriteHandedFile((folder_.Path() / "other.fvd").string());
  std::string shown;
  {
    Folivex::Test::OnModal<wxDialog> refuse([&](wxDialog& box) {
      shown = box.GetName().utf8_string();
      box.EndModal(wxID_OK);
    });
    ::SendMessage(GetRegisteredWindow(WindowNumbers::MainFrame), WM_OPEN_HANDED_FILE, 0, 0);
    EXPECT_EQ(refuse.Count(), 1) << "the refusal is shown";
  }
  EXPECT_EQ(sql.Scalar("SELECT COUNT(*) FROM Literature"), "2") << "nothing imported from a database file";
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}
