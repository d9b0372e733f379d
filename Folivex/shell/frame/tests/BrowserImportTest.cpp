// The browser search's imports in the running program, as a user meets
// them: a site picked in the search tree, records ticked on its result
// page, the page's import button, the notice, and its link to what came in.
// The sites are fixture pages on 127.0.0.1; the engine's test plug-in
// stands in for the PubMed plug-in, and Web of Science's export is faked
// beside its page.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <map>
#include <mutex>

#include <wx/display.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LILeftFolderWnd.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/ui/MessageBox.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/PaintWait.h"
#include "tests/support/ToolkitLogCatcher.h"
#include "tests/support/WebViewScript.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

std::string Html(const std::string& title, const std::string& body, const std::string& bodyAttributes = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body" +
         bodyAttributes + ">" + body + "</body></html>";
}

class BrowserImportTest : public Folivex::Test::AppStartFixture {
 protected:
  BrowserImportTest() {
    std::filesystem::create_directories(folder_.Path() / "Plugins");
    std::filesystem::copy_file(ONLINE_SEARCH_PUBMED, folder_.Path() / "Plugins" / "PubMed.ipm");
    folder_.CopyFromBuild("image");
  }

  static void ClickAt(const wxPoint& screen) { EXPECT_TRUE(Folivex::Test::ClickOnScreen(screen)); }
  // A real click on the centre of the page's element that `selector` finds.
  static void ClickInPage(wxWebView* web, const std::string& selector) {
    const std::string centre = Folivex::Test::EvaluateInView(
        web, "var r=document.querySelector(\"" + selector + "\").getBoundingClientRect();"
             "String(Math.round(r.left+r.width/2))+','+String(Math.round(r.top+r.height/2))");
    const std::size_t comma = centre.find(',');
    ASSERT_NE(comma, std::string::npos) << centre;
    ClickAt(web->ClientToScreen(wxPoint(std::atoi(centre.c_str()), std::atoi(centre.c_str() + comma + 1))));
  }
  static CPopupNotice* ShownNotice() {
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* notice = dynamic_cast<CPopupNotice*>(window); notice && notice->IsShown()) return notice;
    return nullptr;
  }

  // Opens the site's tab from the search tree; its page once changed.
  CLIBrowserSearchFrmWnd* OpenFromTree(CMainFrame* frame, int site) {
    frame->OnSelectRibbonTab(12);
    auto* tree = dynamic_cast<CLISearchFolderView*>(frame->GetLeftView()->GetPane(CLeftView::kSearchTree));
    EXPECT_TRUE(tree);
    if (!tree) return nullptr;
    EXPECT_TRUE(DispatchUntil([&] { return tree->IsShownOnScreen(); }));
    Settle(tree);
    CLIBrowserTabsView* tabs = tree->GetSearchWindow()->GetBrowserPage();
    const int before = tabs->GetTabCount();
    wxRect node;
    EXPECT_TRUE(tree->GetBoundingRect(tree->FindItemByData(site), node, true));
    ClickAt(tree->ClientToScreen(node.GetPosition() + wxPoint(10, node.height / 2)));
    EXPECT_TRUE(DispatchUntil([&] { return tabs->GetTabCount() == before + 1; })) << "no tab for " << site;
    auto* page = dynamic_cast<CLIBrowserSearchFrmWnd*>(tabs->GetView(before - 1));
    if (!page) return nullptr;
    wxWebView* web = page->GetView()->GetWebView();
    EXPECT_TRUE(Folivex::Test::DispatchUntil(
        [&] { return Folivex::Test::EvaluateInView(web, "String(!!document.getElementById('folivexid'))") == "true"; }))
        << "the page got no buttons";
    Settle(web);
    return page;
  }

  static std::string FolderName(std::int32_t id) {
    CComPtr<ILIFolder> folder;
    std::string name;
    if (SUCCEEDED(GetSysManager()->GetDatabase()->GetFolder(id, &folder)) && folder) folder->GetName(&name);
    return name;
  }

  // Where a record is filed, told from the tab's folder: "" for that folder,
  // the names down from it ("插件\子目录") for a folder below it, and
  // "elsewhere <ids>" for anything else.
  static std::string FiledUnder(std::int32_t liid, std::int32_t tabFolder) {
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    std::string ids;
    database->GetRecordFolders(liid, &ids);
    CComPtr<ILIFolder> folder;
    if (ids.find(',') != std::string::npos || FAILED(database->GetFolder(std::atoi(ids.c_str()), &folder)) || !folder)
      return "elsewhere " + ids;
    std::string trail;
    for (;;) {
      std::int32_t id = 0;
      folder->GetId(&id);
      if (id == tabFolder) return trail;
      std::string name;
      folder->GetName(&name);
      trail = trail.empty() ? name : name + "\\" + trail;
      CComPtr<ILIFolder> parent;
      if (folder->GetParent(&parent) != S_OK || !parent) return "elsewhere " + ids;
      folder = parent;
    }
  }

  // The notice's link, clicked: the literature page lists what came in,
  // each record by its title with where it was filed (FiledUnder). The
  // pointer rests first where the notice comes up, in the screen's corner,
  // as a user's hand on the way to it: the notice does not close under it.
  void FollowNotice(CMainFrame* frame, const std::string& shot, std::int32_t tabFolder,
                    const std::map<std::string, std::string>& filed) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    wxUIActionSimulator().MouseMove(work.GetRight() - 4, work.GetBottom() - CPopupNoticeLayout::kAboveCorner - 4);
    ASSERT_TRUE(Folivex::Test::DispatchInput());
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return ShownNotice() != nullptr; }, "the import notice"));
    CPopupNotice* notice = ShownNotice();
    const wxWeakRef<wxWindow> alive(notice);
    Settle(notice);
    Settle(frame);
    Folivex::Test::SaveWindowScreenshot(frame, shot + "-page.png");
    const auto link = notice->Layout().LinkRect();
    // The notice shows its message in black and, where it is clicked, its
    // link in blue, over its own background: a gradient from light blue to
    // white above the link's light strip. The background is read beside the
    // text on each row (the gradient runs down) and must be the notice's, so
    // that a window that is not drawn (black) shows no message.
    const auto text = notice->Layout().TextRect();
    const auto light = [](const wxImage& image, int x, int y) {
      return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 450 &&
             image.GetBlue(x, y) >= image.GetRed(x, y);
    };
    const auto count = [&](const wxImage& image, const auto& rect, const auto& wanted) {
      int pixels = 0;
      for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, image.GetHeight()); ++y) {
        if (!light(image, 3, y)) continue;
        for (int x = std::max(rect.left, 0); x < std::min(rect.right, image.GetWidth()); ++x)
          if (wanted(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) ++pixels;
      }
      return pixels;
    };
    int background = 0;
    int textStrokes = 0;
    int linkStrokes = 0;
    const auto drawn = [&] {
      // Read from the screen: reading the window itself runs events. Where
      // the display has the notice: the position the window keeps may be
      // the one it had before the manager mapped it.
      const wxImage shown =
          Folivex::Test::CaptureScreenArea(wxRect(notice->ClientToScreen(wxPoint(0, 0)), notice->GetClientSize()));
      background = 0;
      for (int y = 2; y < std::min(text.bottom, shown.GetHeight()); ++y) background += light(shown, 3, y) ? 1 : 0;
      textStrokes = count(shown, text, [](int r, int g, int b) { return r + g + b < 200; });
      linkStrokes = count(shown, link, [](int r, int g, int b) { return b > 180 && r < 100 && g < 100; });
      return background == std::min(text.bottom, shown.GetHeight()) - 2 && textStrokes > 50 && linkStrokes > 10;
    };
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return !alive || !notice->IsShown() || drawn(); },
                        "the notice's message and link drawn over its background", [&] {
                          return std::to_string(background) + " rows of background, " + std::to_string(textStrokes) +
                                 " pixels of message, " + std::to_string(linkStrokes) + " of the link";
                        }));
    ASSERT_TRUE(alive && notice->IsShown())
        << "the notice went under the pointer with " << textStrokes << " pixels of message, " << linkStrokes
        << " of the link drawn";
    Folivex::Test::SaveWindowScreenshot(notice, shot + "-notice.png");
    ASSERT_TRUE(Folivex::Test::ClickOnWindow(
        notice, [&] { return notice->ClientToScreen(wxPoint((link.left + link.right) / 2, (link.top + link.bottom) / 2)); },
        "the notice's link", 1, [&] { return !alive || !notice->IsShown(); }));
    CLIReportWnd* list = CLIReportWnd::GetRegistered();
    ASSERT_TRUE(list);
    const int records = static_cast<int>(filed.size());
    ASSERT_TRUE(DispatchUntil([&] { return list->IsShownOnScreen() && list->GetItemCount() == records; }))
        << list->GetItemCount() << " rows";
    std::map<std::string, std::string> seen;
    for (int row = 0; row < records; ++row) {
      CComPtr<ILIRecord> record;
      ASSERT_EQ(GetSysManager()->GetDatabase()->GetRecord(list->GetRecordId(row), nullptr, &record), S_OK);
      Variant title;
      record->GetField(Variant("Title"), &title);
      seen[title.Type() == VT_BSTR ? title.StringValue() : ""] = FiledUnder(list->GetRecordId(row), tabFolder);
    }
    EXPECT_EQ(seen, filed);
    Settle(frame);
    Folivex::Test::SaveWindowScreenshot(frame, shot + "-records.png");
  }

  // A real click on the page's import button and the user's 导入 in the
  // program's question, the button clicked as a hand does once it takes
  // clicks; the box as the user saw it is kept as `shot`. What the box asked.
  std::string ClickAndImport(wxWebView* web, const std::string& selector, const std::string& shot) {
    std::string asked;
    answer_ = [this, shot, &asked](CMessageBox& box) {
      const wxWeakRef<CMessageBox> alive(&box);
      wxWindow* text = box.FindWindow(CMessageBox::kTextId);
      asked = (text ? text->GetLabel().utf8_string() : std::string()) + "|" + box.GetTitle().utf8_string();
      std::erase(asked, '\n');
      wxWindow* yes = box.FindWindow(IDOK);
      ASSERT_TRUE(yes);
      // Over the main window, as it came: 导入 greyed for a moment.
      Settle(&box);
      Folivex::Test::SaveScreenArea(wxGetTopLevelParent(box.GetParent())->GetScreenRect(), shot + "-ask.png");
      EXPECT_TRUE(manager_.IsAbove(&box, wxGetTopLevelParent(box.GetParent())));
      ASSERT_TRUE(Folivex::Test::WaitFor([&] { return yes->IsEnabled(); }, "导入 taking clicks"));
      ASSERT_TRUE(Folivex::Test::ClickOnWindow(
          yes, [&] { return yes->GetScreenRect().GetPosition() + yes->GetSize() / 2; }, "导入", 1,
          [&] { return !alive || !alive->IsShown(); }));
    };
    ClickInPage(web, selector);
    EXPECT_TRUE(Folivex::Test::WaitFor([&] { return !answer_; }, "the question whether to import"));
    answer_ = nullptr;
    return asked;
  }

  Folivex::Test::WindowManager manager_;
  // What answers the program's next box; the fixture's user does not wait
  // for one.
  std::function<void(CMessageBox&)> answer_;
  // No other box may stand in the way of these roads: one that comes up
  // fails the test and goes, so the test ends instead of waiting for a
  // user. The fixture's watchdog looks once, after a minute, which a loaded
  // machine may pass with nothing wrong.
  Folivex::Test::OnModal<wxDialog> unexpected_{[this](wxDialog& dialog) {
    if (auto* box = dynamic_cast<CMessageBox*>(&dialog); box && answer_) {
      std::exchange(answer_, nullptr)(*box);
      return;
    }
    ADD_FAILURE() << "a dialog came up: " << dialog.GetTitle().utf8_string();
    dialog.EndModal(wxID_CANCEL);
  }};
  Folivex::Test::ToolkitLogCatcher toolkitLog_;
};

