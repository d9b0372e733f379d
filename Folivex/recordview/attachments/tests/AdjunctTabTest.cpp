// The tab "全文和附件" on a literature page of its own over a fixture
// database: files added through the page frame's buttons and by dropping,
// previews, opening through the program's one opener, deleting, and large
// files copied behind the wait box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

#include <sys/stat.h>

#include <httplib.h>

#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/attachments/AdjunctList.h"
#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Folivex/recordview/attachments/AdjunctWnd.h"
#include "Folivex/recordview/attachments/AttachmentCopy.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/recordview/pane/LiteratureDlg.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/recordview/pane/tests/RecordPaneFixture.h"
#include "Folivex/ui/ExternalOpener.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Folivex/ui/tests/RecordingLauncher.h"
#include "SRC/DHTMLCtrl.h"
#include "tests/support/EventWait.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using namespace RecordPaneTest;

using Folivex::Test::RecordingLauncher;
namespace fs = std::filesystem;

class AdjunctTab : public RecordPaneFixture {
 protected:
  void SetUp() override {
    RecordPaneFixture::SetUp();
    previousLauncher = SetExternalLauncher(&launcher);
    CAdjunctList::SetFileDialogs(
        [this](wxWindow*, const std::string& filter) {
          filters.push_back(filter);
          return chosen;
        },
        [this](wxWindow*, const std::string& folder, const std::string& name, const std::string& filter) {
          filters.push_back(filter);
          saveProposals.push_back(folder + "|" + name);
          return saveTarget;
        });
    pdf = home.WriteFile("papers/Smith 2020.pdf", "%PDF-1.4\n").string();
    notes = home.WriteFile("papers/读书笔记.txt", "笔记").string();
    png = home.WriteFile("papers/Figure 1.png", "\x89PNG\r\n").string();
    jpg = home.WriteFile("papers/photo.JPG", "\xFF\xD8\xFF").string();
    tool = home.WriteFile("papers/tool.sh", "#!/bin/sh\n").string();
  }

  void TearDown() override {
    CAdjunctList::SetFileDialogs({}, {});
    SetExternalLauncher(previousLauncher);
    RecordPaneFixture::TearDown();
  }

  void OpenPage() {
    RecordPaneFixture::OpenPage();
    if (HasFatalFailure()) return;
    attachments = FindDescendant<CAdjunctWnd>(panel);
    ASSERT_NE(attachments, nullptr);
    rows = attachments->GetList();
  }

  // A page frame button, as a click sends it.
  void ClickFrameButton(int id) {
    wxCommandEvent event(wxEVT_TOOL, id);
    tabs->GetPageFrame()->GetEventHandler()->ProcessEvent(event);
    Drain();
  }

  // The list as it reads: group captions and titles, one per row.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (int row = 0; row < rows->GetRowCount(); ++row)
      texts.push_back((rows->IsGroupRow(row) ? "# " : "") + rows->GetRowText(row));
    return texts;
  }

  int RowTitled(const std::string& title) const {
    for (int row = 0; row < rows->GetRowCount(); ++row)
      if (!rows->IsGroupRow(row) && rows->GetRowText(row) == title) return row;
    return -1;
  }

  std::string Count(std::int32_t liid, const std::string& condition = "1") const {
    return Scalar("SELECT COUNT(*) FROM Adjunct WHERE LIID=" + std::to_string(liid) + " AND " + condition);
  }

  RecordingLauncher launcher;
  IExternalLauncher* previousLauncher = nullptr;
  std::vector<std::string> chosen;
  std::string saveTarget;
  std::vector<std::string> filters;
  std::vector<std::string> saveProposals;
  std::string pdf, notes, png, jpg, tool;
  CAdjunctWnd* attachments = nullptr;
  CAdjunctList* rows = nullptr;
};

