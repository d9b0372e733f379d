// The web page capture in the running program, as a user reaches it: "IE插件"
// installed in the plug-in settings opened from the ribbon, a page of the
// test's own server in the feed reader's web tab, a real right click on it,
// the save dialog with another folder chosen, the clip on the literature
// page and shown there with its picture, style sheet and frame while the
// server is stopped, the selected citations shown in the engine's import
// window (closed, failing half-way, imported), and the entries gone after
// uninstalling.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include "FolIE/NetSaveDlg.h"
#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISharedSettings.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "FolIO/importmanage/ui/ImportConfirmDlg.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/ui/CaptureMenu.h"
#include "Folivex/feedviews/RssFrameWnd.h"
#include "Folivex/feedviews/RssView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/recordview/pages/SnapshotPack.h"
#include "Folivex/recordview/pane/FormatView.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/setup/SetupDlg.h"
#include "Folivex/shell/setup/SetupPageTable.h"
#include "Folivex/shell/setup/SetupPluginDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/tests/MessageBoxAnswerer.h"
#include "Platform/ClassRegistrationFile.h"
#include "Platform/ClassRegistry.h"
#include "tests/support/ChooserFolderPick.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/WebViewScript.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

#include <wx/listctrl.h>
#include <wx/stattext.h>

namespace {

namespace fs = std::filesystem;
using Folivex::Test::ChooseOpenMenuEntry;
using Folivex::Test::CloseOpenMenu;
using Folivex::Test::FindDescendant;
using Folivex::Test::HasMenuEntry;
using Folivex::Test::OnModal;
using Folivex::Test::OpenMenuLabels;

// One red pixel, drawn 40 pixels wide on the page.
const std::string kGif = std::string(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
    "D\x01\x00;",
    35);

void Press(wxWindow& in, int id) {
  wxWindow* button = in.FindWindow(id);
  ASSERT_TRUE(button) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

class WebCaptureProgramTest : public Folivex::Test::AppStartFixture {
 protected:
  WebCaptureProgramTest() {
    // The library in the program folder, as the setup puts it there.
    fs::create_symlink(FOLIE_LIBRARY, folder_.Path() / "libFolIE.so");
    server_.Get("/page.htm", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html><head><meta charset=\"utf-8\"><title>心衰文献</title>"
                    "<link rel=\"stylesheet\" href=\"site.css\"></head>"
                    "<body><p>Clip text</p><img src=\"pic.gif\" width=\"40\" height=\"40\">"
                    "<iframe src=\"frame.htm\" width=\"200\" height=\"60\"></iframe>"
                    "<pre id=\"ris\">TY  - JOUR\nTI  - Captured citation\nAU  - Smith, John\nER  - \n</pre>"
                    "<div style=\"height:400px\"></div></body></html>",
                    "text/html; charset=utf-8");
    });
    server_.Get("/site.css", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("p{color:#a00}", "text/css");
    });
    server_.Get("/frame.htm", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html><body>in the frame</body></html>", "text/html; charset=utf-8");
    });
    server_.Get("/pic.gif", [](const httplib::Request&, httplib::Response& r) { r.set_content(kGif, "image/gif"); });
    server_.Start();
  }

  // 安装 or 卸载 of "IE插件" in the settings' plug-in page.
  void PluginButton(CMainFrame* frame, int button, const char* told) {
    int shown = 0;
    OnModal<CSetupDlg> settings([&](CSetupDlg& dialog) {
      ++shown;
      auto* page = dynamic_cast<CSetupPluginDlg*>(dialog.Page(SetupPageTable::kPluginPage));
      ASSERT_TRUE(page) << "the plug-in page is not shown";
      if (button == CSetupPluginDlg::kInstallIEId)
        Folivex::Test::SaveWindowScreenshot(&dialog, "web-capture-plugin-settings.png");
      Press(*page, button);
      dialog.EndModal(wxID_CANCEL);
    });
    // Word插件管理 on the tab 论文写作, clicked.
    const wxRect manager = RibbonCommandLive(frame, 13, CommandIds::kWordAddinManager, "the plug-in settings' button");
    ASSERT_FALSE(manager.IsEmpty());
    ClickAt(manager.GetPosition() + wxPoint(manager.width / 2, manager.height / 3));
    ASSERT_TRUE(DispatchUntil([&] { return shown == 1; })) << "the settings did not open";
    ASSERT_FALSE(boxes_.texts.empty());
    EXPECT_EQ(boxes_.texts.back(), told);
  }

  // A click of the real mouse, through the display.
  static void ClickAt(const wxPoint& screen) { EXPECT_TRUE(Folivex::Test::ClickOnScreen(screen)); }

  // A real right click at the element `selector` of the page; the labels of
  // the menu it opens.
  std::vector<std::string> RightClick(wxWebView* view, const std::string& selector) {
    // A click elsewhere would open another window's menu.
    EXPECT_TRUE(DispatchUntil([&] { return view->IsShownOnScreen(); })) << "the page is not on the screen";
    if (!view->IsShownOnScreen()) return {};
    const std::string at = Folivex::Test::EvaluateInView(
        view, "(function(){const r=document.querySelector('" + selector +
                  "').getBoundingClientRect();return Math.round(r.left+10)+' '+Math.round(r.top+8);})()");
    int x = 0, y = 0;
    std::sscanf(at.c_str(), "%d %d", &x, &y);
    const wxPoint screen = view->GetScreenPosition() + wxPoint(x, y);
    const std::string command =
        "xdotool mousemove " + std::to_string(screen.x) + " " + std::to_string(screen.y) + " click 3";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> labels;
    DispatchUntil([&] { return !(labels = OpenMenuLabels()).empty(); });
    return labels;
  }

  static std::int32_t CountIn(IUserTable* database, std::int32_t folder) {
    CComPtr<ILIFolder> target;
    if (database->GetFolder(folder, &target) != S_OK) return -1;
    CComPtr<ILIRecordCollection> records;
    target->GetRecords("", -1, &records);
    std::int32_t count = 0;
    if (records) records->GetCount(&count);
    return count;
  }

  Folivex::Test::WindowManager manager_;
  Folivex::Test::LoopbackHttpServer server_;
  Folivex::Test::MessageBoxAnswerer boxes_;
};