TEST_F(BrowserImportTest, TickedRecordsOfPubmedAndWebOfScienceReachTheTabsFolder) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  Folivex::Test::LoopbackHttpServer pubmed, exporter;
  std::string records;
  for (const char* id : {"31001", "31002", "31003"})
    records += std::string("<div class=\"rslt\"><input type=\"checkbox\" name=\"EntrezSystem2.PEntrez.Pubmed."
                           "Pubmed_ResultsPanel.Pubmed_RVDocSum.uid\" value=\"") + id +
               "\"><p class=\"title\"><a href=\"#\">Record " + id +
               "</a></p><dl class=\"rprtid\"><dt>PMID:</dt><dd>" + id + "</dd></dl></div>";
  const std::string pubmedPage =
      Html("PubMed fixture", "<div id=\"maincontent\" class=\"col seven_col\"><div class=\"title_and_pager\">"
                             "Results</div><div>" + records + "</div></div>");
  pubmed.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(pubmedPage, "text/html; charset=utf-8");
  });
  pubmed.Start();
  std::string wosRecords;
  for (const char* value : {"1", "2"})
    wosRecords += std::string("<div id=\"RECORD_") + value + "\"><input type=\"checkbox\" "
                  "name=\"marked_list_candidates\" value=\"" + value + "\"><span class=\"smallV110\">Record " +
                  value + "</span></div>";
  const std::string wosPage = Html(
      "Web of Science",
      "<form id=\"output_form\" name=\"output_form\" method=\"post\" action=\"/OutboundService.do?action=go\">"
      "<input type=\"radio\" name=\"record_select_type\" value=\"selrecords\">"
      "<input type=\"radio\" name=\"fields_selection\" value=\"AU\"><input type=\"radio\" name=\"fields_selection\" "
      "value=\"PMID AU TI\"><input type=\"checkbox\" name=\"fullrec_fields_option\" value=\"CR\">"
      "<input type=\"submit\" id=\"saveToRef\" value=\"保存\"></form><div id=\"records_chunks\"><div>head</div>"
      "<div><div>" + wosRecords + "</div></div></div>",
      " class=\"NEWsummaryPage\"");
  Folivex::Test::LoopbackHttpServer wosSite;
  wosSite.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(wosPage, "text/html; charset=utf-8");
  });
  std::mutex mutex;
  std::string posted;
  wosSite.Post("/OutboundService.do", [&](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(mutex);
      posted = request.body;
    }
    response.set_content("<html><body><table><tr><td class=\"NEWpersContainer\"><input id=\"SID\" value=\"s1\">"
                         "</td></tr></table></body></html>",
                         "text/html; charset=utf-8");
  });
  wosSite.Start();
  exporter.Post("/ETS/saveDataToRef.do", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("FN Web of Science\nVR 1.0\nPT J\nAU Wang, W\nTI 支气管哮喘的治疗\nSO 中华结核和呼吸杂志\n"
                         "PY 2019\nER\n\nPT J\nAU Zhao, Z\nTI Asthma in children\nSO THORAX\nPY 2018\nER\n\nEF\n",
                         "text/plain; charset=utf-8");
  });
  exporter.Start();
  folder_.WriteFile("folivexcfg.ini", "[Quillet]\nBrowserPubmed=" + pubmed.BaseUrl() +
                                          "\nBrowserWebOfScience=" + wosSite.BaseUrl() + "/summary" +
                                          "\nBrowserWebOfScienceApp=" + wosSite.BaseUrl() +
                                          "\nBrowserWebOfScienceExport=" + exporter.BaseUrl() + "\n");
  if (!std::filesystem::exists(folder_.Path() / "Xslt" / "FolivexPage.js")) folder_.CopyFromBuild("Xslt");
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";

  // PubMed: two records ticked, the page's import button.
  CLIBrowserSearchFrmWnd* page = OpenFromTree(frame, 31);
  ASSERT_TRUE(page);
  const std::int32_t folder = page->m_nTargetFolderId;
  wxWebView* web = page->GetView()->GetWebView();
  ClickInPage(web, "input[value='31001']");
  ClickInPage(web, "input[value='31003']");
  EXPECT_EQ(ClickAndImport(web, "img[title='保存此页选择题录到Folivex']", "browser-import-pubmed"),
            "将本页选中的2条题录导入到“" + FolderName(folder) + "”？|询问");
  // The test plug-in brings its three records whatever it is handed; its
  // second names a folder path of its own, which goes below the tab's folder.
  FollowNotice(frame, "browser-import-pubmed", folder,
               {{"插件题录一", ""}, {"插件题录二", "插件\\子目录"}, {"Plugin record three", ""}});
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  std::vector<std::string> remarks;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    CComPtr<ILIRecord> record;
    ASSERT_EQ(GetSysManager()->GetDatabase()->GetRecord(list->GetRecordId(row), nullptr, &record), S_OK);
    Variant remark;
    record->GetField(Variant("Remark"), &remark);
    if (remark.Type() == VT_BSTR) remarks.push_back(remark.StringValue());
  }
  EXPECT_EQ(remarks, std::vector<std::string>{"31001,31003"}) << "the ticked ids went to the plug-in";

  // Web of Science: both records ticked, the list's import button.
  page = OpenFromTree(frame, 34);
  ASSERT_TRUE(page);
  web = page->GetView()->GetWebView();
  ClickInPage(web, "input[value='1']");
  ClickInPage(web, "input[value='2']");
  EXPECT_EQ(ClickAndImport(web, "img[title='保存此页选择题录到Folivex']", "browser-import-wos"),
            "将本页选中的2条题录导入到“" + FolderName(page->m_nTargetFolderId) + "”？|询问");
  FollowNotice(frame, "browser-import-wos", page->m_nTargetFolderId,
               {{"支气管哮喘的治疗", ""}, {"Asthma in children", ""}});
  {
    std::lock_guard lock(mutex);
    EXPECT_NE(posted.find("fromby=self"), std::string::npos) << posted;
  }
  Close();
  const std::vector<std::string> shown = toolkitLog_.Shown();
  EXPECT_TRUE(shown.empty()) << "the toolkit would have shown: " << shown.front();
}

}  // namespace