TEST_F(AdjunctTab, FilesAddedByButtonAndDropPreviewedOpenedAndDeleted) {
  const std::int32_t folder = AddFolder(1, "附件");
  const Ids ids = AddRecords(folder, 3);
  OpenPage();
  ShowFolder(folder, 3);
  MakeCurrent(ids[1]);

  // A record without attachments shows the placeholder page.
  tabs->OnTabClick(3);
  Drain();
  ASSERT_EQ(tabs->GetCurSel(), 3);
  EXPECT_TRUE(attachments->IsShownOnScreen());
  EXPECT_EQ(attachments->GetShownPage(), (home.Path() / "Xslt/AddAdjunct.htm").string());
  EXPECT_TRUE(Shown().empty());

  // The page frame's buttons add to the current record.
  chosen = {pdf, notes};
  ClickFrameButton(CLIFrameWnd::kInsertFullText);
  chosen = {png};
  ClickFrameButton(CLIFrameWnd::kAddPicture);
  chosen = {notes};
  ClickFrameButton(CLIFrameWnd::kAddRelatedFile);
  EXPECT_EQ(filters, (std::vector<std::string>{
                         "所有文件(*.*)|*.*|",
                         "所有图像文件(*.bmp;*.jpg;*.gif;*.png)|*.bmp;*.jpg;*.gif;*.png|所有文件(*.*)|*.*|",
                         "所有文件(*.*)|*.*|"}));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"# 全文文件", "Smith 2020", "读书笔记", "# 链接文件", "读书笔记",
                                               "# 相关图片", "Figure 1"}));
  EXPECT_EQ(Count(ids[1]), "4");
  EXPECT_EQ(Count(ids[1], "Tag=" + std::to_string(0x8001)), "2");
  EXPECT_EQ(Count(ids[0]), "0");
  // No PDF reader in the pane: nothing previewed on load.
  EXPECT_EQ(attachments->GetShownPage(), "about:blank");

  // A web link of the record is listed in a group of its own, last.
  CComPtr<ILIRecord> record;
  ASSERT_EQ(db->GetRecord(ids[1], nullptr, &record), S_OK);
  ASSERT_EQ(record->AddAdjunct("网址", Variant("https://example.invalid"), "", 3, nullptr), S_OK);
  attachments->LoadAttachments();
  EXPECT_EQ(rows->GetRowCount(), 9);
  EXPECT_EQ(Shown().back(), "网址");

  // Dropping several files adds the first only, a picture as a picture; the
  // placeholder's own picture adds nothing.
  attachments->OnDropFiles({jpg, pdf});
  attachments->OnDropFiles({(home.Path() / "XSLT/addadjunct.jpg").string()});
  EXPECT_GE(RowTitled("photo"), 0);
  EXPECT_EQ(rows->GetRowCount(), 10);
  EXPECT_EQ(Count(ids[1], "Tag=" + std::to_string(0x8004)), "2");
  EXPECT_EQ(attachments->GetShownPage(), jpg);

  // A single click previews a picture; a document is not previewed.
  rows->OnClick(RowTitled("Figure 1"));
  rows->OnTimer(CAdjunctList::kPreviewTimer);
  const std::string previewed = rows->GetAttachment(RowTitled("Figure 1"))->link;
  EXPECT_EQ(attachments->GetShownPage(), previewed);
  rows->OnClick(RowTitled("Smith 2020"));
  rows->OnTimer(CAdjunctList::kPreviewTimer);
  EXPECT_EQ(attachments->GetShownPage(), previewed);
  Folivex::Test::SaveWindowScreenshot(frame, "attachments_tab.png");

  // Opening goes through the program's opener.
  rows->OnDoubleClick(RowTitled("Smith 2020"));
  rows->OnTimer(CAdjunctList::kDoubleClickTimer);
  ASSERT_EQ(launcher.opened.size(), 1u);
  EXPECT_EQ(launcher.opened[0], rows->GetAttachment(RowTitled("Smith 2020"))->link);

  // Deleting the previewed picture blanks the pane; the link stays.
  rows->SelectRows({RowTitled("Figure 1"), RowTitled("photo")});
  {
    BoxAnswerer yes(IDYES);
    rows->DeleteSelected();
    EXPECT_EQ(yes.texts, (std::vector<std::string>{"确定要删除选中的2条附件吗？"}));
  }
  EXPECT_EQ(attachments->GetShownPage(), "about:blank");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"# 全文文件", "Smith 2020", "读书笔记", "# 链接文件", "读书笔记",
                                               "# 网址链接", "网址"}));
  EXPECT_EQ(Count(ids[1]), "4");
  EXPECT_EQ(Count(ids[1], "Tag & 15 = 3"), "1");
  EXPECT_FALSE(std::filesystem::exists(previewed));

  // Answering No keeps everything.
  rows->SelectAll();
  EXPECT_EQ(rows->GetSelectedRows(), (std::vector<int>{1, 2, 4, 6}));
  {
    BoxAnswerer no(IDNO);
    rows->DeleteSelected();
  }
  EXPECT_EQ(rows->GetRowCount(), 7);

  // Another record made current while the tab is shown: the tab follows it
  // (the editor, hidden, only keeps it for later).
  MakeCurrent(ids[0]);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(attachments->GetShownPage(), (home.Path() / "Xslt/AddAdjunct.htm").string());
  chosen = {png};
  ClickFrameButton(CLIFrameWnd::kAddPicture);
  EXPECT_EQ(Count(ids[0]), "1");
  EXPECT_EQ(Count(ids[1]), "4");
  MakeCurrent(ids[1]);
  EXPECT_EQ(rows->GetRowCount(), 7);
}

