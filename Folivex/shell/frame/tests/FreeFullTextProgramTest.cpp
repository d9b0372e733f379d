// Free full texts in the running program under a window manager, against a
// web server on 127.0.0.1: "下载全文" in the record editor fetches one link's
// PDF with its small dialog, says so, and the full text appears in "全文和
// 附件"; the list's "下载全文" fetches the chosen records' full texts in the
// background, with the task tip and the closing notice.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

#include <wx/arrstr.h>
#include <wx/notebook.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/recordview/attachments/AdjunctList.h"
#include "Folivex/recordview/attachments/AdjunctWnd.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "Folivex/recordview/pages/EditorDataObject.h"
#include "Folivex/recordview/pane/LiteratureDlg.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "FolIO/ICollections.h"
#include "FolIO/IdList.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/shell/frame/HandedFileImport.h"
#include "tests/support/ChooserFolderPick.h"
#include "Folivex/services/freefile/DownFreeFileDlg.h"
#include "Folivex/services/freefile/tests/FreeFileTestDownload.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Folivex/shell/tasks/BackworkTip.h"
#include "Folivex/shell/tasks/PopupNotice.h"
#include "Folivex/shell/tasks/WorkTipBox.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/Variant.h"
#include "SRC/BackgroundTasks.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::AddLinkedRecord;
using Folivex::Test::FindDescendant;
using Folivex::Test::FolderTree;
using Folivex::Test::OnModal;
using Folivex::Test::ShowFolder;

constexpr const char* kPdf = kTestPdf;

// The newest notice shown on the screen, if any.
const CPopupNotice* ShownNotice() {
  const CPopupNotice* notice = nullptr;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* shown = dynamic_cast<CPopupNotice*>(window); shown && shown->IsShown()) notice = shown;
  return notice;
}

class FreeFullTextProgramTest : public Folivex::Test::AppStartFixture {
 protected:
  void SetUp() override {
    server_.Get("/paper.pdf", [this](const httplib::Request&, httplib::Response& r) {
      gate_.Pass();
      r.set_content(kPdf, "application/pdf");
    });
    server_.Get("/login.pdf", [this](const httplib::Request&, httplib::Response& r) {
      gate_.Pass();
      r.set_content("<html>请先登录</html>", "text/html; charset=utf-8");
    });
    server_.Get("/gone.pdf", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    // A record's link by what it gives: "pdf…" a PDF, "page…" a web page,
    // anything else nothing.
    server_.Get(R"(/step/(\w+)\.pdf)", [this](const httplib::Request& request, httplib::Response& r) {
      const std::string name = request.matches[1];
      steps_.Arrive(name);
      if (name.starts_with("pdf"))
        r.set_content(kPdf, "application/pdf");
      else if (name.starts_with("page"))
        r.set_content("<html>请先登录</html>", "text/html; charset=utf-8");
      else
        r.status = 404;
    });
    server_.Start();
  }

  // A record in the selected folder whose one attachment is a full-text
  // link to `path` on the server, as an import leaves it.
  std::int32_t RecordLinkingTo(ILIFolder* folder, const std::string& title, const std::string& path) {
    std::int32_t liid = 0;
    AddLinkedRecord(folder, title, title + " (原文)", server_.BaseUrl() + path, kAdjunctLink | kAdjunctFullTextLink,
                    liid);
    return liid;
  }

  // The bytes of each full text the record keeps as a file, by the path
  // its attachment opens.
  static std::vector<std::string> StoredFullTexts(std::int32_t liid) {
    std::vector<std::string> files;
    CComPtr<ILIRecord> record;
    EXPECT_EQ(GetSysManager()->GetDatabase()->GetRecord(liid, nullptr, &record), S_OK);
    Variant value;
    if (!record || record->GetField(Variant(std::int32_t{80}), &value) != S_OK) return files;
    const CComQIPtr<IUnknownCollection> attachments(value.ObjectValue().Get());
    std::int32_t count = 0;
    if (attachments) attachments->get_Count(&count);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> item;
      attachments->get_Item(i, &item);
      const CComQIPtr<ILIAdjunct> attachment(item.Get());
      std::string title, path;
      if (!attachment || attachment->GetTitle(&title) != S_OK || title != "全文文件") continue;
      attachment->GetLink(&path);
      files.push_back(Folivex::Test::ReadBytes(path));
    }
    return files;
  }