TEST_F(WebCaptureProgramTest, APageIsClippedAndItsCitationsImportedFromTheFeedReadersBrowser) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  ASSERT_FALSE(FindClassEntryByProgId(kMenuIEVersionIndependentProgId).has_value());
  ASSERT_NO_FATAL_FAILURE(PluginButton(frame, CSetupPluginDlg::kInstallIEId, "成功安装IE插件！"));
  ASSERT_TRUE(FindClassEntryByProgId(kMenuIEVersionIndependentProgId).has_value());

  // The page in the feed reader's web tab, typed into its address box.
  frame->OnSelectRibbonTab(17);
  auto* feed = FindDescendant<CRssFrameWnd>(frame);
  ASSERT_TRUE(feed);
  ASSERT_TRUE(DispatchUntil([&] { return feed->IsShownOnScreen(); }));
  feed->GetAddressBox()->SetValue(wxString::FromUTF8(server_.BaseUrl() + "/page.htm"));
  wxCommandEvent enter(wxEVT_TEXT_ENTER, CRssFrameWnd::kAddressBoxId);
  enter.SetEventObject(feed->GetAddressBox());
  feed->GetAddressBox()->GetEventHandler()->ProcessEvent(enter);
  wxWebView* view = nullptr;
  ASSERT_TRUE(DispatchUntil([&] {
    view = feed->GetCurrentView() ? feed->GetCurrentView()->GetBrowser() : nullptr;
    return view && view->GetCurrentTitle().utf8_string() == "心衰文献" &&
           Folivex::Test::EvaluateInView(view, "document.readyState") == "complete";
  })) << "the page did not load";
  Settle(view);

  // 网摘格式保存全部网页, another folder chosen in the save dialog.
  const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  ASSERT_TRUE(database);
  std::string chosenPath;
  OnModal<FolIO::FolderChooserDlg> chooser(
      [](FolIO::FolderChooserDlg& dialog) { Folivex::Test::PickChooserFolder(dialog, "网络资料"); });
  OnModal<CNetSaveDlg> save([&](CNetSaveDlg& dialog) {
    auto* title = static_cast<wxTextCtrl*>(dialog.FindWindow(CNetSaveDlg::IDC_TITLE));
    EXPECT_EQ(title->GetValue().utf8_string(), "心衰文献");
    title->SetValue(wxString::FromUTF8("心衰文献 剪辑"));
    Press(dialog, CNetSaveDlg::IDC_SELECT_FOLDER);
    chosenPath = static_cast<wxTextCtrl*>(dialog.FindWindow(CNetSaveDlg::IDC_FOLDER))->GetValue().utf8_string();
    EXPECT_EQ(title->GetValue().utf8_string(), "心衰文献 剪辑") << "the typed title survives the choice";
    Folivex::Test::SaveWindowScreenshot(&dialog, "web-capture-save-dialog.png");
    Press(dialog, wxID_OK);
  });
  const std::vector<std::string> labels = RightClick(view, "p");
  for (const auto& entry : CCaptureMenu::kEntries) {
    std::string label = entry.caption;
    std::replace(label.begin(), label.end(), '&', '_');
    EXPECT_TRUE(HasMenuEntry(labels, label)) << label;
  }
  SaveScreenshot(frame, "web-capture-context-menu.png");
  ASSERT_TRUE(ChooseOpenMenuEntry("网摘格式保存全部网页"));
  ASSERT_TRUE(DispatchUntil([&] { return save.Count() == 1; }));
  EXPECT_EQ(chooser.Count(), 1);
  EXPECT_TRUE(chosenPath.ends_with("网络资料")) << chosenPath;

  // The clip in the chosen folder, the literature page on the last import.
  std::string lastImport;
  ASSERT_TRUE(DispatchUntil([&] {
    lastImport.clear();
    database->GetNamedValue("LastImportIDs", &lastImport);
    return !lastImport.empty();
  }));
  CComPtr<ISharedSettings> settings;
  ASSERT_EQ(CreateInstance(CLSID_SharedSettings, &settings), S_OK);
  Variant remembered;
  ASSERT_EQ(settings->GetValue("_IE_NetSave_Folder_", &remembered), S_OK);
  CComPtr<ILIFolder> folder;
  ASSERT_EQ(database->GetFolder(static_cast<std::int32_t>(remembered.UIntValue()), &folder), S_OK);
  std::string folderName;
  folder->GetName(&folderName);
  EXPECT_EQ(folderName, "网络资料");
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(DispatchUntil([&] {
    return list->IsShownOnScreen() && list->GetItemCount() == 1 && list->GetRecordId(0) == std::stoi(lastImport);
  })) << "the literature page does not show the clip";
  // The record view follows without a click.
  auto* preview = FindDescendant<CFormatView>(frame);
  ASSERT_TRUE(preview);
  EXPECT_TRUE(DispatchUntil([&] { return preview->GetShownUrl().starts_with("folivex://local/NETID:"); }))
      << "the record view stays on " << preview->GetShownUrl();
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "web-capture-literature-page.png");

  // A click on the clip shows its pack, with the server stopped: the
  // picture, the style sheet and the frame come from the pack.
  server_.Stop();
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(0, row));
  ClickAt(list->ClientToScreen(row.GetPosition() + wxPoint(row.width / 2, row.height / 2)));
  ASSERT_TRUE(DispatchUntil([&] {
    return preview->IsShownOnScreen() && preview->GetShownUrl().starts_with("folivex://local/NETID:");
  })) << "the clip's snapshot is not shown: " << preview->GetShownUrl();
  wxWebView* shown = preview->GetWebView();
  const auto inSnapshot = [&](const std::string& script) { return Folivex::Test::EvaluateInView(shown, script); };
  EXPECT_TRUE(DispatchUntil([&] {
    return inSnapshot("(function(){const i=document.images[0];return i&&i.complete&&i.naturalWidth>0?'shown':'';})()") ==
               "shown" &&
           inSnapshot("getComputedStyle(document.querySelector('p')).color") == "rgb(170, 0, 0)" &&
           inSnapshot("(function(){const f=document.querySelector('iframe');const d=f&&f.contentDocument;"
                      "return d&&d.body?d.body.textContent:'';})()") == "in the frame";
  })) << "picture, style and frame: " << inSnapshot("document.documentElement.outerHTML");
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "web-capture-snapshot-offline.png");

  // The pack holds the page, its picture, style sheet and frame.
  fs::path pack;
  for (const auto& entry : fs::recursive_directory_iterator(folder_.Path()))
    if (entry.path().extension() == ".kni") pack = entry.path();
  ASSERT_FALSE(pack.empty()) << "no pack was stored";
  EXPECT_EQ(pack.filename().string(), "心衰文献 剪辑.kni");
  CSnapshotPack snapshot;
  ASSERT_TRUE(snapshot.Open(pack));
  for (const char* entry : {"Content.htm", "__Content__/pic.gif", "__Content__/site.css", "__Content__/frame.htm"})
    EXPECT_TRUE(snapshot.HasEntry(entry)) << entry;
  server_.Start();

  // 题录格式保存选中内容 with the citation selected: the engine imports it.
  frame->OnSelectRibbonTab(17);
  ASSERT_TRUE(DispatchUntil([&] { return view->IsShownOnScreen(); }));
  Settle(view);
  Folivex::Test::EvaluateInView(view,
                                "(function(){const r=document.createRange();r.selectNodeContents("
                                "document.getElementById('ris'));const s=getSelection();s.removeAllRanges();"
                                "s.addRange(r);return 'ok';})()");
  const std::int32_t before = CountIn(database.Get(), 2);
  // Each time the engine's import window lists the citation and its folder;
  // the user closes it, then imports while the database refuses the record
  // (nothing is stored, the failure is shown), then imports.
  int runs = 0;
  std::vector<std::string> listed;
  std::string told;
  OnModal<FolIO::ImportConfirmDlg> import([&](FolIO::ImportConfirmDlg& dialog) {
    ++runs;
    auto* records = dynamic_cast<wxListCtrl*>(wxWindow::FindWindowByName("records", &dialog));
    ASSERT_TRUE(records);
    listed.clear();
    for (long i = 0; i < records->GetItemCount(); ++i) listed.push_back(records->GetItemText(i).utf8_string());
    told = dialog.FindWindowByName("told", &dialog)->GetLabel().utf8_string();
    if (runs == 1) {
      Folivex::Test::SaveWindowScreenshot(&dialog, "web-capture-import-window.png");
      dialog.Close();
    } else {
      Press(dialog, FolIO::ImportConfirmDlg::kImportId);
    }
  });
  const auto importSelection = [&] {
    ASSERT_TRUE(HasMenuEntry(RightClick(view, "#ris"), "题录格式保存选中内容"));
    ASSERT_TRUE(ChooseOpenMenuEntry("题录格式保存选中内容"));
  };
  ASSERT_NO_FATAL_FAILURE(importSelection());
  ASSERT_TRUE(DispatchUntil([&] { return runs == 1 && import.Count() == 1; })) << "the import window did not open";
  EXPECT_EQ(listed, std::vector<std::string>{"Captured citation"});
  EXPECT_NE(told.find("1条题录"), std::string::npos) << told;
  EXPECT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_EQ(CountIn(database.Get(), 2), before) << "closing the window imported";

  CComPtr<IUnknown> connection;
  ASSERT_EQ(database->GetConnection(&connection), S_OK);
  const CComQIPtr<ISqlDatabase> sql(connection);
  ASSERT_TRUE(sql);
  ASSERT_EQ(sql->Execute("CREATE TRIGGER planted BEFORE INSERT ON Literature WHEN NEW.Title='Captured citation' "
                         "BEGIN SELECT RAISE(ABORT,'planted failure'); END"),
            S_OK);
  const std::size_t boxesBefore = boxes_.texts.size();
  ASSERT_NO_FATAL_FAILURE(importSelection());
  ASSERT_TRUE(DispatchUntil([&] { return runs == 2 && boxes_.texts.size() >= boxesBefore + 2; }))
      << "the failure was not shown";
  EXPECT_NE(boxes_.texts.back().find("planted failure"), std::string::npos) << boxes_.texts.back();
  EXPECT_TRUE(boxes_.texts.back().starts_with("脚本运行错误：")) << boxes_.texts.back();
  EXPECT_EQ(CountIn(database.Get(), 2), before) << "a failed import left records";
  ASSERT_EQ(sql->Execute("DROP TRIGGER planted"), S_OK);

  ASSERT_NO_FATAL_FAILURE(importSelection());
  ASSERT_TRUE(DispatchUntil([&] { return runs == 3 && CountIn(database.Get(), 2) == before + 1; }))
      << "the citation was not imported";
  // The literature page, still on the last import, lists the citation in
  // place of the clip, and the record view, hidden with its page, shows it.
  std::string citation;
  database->GetNamedValue("LastImportIDs", &citation);
  ASSERT_NE(citation, lastImport);
  EXPECT_TRUE(DispatchUntil([&] {
    return list->GetItemCount() == 1 && list->GetRecordId(0) == std::stoi(citation) &&
           preview->GetShownUrl().starts_with("folivex://local/Literature?");
  })) << "the list holds " << list->GetItemCount() << " rows, the first " << list->GetRecordId(0)
      << ", the record view shows " << preview->GetShownUrl();

  // Uninstalled, the menu has no capture entries.
  ASSERT_NO_FATAL_FAILURE(PluginButton(frame, CSetupPluginDlg::kUninstallIEId, "成功卸载IE插件！"));
  frame->OnSelectRibbonTab(17);
  const std::vector<std::string> after = RightClick(view, "p");
  EXPECT_FALSE(after.empty());
  EXPECT_FALSE(HasMenuEntry(after, "网摘格式")) << "entries stay after uninstalling";
  EXPECT_FALSE(HasMenuEntry(after, "题录格式"));
  CloseOpenMenu();
  Close();
}

}  // namespace