// A record whose only attachments are web links: they are listed with their
// titles and addresses instead of the "no attachments" page, open only as
// web addresses, never in the preview pane, and can be deleted; the page
// comes back when the last one goes, and leaves when a picture arrives.
TEST_F(AdjunctTab, WebLinksAreListedOpenedAndDeleted) {
  const std::int32_t folder = AddFolder(1, "链接");
  const Ids ids = AddRecords(folder, 1);
  CComPtr<ILIRecord> record;
  ASSERT_EQ(db->GetRecord(ids[0], nullptr, &record), S_OK);
  ASSERT_EQ(record->AddAdjunct("全文链接", Variant("https://example.invalid/paper"), "",
                               kAdjunctLink | kAdjunctFreeFullTextLink, nullptr),
            S_OK);
  ASSERT_EQ(record->AddAdjunct("脚本", Variant("javascript:alert(1)"), "", kAdjunctLink, nullptr), S_OK);
  OpenPage();
  ShowFolder(folder, 1);
  MakeCurrent(ids[0]);
  tabs->OnTabClick(3);
  Drain();
  ASSERT_EQ(tabs->GetCurSel(), 3);
  const std::string emptyPage = (home.Path() / "Xslt/AddAdjunct.htm").string();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"# 网址链接", "全文链接", "脚本"}));
  EXPECT_NE(attachments->GetShownPage(), emptyPage);
  EXPECT_EQ(rows->GetAttachment(RowTitled("全文链接"))->link, "https://example.invalid/paper");

  // A click previews nothing; the menu offers neither a folder nor a copy.
  rows->OnClick(RowTitled("全文链接"));
  rows->OnTimer(CAdjunctList::kPreviewTimer);
  EXPECT_EQ(attachments->GetShownPage(), "about:blank");
  rows->SelectRows({RowTitled("全文链接")});
  EXPECT_TRUE(rows->IsCommandEnabled(AdjunctRules::kOpenExternally));
  EXPECT_FALSE(rows->IsCommandEnabled(AdjunctRules::kShowInFolder));
  EXPECT_FALSE(rows->IsCommandEnabled(AdjunctRules::kSaveAs));
  EXPECT_TRUE(rows->IsCommandEnabled(AdjunctRules::kDelete));
  DispatchUntil([&] { return rows->IsShownOnScreen() && rows->GetSize().x > 50; });
  Drain();
  Folivex::Test::SaveWindowScreenshot(frame, "attachments_links.png");

  rows->OnDoubleClick(RowTitled("全文链接"));
  rows->OnTimer(CAdjunctList::kDoubleClickTimer);
  ASSERT_EQ(launcher.opened, (std::vector<std::string>{"https://example.invalid/paper"}));
  {
    BoxAnswerer ok(IDOK);
    rows->OnDoubleClick(RowTitled("脚本"));
    rows->OnTimer(CAdjunctList::kDoubleClickTimer);
    EXPECT_EQ(ok.texts, (std::vector<std::string>{"只能打开以http://或https://开头的网址：javascript:alert(1)"}));
  }
  EXPECT_EQ(launcher.opened.size(), 1u) << "a script address is never handed to the desktop";

  rows->SelectAll();
  {
    BoxAnswerer yes(IDYES);
    rows->DeleteSelected();
    EXPECT_EQ(yes.texts, (std::vector<std::string>{"确定要删除选中的2条附件吗？"}));
  }
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Count(ids[0]), "0");
  EXPECT_EQ(attachments->GetShownPage(), emptyPage);

  // The first picture takes the "no attachments" page away.
  chosen = {png};
  ClickFrameButton(CLIFrameWnd::kAddPicture);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"# 相关图片", "Figure 1"}));
  EXPECT_NE(attachments->GetShownPage(), emptyPage);
}