  static int FullTexts(std::int32_t liid) {
    CComPtr<ILIRecord> record;
    EXPECT_EQ(GetSysManager()->GetDatabase()->GetRecord(liid, nullptr, &record), S_OK);
    AdjunctCounts counts;
    EXPECT_EQ(record->CountAdjuncts(&counts), S_OK);
    return counts.fullText;
  }

  // Holds the server's replies while closed, so that a run cannot end
  // before the test has seen what its start shows.
  class ReplyGate {
   public:
    void Close() {
      std::lock_guard lock(mutex_);
      open_ = false;
    }
    void Open() {
      {
        std::lock_guard lock(mutex_);
        open_ = true;
      }
      changed_.notify_all();
    }
    void Pass() {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, Folivex::Test::WaitDeadline(), [this] { return open_; });
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
  };

  // Holds the requests of each record until the test lets that record
  // through: the records pass in the order they first asked.
  class Turnstile {
   public:
    void Arrive(const std::string& record) {
      std::unique_lock lock(mutex_);
      const int place = order_.try_emplace(record, static_cast<int>(order_.size()) + 1).first->second;
      changed_.wait_for(lock, Folivex::Test::WaitDeadline(), [&] { return passed_ >= place; });
    }
    void Let(int records) {
      {
        std::lock_guard lock(mutex_);
        passed_ = records;
      }
      changed_.notify_all();
    }
    int Arrived() {
      std::lock_guard lock(mutex_);
      return static_cast<int>(order_.size());
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> order_;
    int passed_ = 0;
  };

  ~FreeFullTextProgramTest() override {
    gate_.Open();
    steps_.Let(1 << 30);
  }

  // Selects the records `ids` in the list, and no other.
  static void SelectOnly(CLIReportWnd* list, const std::vector<std::int32_t>& ids) {
    for (int row = 0; row < list->GetItemCount(); ++row)
      list->SetItemState(row, std::ranges::count(ids, list->GetRecordId(row)) ? wxLIST_STATE_SELECTED : 0,
                         wxLIST_STATE_SELECTED);
  }

  ReplyGate gate_;
  Turnstile steps_;
  Folivex::Test::WindowManager manager_;
  Folivex::Test::LoopbackHttpServer server_;
};

TEST_F(FreeFullTextProgramTest, TheEditorsDownloadStoresTheLinksPdfAndShowsItInTheAttachments) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  const FolderNodeData* target = FolderTree(frame)->GetSelectedNodeData();
  ASSERT_TRUE(target && target->kind == kFolderNode);
  const std::int32_t liid = RecordLinkingTo(target->folder, "Acute heart failure", "/paper.pdf");
  ShowFolder(target->id, liid);
  auto* tabs = FindDescendant<CLowRightTabsView>(frame);
  ASSERT_TRUE(tabs);
  ASSERT_TRUE(DispatchUntil([&] { return tabs->EditorRecordId() == liid; }));
  auto* editor = FindDescendant<CEditHtmView>(frame);
  ASSERT_TRUE(editor && editor->GetEditorCommands());
  auto* control = dynamic_cast<CHtmlEditorControl*>(editor->GetControl());
  ASSERT_TRUE(control);

  // The link's entry of the editor, as the page names it to its menu.
  std::string fieldId, childId;
  ASSERT_TRUE(DispatchUntil([&] {
    CEditorDataObject* data = control->GetDataObject();
    if (!data) return false;
    for (std::size_t i = 0; i < data->ItemList().Size(); ++i) {
      CEditorItem* field = data->ItemList().At(i);
      for (std::size_t j = 0; j < field->ChildList().Size(); ++j) {
        CEditorItem* child = field->ChildList().At(j);
        if (child->Value("Link") == Variant(server_.BaseUrl() + "/paper.pdf")) {
          fieldId = field->Id();
          childId = child->Id();
          return true;
        }
      }
    }
    return false;
  })) << "the editor shows no link";

