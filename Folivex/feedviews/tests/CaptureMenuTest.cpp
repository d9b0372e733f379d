// The capture entries of a browser view's context menu, reached by a real
// right click: offered while the capture library is registered, and the
// chosen entry stores the shown page as a clip.

#include "FolIE/IMenuIE.h"
#include "FolIE/NetSaveDlg.h"
#include "FolIO/DatabaseFile.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ISharedSettings.h"
#include "FolIO/IUserTable.h"
#include "Folivex/ui/CaptureMenu.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "SRC/DHTMLCtrl.h"
#include "SRC/WebPagePolicy.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WebViewScript.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdlib>

namespace {

using Folivex::Test::ChooseOpenMenuEntry;
using Folivex::Test::CloseOpenMenu;
using Folivex::Test::DispatchUntil;
using Folivex::Test::EvaluateInView;
using Folivex::Test::HasMenuEntry;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
using Folivex::Test::OpenMenuLabels;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

// The length is given because the text holds zero bytes, at which a plain C string would end: six
// letters, seven escaped bytes and the semicolon make 14.
const std::string kGif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);

// Gives each test its own database, a local web page and a frame whose browser has the capture
// menu. SetUp leaves the page open in the frame, and RightClick and Count are the tests' view of
// the menu and of the stored records.
class CaptureMenuTest : public ::testing::Test {
 protected:
  // Both variables get paths below home_, so home_ has to stay declared before them: members are
  // built in the order of their declaration.
  CaptureMenuTest()
      : settingsEnv_("FOLIVEX_SHARED_SETTINGS", (home_.Path() / "SharedSettings.json").c_str()),
        classesEnv_("FOLIVEX_CLASS_REGISTRY", (home_.Path() / "classes.reg").c_str()) {}

  void SetUp() override {
    server_.Get("/page.htm", [](const httplib::Request&, httplib::Response& r) {
      // The fixed height puts the body under the point that RightClick uses, 100 pixels right of
      // and below the browser's corner.
      r.set_content("<html><head><title>Clip</title></head><body style=\"height:600px\"><p>clip text</p>"
                    "<img src=\"dot.gif\"></body></html>",
                    "text/html; charset=utf-8");
    });
    server_.Get("/dot.gif", [](const httplib::Request&, httplib::Response& r) { r.set_content(kGif, "image/gif"); });
    server_.Start();
    const auto path = home_.Path() / "clips.fvd";
    FolIO::CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), path.string());
    ThrowIfFailed(CreateInstance(CLSID_SharedSettings, &settings_));
    // The shared settings name this file as the open database, and database_ opens the same file
    // below, so that Count reads what a capture stored there.
    ThrowIfFailed(settings_->SetOpenDatabase(path.string()));
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database_));
    ThrowIfFailed(database_->Open(path.string(), ""));

    frame_ = new wxFrame(nullptr, wxID_ANY, "feed item", wxPoint(0, 0), wxSize(700, 500));
    html_ = new CDHTMLCtrl(frame_);
    html_->SetPolicy(CWebPagePolicy::OutsidePages().FollowWebLinks());
    html_->SetAllowContextMenu(true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html_, 1, wxEXPAND);
    frame_->SetSizer(sizer);
    menu_ = std::make_unique<CCaptureMenu>(html_->GetWebView(), frame_);
    frame_->Show();
    // RightClick works on a point of the screen, so the frame must lie on top there or another
    // window would get the click.
    frame_->Raise();
    html_->Navigate(wxString::FromUTF8(server_.BaseUrl() + "/page.htm"));
    ASSERT_TRUE(DispatchUntil([&] {
      return EvaluateInView(html_->GetWebView(), "document.readyState") == "complete";
    }));
  }

  void TearDown() override {
    // The menu was made on the browser, so it goes before the frame takes the browser with it.
    menu_.reset();
    frame_->Destroy();
  }

  // A real right click in the page, and the labels of the menu it opens.
  std::vector<std::string> RightClick() {
    const wxPoint at = html_->GetScreenPosition() + wxPoint(100, 100);
    // xdotool moves the real pointer and clicks button 3, the right one, so the menu opens the way
    // it does for a user.
    const std::string command =
        "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 3";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> labels;
    // The labels are fetched inside the condition, so the wait ends with the first non-empty set;
    // if no menu opens, the caller gets an empty one.
    DispatchUntil([&] { return !(labels = OpenMenuLabels()).empty(); });
    return labels;
  }

  std::int32_t Count(std::int32_t folder) {
    CComPtr<ILIFolder> target;
    // The folder and its records are fetched anew on each call, so that polling sees a record
    // added since the last one.
    EXPECT_EQ(database_->GetFolder(folder, &target), S_OK);
    CComPtr<ILIRecordCollection> records;
    EXPECT_EQ(target->GetRecords("", -1, &records), S_OK);
    std::int32_t count = 0;
    records->GetCount(&count);
    return count;
  }

  TempProgramFolder home_;
  ScopedEnv settingsEnv_;
  ScopedEnv classesEnv_;
  Folivex::Test::LoopbackHttpServer server_;
  CComPtr<ISharedSettings> settings_;
  CComPtr<IUserTable> database_;
  wxFrame* frame_ = nullptr;
  CDHTMLCtrl* html_ = nullptr;
  std::unique_ptr<CCaptureMenu> menu_;
};

TEST_F(CaptureMenuTest, RegisteredEntriesStoreTheShownPage) {
  // The registration is what brings the entries into the menu; the second half of the test takes
  // it back and expects them to be gone.
  ASSERT_EQ(CClassRegistry::Instance().RegisterServerLibrary(FOLIE_LIBRARY), S_OK);
  // Counted before the capture, so the test does not depend on how many records the template
  // already holds in that folder.
  const std::int32_t before = Count(4);
  ModalWatchdog watchdog;
  // This must stand before the entry is chosen, because the dialog is modal and only this handler
  // presses its OK.
  OnModal<CNetSaveDlg> user([](CNetSaveDlg& dialog) {
    Folivex::Test::SaveWindowScreenshot(&dialog, "capture-net-save-dialog.png");
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
  });
  const std::vector<std::string> labels = RightClick();
  for (const auto& entry : CCaptureMenu::kEntries) {
    std::string label = entry.caption;
    // Captions mark the access key with '&', the labels of the open menu with '_', so "&A" is
    // looked for as "_A".
    std::replace(label.begin(), label.end(), '&', '_');
    EXPECT_TRUE(HasMenuEntry(labels, label)) << label;
  }
  ASSERT_TRUE(ChooseOpenMenuEntry("网摘格式保存全部网页"));
  // Polling keeps events running until the new record can be counted.
  ASSERT_TRUE(DispatchUntil([&] { return Count(4) == before + 1; }));
  EXPECT_EQ(user.Count(), 1);
  EXPECT_FALSE(watchdog.Fired());

  ASSERT_EQ(CClassRegistry::Instance().UnregisterServerLibrary(FOLIE_LIBRARY), S_OK);
  const std::vector<std::string> after = RightClick();
  // The browser's own entries still make a menu. An empty list would mean that none opened, and
  // the next check would then prove nothing.
  EXPECT_FALSE(after.empty());
  EXPECT_FALSE(HasMenuEntry(after, "网摘格式")) << "entries stay after uninstalling";
  // No entry was chosen from this menu, so it is closed by hand before TearDown destroys the
  // frame.
  CloseOpenMenu();
}

}  // namespace