// The list's "插入全文" is the page frame's command, handed over as a
// message: the file goes to the list's current record.
TEST_F(AdjunctTab, TheListsInsertFullTextAddsToTheCurrentRecord) {
  const std::int32_t folder = AddFolder(1, "附件");
  const Ids ids = AddRecords(folder, 2);
  OpenPage();
  ShowFolder(folder, 2);
  MakeCurrent(ids[1]);
  chosen = {pdf};
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_COMMAND,
              static_cast<WPARAM>(ListCommandIds::kInsertFulltext));
  Drain();
  EXPECT_EQ(tabs->GetCurSel(), 3);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"# 全文文件", "Smith 2020"}));
  EXPECT_EQ(Count(ids[1]), "1");
  EXPECT_EQ(Count(ids[0]), "0");
}

TEST_F(AdjunctTab, ANewRecordSendsTheUserBackToTheFirstTab) {
  const std::int32_t folder = AddFolder(1, "附件");
  AddRecords(folder, 1);
  OpenPage();
  ShowFolder(folder, 1);
  CComPtr<ILIFolder> target;
  ASSERT_EQ(db->GetFolder(folder, &target), S_OK);
  CComPtr<ILIRecord> fresh;
  ASSERT_EQ(target->NewRecord(&fresh), S_OK);
  RecordChangeRequest request;
  request.kind = RecordChangeRequest::kRecordObject;
  request.record = fresh.Get();
  request.show = 1;
  request.force = 1;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), LibraryMessages::WM_RECORD_CHANGED,
              reinterpret_cast<WPARAM>(&request));
  Drain();
  ASSERT_EQ(attachments->EditorRecord().Get(), fresh.Get());

  SendMessage(GetRegisteredWindow(WindowNumbers::LowRightTabsView), RecordViewMessages::WM_SELECT_DETAIL_TAB, 3, 0);
  BoxAnswerer ok(wxID_OK);
  EXPECT_EQ(SendMessage(GetRegisteredWindow(WindowNumbers::AdjunctWnd), RecordViewMessages::WM_TAB_ACTIVATED, 3), -1);
  EXPECT_EQ(ok.texts, (std::vector<std::string>{"请先保存记录的基本信息"}));
  EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST_F(AdjunctTab, ProgramsAreRefusedAndSaveAsCopies) {
  const std::int32_t folder = AddFolder(1, "附件");
  const Ids ids = AddRecords(folder, 1);
  OpenPage();
  ShowFolder(folder, 1);
  MakeCurrent(ids[0]);
  tabs->OnTabClick(3);
  Drain();
  ASSERT_TRUE(rows->AddAttachment(2, tool));
  ASSERT_TRUE(rows->AddAttachment(1, pdf));
  EXPECT_FALSE(rows->AddAttachment(1, "no-folder.pdf"));
  rows->Populate();

  // A related file that is a script is not started.
  rows->SelectRows({RowTitled("tool")});
  EXPECT_TRUE(rows->IsCommandEnabled(AdjunctRules::kOpenExternally));
  {
    BoxAnswerer ok(wxID_OK);
    rows->OpenExternally();
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_NE(ok.texts[0].find("程序或脚本"), std::string::npos) << ok.texts[0];
  }
  EXPECT_TRUE(launcher.opened.empty());

  // "另存为" proposes the name and replaces a file the dialog let it replace.
  rows->SelectRows({RowTitled("Smith 2020")});
  saveTarget = home.WriteFile("out/copy.pdf", "old").string();
  rows->SaveAs();
  EXPECT_EQ(home.ReadFile("out/copy.pdf"), "%PDF-1.4\n");
  EXPECT_EQ(filters.back(), "PDF 文件(*.pdf)|*.pdf|所有文件(*.*)|*.*||");
  EXPECT_NE(saveProposals.back().find("|Smith 2020"), std::string::npos);
  // A copy that fails is reported.
  saveTarget = (home.Path() / "missing-folder/copy.pdf").string();
  {
    BoxAnswerer ok(wxID_OK);
    rows->SaveAs();
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_EQ(ok.texts[0], "复制文件失败：" + saveTarget);
  }

  // A group row selected alone offers neither open nor delete.
  rows->SelectRows({0});
  EXPECT_FALSE(rows->IsCommandEnabled(AdjunctRules::kOpenExternally));
  EXPECT_FALSE(rows->IsCommandEnabled(AdjunctRules::kDelete));
  EXPECT_TRUE(rows->IsCommandEnabled(AdjunctRules::kSelectAll));
}