  bool dialogShown = false;
  OnModal<CDownFreeFileDlg> dialog([&](CDownFreeFileDlg& shown) {
    dialogShown = true;
    Folivex::Test::SaveWindowScreenshot(&shown, "free-fulltext-dialog.png");
  });
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.GetTitle().utf8_string() + ":" + box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    Settle(&box);
    Folivex::Test::SaveWindowScreenshot(&box, "free-fulltext-done.png");
    box.EndModal(IDOK);
  });
  Folivex::Test::MenuChoice menu("下载全文");
  editor->GetEditorCommands()->PopMenu(fieldId, childId);
  ASSERT_TRUE(DispatchUntil([&] { return !told.empty(); }));
  EXPECT_EQ(menu.Chosen(), 1);
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(told, std::vector<std::string>{"消息:成功下载全文文件！"});
  EXPECT_EQ(FullTexts(liid), 1);

  // The full text is in "全文和附件", and the list marks the record.
  tabs->OnTabClick(3);
  auto* attachments = FindDescendant<CAdjunctWnd>(frame);
  ASSERT_TRUE(attachments);
  CAdjunctList* rows = attachments->GetList();
  const auto hasFullText = [&] {
    for (int row = 0; row < rows->GetRowCount(); ++row)
      if (const AdjunctRow* attachment = rows->GetAttachment(row); attachment && attachment->title == "全文文件")
        return true;
    return false;
  };
  ASSERT_TRUE(DispatchUntil([&] { return attachments->IsShownOnScreen() && hasFullText(); }))
      << rows->GetRowCount() << " rows";
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  EXPECT_TRUE(DispatchUntil([&] { return list->GetCategoryCount(2) == 1; })) << "the list's 全文 mark";
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "free-fulltext-attachments.png");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