// A file above the size limit is added only after the question with its
// size; the copy keeps its holes and is no engine transaction's; a copy
// cancelled from its wait box leaves no file and no row.
TEST_F(AdjunctTab, ALargeFileIsAskedForKeptSparseAndACancelLeavesNoFile) {
  const std::int32_t folder = AddFolder(1, "附件");
  const Ids ids = AddRecords(folder, 1);
  OpenPage();
  ShowFolder(folder, 1);
  MakeCurrent(ids[0]);
  tabs->OnTabClick(3);
  Drain();
  const std::optional<FolIO::AttachmentStore> store = CAttachmentCopy::OfOpenDatabase();
  ASSERT_TRUE(store);
  const fs::path big = home.Path() / "papers" / "disk.img";
  {
    std::ofstream(big, std::ios::binary) << "start";
    fs::resize_file(big, 600ull << 20);
    std::fstream file(big, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((600 << 20) - 3);
    file << "end";
  }
  {
    BoxAnswerer no(IDNO);
    EXPECT_FALSE(rows->AddAttachment(1, big.string()));
    ASSERT_EQ(no.texts.size(), 1u);
    EXPECT_EQ(no.texts[0], AdjunctRules::LargeFileQuestion("disk.img", 600ull << 20));
  }
  EXPECT_EQ(Count(ids[0]), "0");
  EXPECT_FALSE(fs::exists(store->Folder() / "disk.img"));
  {
    BoxAnswerer yes(IDYES);
    EXPECT_TRUE(rows->AddAttachment(1, big.string()));
    EXPECT_EQ(yes.texts.size(), 1u);
  }
  EXPECT_EQ(Scalar("SELECT Link||'|'||Tag FROM Adjunct WHERE LIID=" + std::to_string(ids[0])), "disk.img|32769");
  const fs::path kept = store->Folder() / "disk.img";
  EXPECT_EQ(fs::file_size(kept), 600ull << 20);
  struct stat status {};
  ASSERT_EQ(::stat(kept.c_str(), &status), 0);
  EXPECT_LT(status.st_blocks * 512, 1 << 20) << "the holes stay holes";

  // Data throughout: the copy lasts, its box counts up, and 取消 ends it.
  const fs::path dense = home.WriteFile("papers/scan.tif", std::string(200 << 20, 'x'));
  std::vector<std::string> lines;
  bool clicked = false;
  wxTimer probe;
  probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows) {
      wxWindow* button = window->FindWindow(CWaitBox::kCancelId);
      if (clicked || !button || !window->IsShown() || !button->IsEnabled()) continue;
      lines.push_back(window->FindWindow(CWaitBox::kTextId)->GetLabel().utf8_string());
      clicked = true;
      wxCommandEvent click(wxEVT_BUTTON, CWaitBox::kCancelId);
      click.SetEventObject(button);
      button->ProcessWindowEvent(click);
    }
  });
  probe.Start(1);
  EXPECT_EQ(CAttachmentCopy(rows, *store, 0).Copy(dense.string()), std::nullopt);
  probe.Stop();
  EXPECT_TRUE(clicked);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("正在复制附件（", 0), 0u) << lines[0];
  EXPECT_FALSE(fs::exists(store->Folder() / "scan.tif")) << "a cancelled copy leaves no file";
  EXPECT_EQ(Count(ids[0]), "1");
}

// A file dragged out of another window and dropped on the preview pane, the
// pointer moved through the display's test extension: it becomes a picture
// of the record and shows in the pane.
TEST_F(AdjunctTab, AFileDroppedOnThePreviewPaneBecomesAnAttachment) {
  const std::int32_t folder = AddFolder(1, "附件");
  const Ids ids = AddRecords(folder, 1);
  OpenPage();
  ShowFolder(folder, 1);
  MakeCurrent(ids[0]);
  tabs->OnTabClick(3);
  Drain();
  auto* browser = reinterpret_cast<wxWindow*>(attachments->GetPreview()->GetWebView());
  ASSERT_NE(browser, nullptr);

  auto* source = new wxFrame(nullptr, wxID_ANY, "drag source", wxPoint(0, 800), wxSize(200, 120));
  auto* grip = new wxPanel(source);
  grip->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) {
    wxFileDataObject data;
    data.AddFile(wxString::FromUTF8(png));
    wxDropSource drag(data, grip);
    drag.DoDragDrop(wxDrag_CopyOnly);
  });
  source->Show();
  ASSERT_TRUE(DispatchUntil([&] { return grip->IsShownOnScreen(); }));
  Drain();

  // Press on the grip, move over the pane in steps (the drag needs motion to
  // find its target), let go in the middle of the pane.
  const wxPoint from = grip->ClientToScreen(wxPoint(100, 60));
  const wxRect pane = browser->GetScreenRect();
  const wxPoint to(pane.x + pane.width / 2, pane.y + pane.height / 2);
  std::vector<std::function<void(wxUIActionSimulator&)>> steps;
  steps.push_back([&](wxUIActionSimulator& sim) { sim.MouseMove(from); });
  steps.push_back([](wxUIActionSimulator& sim) { sim.MouseDown(); });
  for (int i = 1; i <= 10; ++i)
    steps.push_back([&, i](wxUIActionSimulator& sim) { sim.MouseMove(from + (to - from) * i / 10); });
  steps.push_back([&](wxUIActionSimulator& sim) { sim.MouseMove(to + wxPoint(4, 4)); });
  steps.push_back([&](wxUIActionSimulator& sim) { sim.MouseMove(to); });
  steps.push_back([](wxUIActionSimulator& sim) { sim.MouseUp(); });
  size_t next = 0;
  wxTimer driver;
  // The drag runs its own loop: the steps go on from a timer inside it.
  driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxUIActionSimulator sim;
    if (next < steps.size()) steps[next++](sim);
  });
  driver.Start(60);
  EXPECT_TRUE(DispatchUntil([&] { return Count(ids[0]) == "1" && rows->GetRowCount() == 2; }));
  driver.Stop();
  EXPECT_EQ(next, steps.size());
  EXPECT_EQ(Count(ids[0], "Tag=" + std::to_string(0x8004)), "1");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"# 相关图片", "Figure 1"}));
  EXPECT_EQ(attachments->GetShownPage(), png);
  Folivex::Test::SaveWindowScreenshot(frame, "attachments_drop.png");
  source->Destroy();
  Drain();
}

// The list pane is held at 100 pixels once it had to be widened: narrowed
// by the window and when the window grows again. A drag of the bar by the
// user stays until the window is resized.
// An HTML attachment is an outside page: previewed, it runs no script,
// loads nothing from the host it names and is not moved by its refresh.
TEST_F(AdjunctTab, AnHtmlAttachmentPreviewsInert) {
  std::mutex lock;
  std::vector<std::string> seen;
  Folivex::Test::LoopbackHttpServer remote;
  remote.Get("/(.*)", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard guard(lock);
    seen.push_back(request.path);
    response.set_content("<html><head><title>remote</title></head></html>", "text/html");
  });
  remote.Start();
  const std::string host = remote.BaseUrl();
  const std::string page = home.WriteFile("papers/saved.html",
                                          "Saved text<title>T</title>"
                                          "<meta http-equiv=\"refresh\" content=\"0;url=" + host + "/refresh\">"
                                          "<img src=\"" + host + "/pixel.png\">"
                                          "<div style=\"background: url(" + host + "/css.png)\">x</div>"
                                          "<script>document.title = 'pwned';</script>").string();
  OpenPage();
  auto* view = attachments->GetPreview()->GetWebView();
  // The refresh, after the page's load, is put to the preview's policy (and
  // refused): by then the page has asked for whatever it would load.
  std::vector<std::string> asked;
  view->Bind(wxEVT_WEBVIEW_NAVIGATING, [&](wxWebViewEvent& event) {
    event.Skip();
    asked.push_back(event.GetURL().utf8_string());
  });
  attachments->Preview(page);
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return std::ranges::count(asked, host + "/refresh") > 0; },
                                     "the page's refresh", [&] {
                                       std::string text = "the title " + view->GetCurrentTitle().utf8_string();
                                       for (const std::string& url : asked) text += ", [" + url + "]";
                                       return text;
                                     }));
  ASSERT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_EQ(view->GetCurrentTitle(), "T");
  EXPECT_TRUE(view->GetCurrentURL().EndsWith("saved.html")) << view->GetCurrentURL();
  std::lock_guard guard(lock);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(AdjunctTab, TheListPaneKeepsItsWidth) {
  const std::int32_t folder = AddFolder(1, "附件");
  AddRecords(folder, 1);
  OpenPage();
  ShowFolder(folder, 1);
  tabs->OnTabClick(3);
  Drain();
  auto* splitter = dynamic_cast<wxSplitterWindow*>(rows->GetParent());
  ASSERT_NE(splitter, nullptr);
  // The default split (700 pixels of preview, 300 of list) as the window's
  // width allows it, in that proportion when narrower.
  const int first = splitter->GetClientSize().x;
  EXPECT_EQ(splitter->GetSashPosition(), first >= 1005 ? 700 : first * 7 / 10) << first;
  ASSERT_GT(rows->GetClientSize().x, 200);

  // Too narrow for the list: it is widened to 100 pixels. A wider window
  // gives the list the room, not the preview: it is no strip.
  frame->SetSize(wxSize(900, 760));
  ASSERT_TRUE(DispatchUntil([&] { return frame->GetSize().x == 900; }));
  Drain();
  EXPECT_EQ(splitter->GetSashPosition(), attachments->GetClientSize().x - 105);
  EXPECT_LE(std::abs(splitter->GetClientSize().x - splitter->GetSashPosition() - splitter->GetSashSize() - 100), 5);
  const int narrow = splitter->GetSashPosition();
  frame->SetSize(wxSize(1180, 760));
  ASSERT_TRUE(DispatchUntil([&] { return frame->GetSize().x == 1180; }));
  Drain();
  EXPECT_EQ(splitter->GetSashPosition(), narrow);
  // The list's own size follows the splitter's layout, which a loaded
  // display may finish after the drain.
  EXPECT_TRUE(DispatchUntil([&] { return rows->GetClientSize().x > 300; })) << rows->GetClientSize().x;

  // The pointer is where it was sent (the display's answer comes after the
  // motion it made) and the motion has been dispatched.
  const auto moveTo = [&](wxUIActionSimulator& sim, const wxPoint& to) {
    sim.MouseMove(to);
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return wxGetMousePosition() == to; }, "the pointer's move"));
    ASSERT_TRUE(Folivex::Test::DispatchQueued());
  };
  const int fitted = splitter->GetSashPosition();
  // Away from the collapse handle in the middle of the bar.
  const wxPoint grab = splitter->ClientToScreen(wxPoint(fitted + splitter->GetSashSize() / 2, 20));
  wxUIActionSimulator sim;
  moveTo(sim, grab);
  sim.MouseDown();
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return splitter->HasCapture(); }, "the bar's grab"));
  for (int step = 1; step <= 4; ++step) moveTo(sim, grab - wxPoint(50 * step, 0));
  sim.MouseUp();
  ASSERT_TRUE(Folivex::Test::WaitFor([&] { return !splitter->HasCapture(); }, "the bar's release"));
  Drain();
  EXPECT_EQ(splitter->GetSashPosition(), fitted - 200);
  // The user's split outlives a resize that leaves the list its 100 pixels.
  frame->SetSize(wxSize(1100, 760));
  ASSERT_TRUE(DispatchUntil([&] { return frame->GetSize().x == 1100; }));
  Drain();
  EXPECT_EQ(splitter->GetSashPosition(), fitted - 200);
}

}  // namespace