TEST_F(FreeFullTextProgramTest, TheBackgroundDownloadEndsInANoticeThatSaysWhyRecordsFailed) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  const FolderNodeData* target = FolderTree(frame)->GetSelectedNodeData();
  ASSERT_TRUE(target && target->kind == kFolderNode);
  const std::int32_t withPdf = RecordLinkingTo(target->folder, "Statins after stroke", "/paper.pdf");
  const std::int32_t withPage = RecordLinkingTo(target->folder, "Sodium intake", "/login.pdf");
  const std::int32_t withGone = RecordLinkingTo(target->folder, "Salt substitutes", "/gone.pdf");
  ShowFolder(target->id, withPdf);
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  // The list loads its rows in the background and then selects the record
  // asked for: the user's choice comes after the list has come to rest.
  ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() >= 3 && list->IsLoaded(); }));
  auto* panel = FindDescendant<CLiteratureDlg>(frame);
  ASSERT_TRUE(panel);
  const auto fullTextTab = [&] { return panel->GetCategoryTabs()->GetPageText(2).utf8_string(); };
  ASSERT_TRUE(DispatchUntil([&] { return fullTextTab() == "全文(0)"; })) << fullTextTab();
  list->SetFocus();
  EXPECT_TRUE(Folivex::Test::WaitFor(
      [&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == list || list->IsDescendant(focus));
      },
      "the keyboard's focus in the list"));

  const auto tip = [] {
    for (wxWindow* window : wxTopLevelWindows)
      if (dynamic_cast<CBackworkTip*>(window) && window->IsShown()) return true;
    return false;
  };
  // The task tip comes before the start box; the downloads wait until the
  // box is up, and a short run may be over, its tip gone, once it has been
  // answered.
  bool tipWithTheBox = false;
  gate_.Close();
  OnModal<CWorkTipBox> started([&](CWorkTipBox& box) {
    tipWithTheBox = tip();
    gate_.Open();
    box.EndModal(wxID_OK);
  });
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    box.EndModal(IDOK);
  });
  // The user chooses the three records in the list, then the ribbon's "下载全文".
  for (int row = 0; row < list->GetItemCount(); ++row) {
    const std::int32_t id = list->GetRecordId(row);
    list->SetItemState(row, id == withPdf || id == withPage || id == withGone ? wxLIST_STATE_SELECTED : 0,
                       wxLIST_STATE_SELECTED);
  }
  ASSERT_EQ(list->GetSelectedItemCount(), 3);
  ASSERT_TRUE(frame->IsCommandEnabled(ListCommandIds::kDownloadFulltext));
  ASSERT_TRUE(frame->ExecuteCommand(ListCommandIds::kDownloadFulltext));
  ASSERT_TRUE(DispatchUntil([&] { return started.Count() == 1; })) << "no start box; told: " << told.size();
  EXPECT_TRUE(tipWithTheBox) << "no task tip";
  const CPopupNotice* notice = nullptr;
  ASSERT_TRUE(DispatchUntil([&] { return (notice = ShownNotice()) != nullptr; })) << "no notice";
  EXPECT_TRUE(told.empty()) << told.front();
  EXPECT_EQ(notice->Text().title, "Folivex－－全文下载完成");
  // The counts, then each failed record with its reason, in the order
  // they were queued.
  std::vector<std::string> lines;
  for (const wxString& line : wxSplit(wxString::FromUTF8(notice->Text().body), '\n', '\0'))
    lines.push_back(line.utf8_string());
  ASSERT_EQ(lines.size(), 3u) << notice->Text().body;
  EXPECT_EQ(lines[0], "　　Folivex下载全文文件已经完成，本次下载成功1条，失败2条。");
  std::sort(lines.begin() + 1, lines.end());
  EXPECT_EQ(lines[1], "“Salt substitutes”：对象没有找到");
  EXPECT_EQ(lines[2], "“Sodium intake”：链接下载到的不是PDF文件") << "a page named .pdf is no full text";
  EXPECT_EQ(FullTexts(withPdf), 1);
  EXPECT_EQ(FullTexts(withPage), 0);
  EXPECT_EQ(FullTexts(withGone), 0);
  // The list counts the new full text while the notice is up.
  EXPECT_TRUE(DispatchUntil([&] { return fullTextTab() == "全文(1)"; })) << fullTextTab();
  EXPECT_EQ(list->GetCategoryCount(2), 1);
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "free-fulltext-background.png");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// The task tip counts a record as finished as soon as its download has
// ended, whether it got a full text or not, and the last record's end
// shows every record finished.
TEST_F(FreeFullTextProgramTest, TheTipCountsEachRecordTheMomentItsDownloadEnds) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  const FolderNodeData* target = FolderTree(frame)->GetSelectedNodeData();
  ASSERT_TRUE(target && target->kind == kFolderNode);
  std::vector<std::int32_t> ids;
  for (const std::string name : {"pdf1", "gone", "page", "pdf2"})
    ids.push_back(RecordLinkingTo(target->folder, "Trial " + name, "/step/" + name + ".pdf"));
  ShowFolder(target->id, ids[0]);
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(DispatchUntil([&] { return list->IsLoaded() && list->GetItemCount() >= 4; }));
  SelectOnly(list, ids);
  ASSERT_EQ(list->GetSelectedItemCount(), 4);
  OnModal<CWorkTipBox> started([](CWorkTipBox& box) { box.EndModal(wxID_OK); });
  ASSERT_TRUE(frame->ExecuteCommand(ListCommandIds::kDownloadFulltext));
  CBackworkTip* tip = nullptr;
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* shown = dynamic_cast<CBackworkTip*>(window); shown && shown->IsShown()) tip = shown;
  ASSERT_TRUE(tip) << "no task tip";
  const auto counter = [](int done) { return "全文下载中(" + std::to_string(done) + "/4)"; };
  for (int record = 1; record <= 4; ++record) {
    // A record asks the server only once the one before it has ended: the
    // tip shows that end while this record waits for its reply.
    ASSERT_TRUE(DispatchUntil([&] { return steps_.Arrived() == record; })) << "record " << record << " never asked";
    ASSERT_TRUE(Folivex::Test::DispatchQueued());
    // The tip's first drawing waits for the display to map it.
    if (record == 1) {
      ASSERT_TRUE(DispatchUntil([&] { return !tip->DrawnText(kTaskFulltextDownload).empty(); }));
    }
    EXPECT_EQ(tip->DrawnText(kTaskFulltextDownload), counter(record - 1));
    steps_.Let(record);
  }
  ASSERT_TRUE(DispatchUntil([&] { return !tip->Layout().IsShown(kTaskFulltextDownload); })) << "the run never ended";
  EXPECT_EQ(tip->DrawnText(kTaskFulltextDownload), counter(4)) << "the row went before it showed the last end";
  Close();
}

// A RIS file's "L1" names the full text by its web address; the import
// keeps it as a full text that is a link, and the list's "下载全文" fetches
// it as it fetches a record's full-text links.
TEST_F(FreeFullTextProgramTest, TheListsDownloadFetchesTheWebPdfAnImportedL1Names) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  const FolderNodeData* target = FolderTree(frame)->GetSelectedNodeData();
  ASSERT_TRUE(target && target->kind == kFolderNode);
  std::string folderName;
  ASSERT_EQ(target->folder->GetName(&folderName), S_OK);
  const std::filesystem::path ris =
      folder_.WriteFile("l1.ris", "TY  - JOUR\r\nTI  - Beta blockers after infarction\r\nL1  - " + server_.BaseUrl() +
                                      "/paper.pdf\r\nER  - \r\n");
  {
    OnModal<FolIO::FolderChooserDlg> chooser(
        [&](FolIO::FolderChooserDlg& dialog) { Folivex::Test::PickChooserFolder(dialog, folderName); });
    OnModal<CMessageBox> answer([](CMessageBox& box) { box.EndModal(IDOK); });
    CHandedFileImport(frame).ImportHandedFile(ris.string(), FolIO::kRisFilterId);
    ASSERT_EQ(chooser.Count(), 1);
    ASSERT_EQ(answer.Count(), 1);
  }
  std::string imported;
  ASSERT_EQ(GetSysManager()->GetDatabase()->GetNamedValue("LastImportIDs", &imported), S_OK);
  const std::vector<std::int32_t> added = FolIO::ParseIdList(imported);
  ASSERT_EQ(added.size(), 1u) << imported;
  const std::int32_t liid = added[0];
  ASSERT_TRUE(StoredFullTexts(liid).empty());

  ShowFolder(target->id, liid);
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(DispatchUntil([&] { return list->IsLoaded() && list->GetItemCount() >= 1; }));
  SelectOnly(list, {liid});
  ASSERT_EQ(list->GetSelectedItemCount(), 1);

  OnModal<CWorkTipBox> started([](CWorkTipBox& box) { box.EndModal(wxID_OK); });
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    box.EndModal(IDOK);
  });
  // A notice an earlier run left is no notice of this one.
  for (wxWindow* window : wxTopLevelWindows)
    if (dynamic_cast<CPopupNotice*>(window)) window->Hide();
  ASSERT_TRUE(frame->IsCommandEnabled(ListCommandIds::kDownloadFulltext));
  ASSERT_TRUE(frame->ExecuteCommand(ListCommandIds::kDownloadFulltext));
  const CPopupNotice* notice = nullptr;
  ASSERT_TRUE(DispatchUntil([&] { return (notice = ShownNotice()) != nullptr; })) << "no notice";
  EXPECT_TRUE(told.empty()) << told.front();
  EXPECT_EQ(notice->Text().body, "　　Folivex下载全文文件已经完成，本次成功下载1条全文，请查看全文文件。");
  EXPECT_EQ(StoredFullTexts(liid), std::vector<std::string>{kPdf});
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace
