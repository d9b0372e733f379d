// The literature page in the running program under a window manager, as a
// user meets it: an import through "更多导入" that lists, selects and counts
// what it stored and says so; a file that is no record file, told in
// Chinese; a record's web link in "全文和附件", listed and deleted; and
// "新建", after which the caret and the keyboard are in the new record's
// title, which gets the keys typed at once; and Alt+F4 over a changed
// record, which may be cancelled.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/button.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/ribbon/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>

#include "FolIO/IClassLabel.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "FolIO/importmanage/ui/ImportSourceDlg.h"
#include "Folivex/core/ListCommandIds.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/recordview/attachments/AdjunctList.h"
#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Folivex/recordview/attachments/AdjunctWnd.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "Folivex/recordview/pane/LiteratureDlg.h"
#include "Folivex/ui/tests/WaitBoxShown.h"
#include "Folivex/ui/controls/FileEditCtrl.h"
#include "Folivex/recordview/pane/LowRightTabsView.h"
#include "Folivex/shell/database/NewDataBaseDlg.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Folivex/shell/frame/tests/LiteraturePageSteps.h"
#include "Folivex/tools/labels/CheckList.h"
#include "Folivex/tools/labels/ClassLabelDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "FolIO/DatabaseFile.h"
#include "FolIO/ISqlDatabase.h"
#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/ModalDialogCount.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Variant.h"
#include "tests/support/FileChooserUser.h"
#include "tests/support/FindDescendant.h"
#include "tests/support/PaintWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::AddLinkedRecord;
using Folivex::Test::FindDescendant;
using Folivex::Test::FolderTree;
using Folivex::Test::OnModal;
using Folivex::Test::ShowFolder;
using Folivex::Test::WaitFor;

wxRibbonPanel* FindGroup(wxWindow* parent, const wxString& caption) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* panel = dynamic_cast<wxRibbonPanel*>(child); panel && panel->GetLabel() == caption) return panel;
    if (wxRibbonPanel* found = FindGroup(child, caption)) return found;
  }
  return nullptr;
}

wxPoint Centre(const wxRect& rect) { return rect.GetPosition() + rect.GetSize() / 2; }

struct ShownBox {
  std::string caption;
  std::string text;
};

class LibraryResultsTest : public Folivex::Test::AppStartFixture {
 protected:
  // 数据库操作 as a user reaches it in a window of the first start's size: 文献管理,
  // ">>", then the group's drop-down, since the group has no room of its own.
  // The group is null when it never came.
  static wxRibbonPanel* ShowDatabaseGroup(CMainFrame* frame) {
    const wxRect more = RibbonCommandLive(frame, RibbonLayout::kFirstTab, CommandIds::kToggleAdvancedGroups, ">>");
    if (more.IsEmpty() || !Folivex::Test::ClickOnScreen(Centre(more))) return nullptr;
    wxRibbonPanel* group = nullptr;
    const bool shown = static_cast<bool>(WaitFor(
        [&] {
          group = FindGroup(frame->GetRibbon(), wxString::FromUTF8("数据库操作"));
          return group && group->IsShownOnScreen() && group->IsMinimised();
        },
        "数据库操作 as a drop-down"));
    return shown ? group : nullptr;
  }

  // Opens the group's drop-down and clicks `command` in it, on its picture:
  // the caption below 打开数据库 opens the recent files.
  static testing::AssertionResult ClickInDropDown(CRibbonBar* ribbon, wxRibbonPanel* group, int command) {
    Settle(ribbon);
    if (!Folivex::Test::ClickOnScreen(Centre(group->GetScreenRect())))
      return testing::AssertionFailure() << "the click on the group was lost";
    if (const auto popup = WaitFor(
            [&] {
              return group->GetExpandedPanel() && group->GetExpandedPanel()->IsShownOnScreen() &&
                     !ribbon->GetCommandScreenRect(command).IsEmpty();
            },
            "the drop-down with the command");
        !popup)
      return popup;
    Settle(group->GetExpandedPanel());
    const wxRect button = ribbon->GetCommandScreenRect(command);
    if (!Folivex::Test::ClickOnScreen(button.GetPosition() + wxSize(button.width / 2, button.height / 4)))
      return testing::AssertionFailure() << "the click on the command was lost";
    return testing::AssertionSuccess();
  }

  // The program started, its list on the screen in the active window, the
  // record editor's page and the database's SQL at hand.
  struct EditorStart {
    CMainFrame* frame = nullptr;
    CLIReportWnd* list = nullptr;
    CEditHtmView* editor = nullptr;
    CHtmlEditorControl* control = nullptr;
    CComPtr<ISqlDatabase> sql;
  };
  void StartWithTheEditor(EditorStart& started) {
    ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
    started.frame = Start();
    ASSERT_TRUE(started.frame) << "the start failed";
    started.list = CLIReportWnd::GetRegistered();
    ASSERT_TRUE(started.list);
    ASSERT_TRUE(DispatchUntil([&] { return started.list->IsShownOnScreen() && started.frame->IsActive(); }));
    started.editor = FindDescendant<CEditHtmView>(started.frame);
    ASSERT_TRUE(started.editor);
    started.control = dynamic_cast<CHtmlEditorControl*>(started.editor->GetControl());
    ASSERT_TRUE(started.control);
    CComPtr<IUnknown> connection;
    ASSERT_EQ(GetSysManager()->GetDatabase()->GetConnection(&connection), S_OK);
    started.sql = connection.QueryInterface<ISqlDatabase>();
    ASSERT_TRUE(started.sql);
  }

  std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = folder_.Path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Imports `file` through the ribbon's "更多导入" (or `command`) and its
  // dialog; the program's boxes are written down (and pictured once) and
  // closed.
  std::vector<ShownBox> ImportThroughTheRibbon(CMainFrame* frame, const std::filesystem::path& file,
                                               const char* screenshot, int command = ListCommandIds::kImport) {
    std::vector<ShownBox> boxes;
    OnModal<FolIO::ImportSourceDlg> source([&](FolIO::ImportSourceDlg& dialog) {
      auto* path = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("path"));
      EXPECT_TRUE(path);
      if (path) path->SetValue(wxString::FromUTF8(file.string()));
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(dialog.FindWindow(wxID_OK));
      dialog.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
    });
    OnModal<CMessageBox> result([&](CMessageBox& box) {
      auto* text = dynamic_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId));
      std::string shown = text ? text->GetLabel().utf8_string() : std::string();
      std::erase(shown, '\n');
      boxes.push_back({box.GetTitle().utf8_string(), shown});
      Settle(&box);
      Folivex::Test::SaveWindowScreenshot(&box, screenshot);
      box.EndModal(IDOK);
    });
    EXPECT_TRUE(frame->ExecuteCommand(command));
    EXPECT_TRUE(Folivex::Test::DispatchQueued());
    EXPECT_EQ(source.Count(), 1) << "the import dialog did not come";
    return boxes;
  }

  Folivex::Test::WindowManager manager_;
};

TEST_F(LibraryResultsTest, AnImportListsSelectsAndReportsWhatItStored) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIFolderView* tree = FolderTree(frame);
  ASSERT_TRUE(tree);
  const FolderNodeData* target = tree->GetSelectedNodeData();
  ASSERT_TRUE(target && target->kind == kFolderNode) << "no folder selected at the start";
  const std::int32_t folderId = target->id;
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(DispatchUntil([&] { return list->IsShownOnScreen(); }));
  const int before = list->GetItemCount();

  // Three records, and a stray line the reader cannot place.
  const auto ris = WriteFile("import.ris",
                             "TY  - JOUR\nTI  - Acute heart failure in the elderly\nAU  - Smith, J\nPY  - 2020\n"
                             "ER  - \n\nTY  - JOUR\nTI  - Sodium intake and blood pressure\nER  - \n"
                             "AU  - Stray, Line\nTY  - JOUR\nTI  - Statins after stroke\nER  - \n");
  const std::vector<ShownBox> boxes = ImportThroughTheRibbon(frame, ris, "import-result.png");
  ASSERT_EQ(boxes.size(), 1u) << "one result box";
  EXPECT_EQ(boxes[0].caption, "导入");
  EXPECT_NE(boxes[0].text.find("导入了3条题录"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("没有导入"), std::string::npos) << "what was left out: " << boxes[0].text;

  // The folder lists them at once, selected, the first in the editor.
  std::string stored;
  GetSysManager()->GetDatabase()->GetNamedValue("LastImportIDs", &stored);
  const std::vector<std::int32_t> ids = FolIO::ParseIdList(stored);
  ASSERT_EQ(ids.size(), 3u) << stored;
  ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() == before + 3 && list->GetSelectedItemCount() == 3; }))
      << list->GetItemCount() << " rows, " << list->GetSelectedItemCount() << " selected";
  EXPECT_EQ(tree->GetSelectedNodeData()->id, folderId);
  std::vector<std::int32_t> selected;
  for (int row : list->GetSelectedRows()) selected.push_back(list->GetRecordId(row));
  std::sort(selected.begin(), selected.end());
  std::vector<std::int32_t> expected = ids;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(selected, expected);
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "import-listed.png");

  // A picture is no record file: the engine's reason, in Chinese, in the
  // import's own box; nothing stored, no exception box.
  const auto png = WriteFile("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  const std::vector<ShownBox> refused = ImportThroughTheRibbon(frame, png, "import-refused.png");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].caption, "导入");
  EXPECT_NE(refused[0].text.find("picture.png"), std::string::npos) << refused[0].text;
  EXPECT_NE(refused[0].text.find("没有导入任何题录"), std::string::npos) << refused[0].text;
  EXPECT_EQ(refused[0].text.find("Exception"), std::string::npos) << refused[0].text;
  EXPECT_EQ(list->GetItemCount(), before + 3);
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// RAL导入 of a whole library's RAL says what it did, as the import command
// does: the records it stored, the library's own folders it filed them in,
// and the attachment whose file did not come, by name. The tree shows the
// folders at once.
TEST_F(LibraryResultsTest, RalImportSaysWhatItDidAndNamesAFileThatDidNotCome) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIFolderView* tree = FolderTree(frame);
  ASSERT_TRUE(tree);
  // "JVBERi0xLjQK" is "%PDF-1.4\n", "iVBORw0KGgo=" a PNG's first bytes.
  const auto ral = WriteFile(
      "library.ral",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RAL><Records pathstring=\"Count=4;\\我的文献库:;"
      "\\我的文献库\\我的题录:;\\我的文献库\\我的题录\\糖尿病:1,2;\\我的文献库\\收藏夹:1;"
      "\\我的文献库\\回收站:;\\我的文献库\\临时题录:3;\">\n"
      "<Record ID=\"1\"><Title>Insulin pumps</Title><Note><Content>读过</Content></Note>"
      "<Adjunct Tag=\"32769\"><Title>pumps.pdf</Title><Link>pumps.pdf</Link><Data>JVBERi0xLjQK</Data></Adjunct>"
      "<Adjunct Tag=\"32772\"><Title>figure.png</Title><Link>figure.png</Link><Data>iVBORw0KGgo=</Data></Adjunct>"
      "</Record>\n"
      "<Record ID=\"2\"><Title>Metformin</Title>"
      "<Adjunct Tag=\"1\"><Title>lose8.pdf</Title><Link>C:\\Users\\wang\\lose8.pdf</Link></Adjunct></Record>\n"
      "<Record ID=\"3\"><Title>Screening</Title></Record>\n</Records></RAL>\n");
  const std::vector<ShownBox> boxes = ImportThroughTheRibbon(frame, ral, "ral-import-result.png", CommandIds::kImportRal);
  ASSERT_EQ(boxes.size(), 1u) << "one result box";
  EXPECT_EQ(boxes[0].caption, "导入");
  for (const char* said : {"导入了3条题录", "附件“lose8.pdf”的文件没有随题录一起导入", "文件包含整个文献库的目录"})
    EXPECT_NE(boxes[0].text.find(said), std::string::npos) << said << "\n" << boxes[0].text;

  CComPtr<IUnknown> connection;
  ASSERT_EQ(GetSysManager()->GetDatabase()->GetConnection(&connection), S_OK);
  const CComPtr<ISqlDatabase> sql = connection.QueryInterface<ISqlDatabase>();
  ASSERT_TRUE(sql);
  std::string diabetes;
  ASSERT_EQ(sql->ExecuteScalar("SELECT FOID FROM Folder WHERE ParentID=2 AND Name='糖尿病'", &diabetes), S_OK);
  ASSERT_FALSE(diabetes.empty()) << "糖尿病 below the library's own 我的题录";
  ASSERT_TRUE(WaitFor([&] { return tree->FindNodeData(std::stoi(diabetes)) != nullptr; }, "the tree shows 糖尿病"));
  std::string favourite;
  ASSERT_EQ(sql->ExecuteScalar("SELECT Title FROM Literature JOIN FolderNexus USING(LIID) WHERE FOID=5", &favourite), S_OK);
  EXPECT_EQ(favourite, "Insulin pumps");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

TEST_F(LibraryResultsTest, AWebLinkIsListedInTheAttachmentsAndDeleted) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIFolderView* tree = FolderTree(frame);
  ASSERT_TRUE(tree);
  const FolderNodeData* target = tree->GetSelectedNodeData();
  ASSERT_TRUE(target && target->kind == kFolderNode);

  // A record whose only attachment is a web link, as an RIS "UR" leaves it.
  std::int32_t liid = 0;
  ASSERT_NO_FATAL_FAILURE(AddLinkedRecord(target->folder, "Linked trial", "https://example.invalid/trial",
                                          "https://example.invalid/trial", kAdjunctLink, liid));
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(ShowFolder(target->id, liid));
  auto* tabs = FindDescendant<CLowRightTabsView>(frame);
  ASSERT_TRUE(tabs);
  ASSERT_TRUE(DispatchUntil([&] { return tabs->EditorRecordId() == liid; }));
  tabs->OnTabClick(3);
  auto* attachments = FindDescendant<CAdjunctWnd>(frame);
  ASSERT_TRUE(attachments);
  CAdjunctList* rows = attachments->GetList();
  ASSERT_TRUE(DispatchUntil([&] { return attachments->IsShownOnScreen() && rows->GetRowCount() == 2; }))
      << rows->GetRowCount();
  EXPECT_TRUE(rows->IsGroupRow(0));
  EXPECT_EQ(rows->GetRowText(0), "网址链接");
  ASSERT_TRUE(rows->GetAttachment(1));
  EXPECT_EQ(rows->GetAttachment(1)->link, "https://example.invalid/trial");
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "attachments-web-link.png");

  rows->SelectRows({1});
  std::vector<ShownBox> boxes;
  OnModal<CMessageBox> yes([&](CMessageBox& box) {
    boxes.push_back({box.GetTitle().utf8_string(), {}});
    box.EndModal(IDYES);
  });
  SendMessage(GetRegisteredWindow(WindowNumbers::AdjunctList), WM_COMMAND, static_cast<WPARAM>(AdjunctRules::kDelete));
  ASSERT_TRUE(DispatchUntil([&] { return rows->GetRowCount() == 0; }));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "删除附件");
  CComPtr<ILIRecord> again;
  ASSERT_EQ(GetSysManager()->GetDatabase()->GetRecord(liid, nullptr, &again), S_OK);
  AdjunctCounts counts;
  ASSERT_EQ(again->CountAdjuncts(&counts), S_OK);
  EXPECT_EQ(counts.link, 0);
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "attachments-link-deleted.png");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

TEST_F(LibraryResultsTest, NewPutsTheCaretIntoTheTitle) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(DispatchUntil([&] { return list->IsShownOnScreen(); }));
  // The user works in the list before asking for a new record.
  list->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return list->HasFocus() || list->IsDescendant(wxWindow::FindFocus()); },
                      "the keyboard in the list"));
  ASSERT_TRUE(DispatchUntil([&] { return frame->IsCommandEnabled(ListCommandIds::kNewRecord); }))
      << "新建 stayed disabled";
  ASSERT_TRUE(frame->ExecuteCommand(ListCommandIds::kNewRecord));
  auto* editor = FindDescendant<CEditHtmView>(frame);
  ASSERT_TRUE(editor);
  auto* control = dynamic_cast<CHtmlEditorControl*>(editor->GetControl());
  ASSERT_TRUE(control);
  const std::string focused =
      "(function () { var e = document.activeElement; var r = e && e.closest('tr');"
      " return r ? r.getAttribute('data-sid') : ''; })()";
  ASSERT_TRUE(DispatchUntil([&] {
    VARIANT_BOOL isNew = VARIANT_FALSE;
    if (!editor->GetCurrentRecord() || FAILED(editor->GetCurrentRecord()->IsNew(&isNew)) || !isNew) return false;
    try {
      return control->RunPageScript(focused) == "Title";
    } catch (const CComError&) {
      return false;
    }
  })) << "the page did not put the caret into 标题";
  // The keyboard is the page's, not the list's the user clicked over.
  EXPECT_TRUE(DispatchUntil([&] { return wxWindow::FindFocus() == static_cast<wxWindow*>(control->GetBrowser()); }))
      << "the keyboard stayed with the list";
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "new-record-title.png");
  // The new record is not kept.
  OnModal<CMessageBox> keep([](CMessageBox& box) { box.EndModal(box.FindWindow(IDNO) ? IDNO : IDOK); });
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// Real key events on the display, sent by xdotool to the window that has
// the keyboard; its exit status.
int TypeKeys(const std::string& keys) { return std::system(("xdotool " + keys).c_str()); }

// What the record page shows in 标题.
std::string PageTitle(CHtmlEditorControl* control) {
  try {
    return control->RunPageScript(
        "(function () { var rows = document.querySelectorAll('tr.fv-row');"
        " for (var i = 0; i < rows.length; ++i) if (rows[i].getAttribute('data-sid') === 'Title') {"
        " var e = rows[i].querySelector('.fv-edit'); return e ? e.innerText : ''; } return ''; })()");
  } catch (const CComError&) {
    return "(the page did not answer)";
  }
}

// Real keys typed after a click on "新建": at once, before the new record's page is
// there; at once again, over the page of the record stored before; and once
// the page is there. Each time 标题 gets them whole and in order, no other
// window gets a key, and 保存 is enabled and stores them.
TEST_F(LibraryResultsTest, KeysTypedAfterNewReachTheTitle) {
  EditorStart started;
  ASSERT_NO_FATAL_FAILURE(StartWithTheEditor(started));
  CMainFrame* frame = started.frame;
  CLIReportWnd* list = started.list;
  CHtmlEditorControl* control = started.control;
  const CComPtr<ISqlDatabase> sql = started.sql;
  const auto storedTitles = [&] {
    std::string titles;
    sql->ExecuteScalar("SELECT IFNULL(group_concat(Title, ','), '') FROM (SELECT Title FROM Literature ORDER BY LIID)",
                       &titles);
    return titles;
  };
  const std::string before = storedTitles();
  // The user works in the list before asking for a new record.
  list->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return frame->IsCommandEnabled(ListCommandIds::kNewRecord); }, "新建 enabled"));

  struct KeysElsewhere : wxEventFilter {
    explicit KeysElsewhere(wxWindow* page) : page(page) { wxEvtHandler::AddFilter(this); }
    ~KeysElsewhere() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
      const wxEventType type = event.GetEventType();
      if ((type == wxEVT_KEY_DOWN || type == wxEVT_CHAR) && event.GetEventObject() != page) ++count;
      return Event_Skip;
    }
    wxWindow* page;
    int count = 0;
  } elsewhere(control->GetBrowser());
  const auto titleHasCaret = [&] {
    try {
      return control->RunPageScript("(function () { var e = document.activeElement; var r = e && e.closest('tr');"
                                    " return r ? r.getAttribute('data-sid') : ''; })()") == "Title";
    } catch (const CComError&) {
      return false;
    }
  };
  const struct {
    const char* when;
    bool pageFirst;
    const char* keys;
  } cases[] = {
      {"at once", false, "abc"},
      {"at once over a stored record's page", false, "xyz"},
      {"once the page is there", true, "late"},
  };
  std::string stored = before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    const wxRect button = frame->GetRibbon()->GetCommandScreenRect(CommandIds::kNewRecord);
    ASSERT_FALSE(button.IsEmpty()) << "新建 is not on the ribbon";
    const wxPoint centre = button.GetPosition() + button.GetSize() / 2;
    const std::string click = "mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1";
    const std::string type = std::string(" type ") + c.keys;
    if (c.pageFirst) {
      ASSERT_EQ(TypeKeys(click), 0);
      // The record before keeps its page, with the caret in its 标题, until
      // the new one's is there.
      ASSERT_TRUE(WaitFor([&] { return PageTitle(control).empty() && titleHasCaret(); }, "the caret in an empty 标题"));
      ASSERT_EQ(TypeKeys(type), 0);
    } else {
      // Click and keys are all on the display before the program sees the
      // click.
      ASSERT_EQ(TypeKeys(click + type), 0);
    }
    EXPECT_TRUE(WaitFor([&] { return PageTitle(control) == c.keys; }, std::string("标题 ") + c.keys,
                        [&] { return "标题 " + PageTitle(control); }));
    ASSERT_TRUE(WaitFor([&] { return frame->IsCommandEnabled(CommandIds::kSaveRecord); }, "保存 enabled"));
    EXPECT_EQ(elsewhere.count, 0) << "keys went to another window";
    ASSERT_TRUE(frame->ExecuteCommand(CommandIds::kSaveRecord));
    stored += (stored.empty() ? "" : ",") + std::string(c.keys);
    EXPECT_TRUE(WaitFor([&] { return storedTitles() == stored; }, "the titles " + stored, storedTitles));
  }
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// 新建 over a new record whose title was typed: the editor asks whether to
// save it, and 取消 keeps it. The keyboard is the editor's again at once:
// Ctrl+S stores the record, every time.
TEST_F(LibraryResultsTest, CtrlSSavesAfterTheQuestionOfASecondNewIsCancelled) {
  EditorStart started;
  ASSERT_NO_FATAL_FAILURE(StartWithTheEditor(started));
  CMainFrame* frame = started.frame;
  CEditHtmView* editor = started.editor;
  CHtmlEditorControl* control = started.control;
  const CComPtr<ISqlDatabase> sql = started.sql;
  const auto stored = [&](const std::string& title) {
    std::string count;
    sql->ExecuteScalar("SELECT COUNT(*) FROM Literature WHERE Title='" + title + "'", &count);
    return count == "1";
  };
  ASSERT_TRUE(WaitFor([&] { return frame->IsCommandEnabled(ListCommandIds::kNewRecord); }, "新建 enabled"));
  const wxRect button = frame->GetRibbon()->GetCommandScreenRect(CommandIds::kNewRecord);
  ASSERT_FALSE(button.IsEmpty());
  const wxPoint centre = button.GetPosition() + button.GetSize() / 2;
  const std::string clickNew = "mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1";
  for (const char* title : {"kept", "again", "third", "fourth"}) {
    SCOPED_TRACE(title);
    ASSERT_EQ(TypeKeys(clickNew + " type " + title), 0);
    ASSERT_TRUE(WaitFor([&] { return PageTitle(control) == title; }, std::string("标题 ") + title,
                        [&] { return "标题 " + PageTitle(control); }));
    ASSERT_TRUE(WaitFor([&] { return editor->IsModified(); }, "the change in the page"));
    {
      int asked = 0;
      OnModal<CMessageBox> cancel([&](CMessageBox& box) {
        ++asked;
        box.EndModal(IDCANCEL);
      });
      ASSERT_EQ(TypeKeys(clickNew), 0);
      ASSERT_TRUE(WaitFor([&] { return asked == 1 && CModalDialogCount::Instance().Count() == 0; },
                          "the question of the second 新建, cancelled"));
    }
    EXPECT_EQ(PageTitle(control), title) << "取消 kept the record";
    ASSERT_TRUE(DispatchUntil([&] { return frame->IsActive(); }));
    ASSERT_EQ(TypeKeys("key ctrl+s"), 0);
    EXPECT_TRUE(WaitFor([&] { return stored(title); }, std::string("the record ") + title + " stored"));
  }
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// Alt+F4 (the window manager's close), over a changed record: the
// program asks 是 / 否 / 取消. 取消 keeps it open with the change in the page
// and nothing stored; so does 是 when the save cannot store (the disk full),
// after a box that says why. Once the disk takes it, 保存 stores the change
// the page kept.
TEST_F(LibraryResultsTest, AltF4OverAChangedRecordMayBeCancelled) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIFolderView* tree = FolderTree(frame);
  ASSERT_TRUE(tree);
  const FolderNodeData* target = tree->GetSelectedNodeData();
  ASSERT_TRUE(target && target->kind == kFolderNode);
  std::int32_t liid = 0;
  ASSERT_NO_FATAL_FAILURE(AddLinkedRecord(target->folder, "Kept trial", "https://example.invalid/kept",
                                          "https://example.invalid/kept", kAdjunctLink, liid));
  // The tree shows its first folder after its selection timer: a show after
  // this one would take the list back from the record inside the close's
  // question and ask about its changes over it.
  ASSERT_TRUE(Folivex::Test::FrameTreeShown(frame));
  ASSERT_TRUE(ShowFolder(target->id, liid));
  auto* editor = FindDescendant<CEditHtmView>(frame);
  ASSERT_TRUE(editor);
  auto* control = dynamic_cast<CHtmlEditorControl*>(editor->GetControl());
  ASSERT_TRUE(control);
  ASSERT_TRUE(WaitFor([&] { return editor->GetCurrentRecordId() == liid && PageTitle(control) == "Kept trial"; },
                      "the record in the editor"));
  control->GetBrowser()->SetFocus();
  control->RunPageScript(
      "(function () { FindtoField('Title'); document.execCommand('insertText', false, ' changed'); return 1; })()");
  ASSERT_TRUE(DispatchUntil([&] { return frame->IsActive(); }));
  ASSERT_TRUE(WaitFor([&] { return editor->IsModified(); }, "the change in the page"));
  const std::string changed = PageTitle(control);
  ASSERT_EQ(changed, "Kept trial changed");
  CComPtr<IUnknown> connection;
  ASSERT_EQ(GetSysManager()->GetDatabase()->GetConnection(&connection), S_OK);
  const CComPtr<ISqlDatabase> sql = connection.QueryInterface<ISqlDatabase>();
  ASSERT_TRUE(sql);
  const auto storedTitle = [&] {
    CComPtr<ILIRecord> stored;
    if (GetSysManager()->GetDatabase()->GetRecord(liid, nullptr, &stored) != S_OK || !stored) return std::string();
    Variant title;
    if (stored->GetField(Variant(std::int32_t{7}), &title) != S_OK) return std::string();
    return title.StringValue();
  };

  const struct {
    const char* label;
    int answer;
    bool diskFull;
  } cases[] = {{"取消", IDCANCEL, false}, {"是 with the disk full", IDYES, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.diskFull) {
      ASSERT_EQ(sql->Execute("CREATE TRIGGER refuse_change BEFORE UPDATE OF Title ON Literature BEGIN"
                             " SELECT RAISE(ABORT, 'database or disk is full'); END"),
                S_OK);
    }
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
    {
      OnModal<CMessageBox> answer([&](CMessageBox& box) {
        if (wxWindow* label = box.FindWindow(CMessageBox::kTextId)) texts.push_back(label->GetLabel().utf8_string());
        if (texts.size() == 1)
          for (wxWindow* child : box.GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child)) buttons.push_back(button->GetLabel().utf8_string());
        if (texts.size() == 2) Folivex::Test::SaveWindowScreenshot(&box, "close-save-failed-box.png");
        box.EndModal(box.FindWindow(c.answer) ? c.answer : IDOK);
      });
      ASSERT_TRUE(manager_.RequestClose(frame));
      const int boxes = c.diskFull ? 2 : 1;
      ASSERT_TRUE(WaitFor([&] { return answer.Count() >= boxes; }, "the close's boxes", [&] { return answer.Seen(); }));
      // Whatever the close left queued has run: a box more would be up by then.
      ASSERT_TRUE(Folivex::Test::DispatchQueued());
      ASSERT_EQ(answer.Count(), boxes) << answer.Seen();
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "题录文件已经改变，是否保存？");
    if (c.diskFull) {
      ASSERT_EQ(texts.size(), 2u);
      EXPECT_EQ(texts[1], "磁盘已满") << "the box does not say why nothing was stored";
    }
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].rfind("是", 0), 0u) << buttons[0];
    EXPECT_EQ(buttons[1].rfind("否", 0), 0u) << buttons[1];
    EXPECT_EQ(buttons[2].rfind("取消", 0), 0u) << buttons[2];
    EXPECT_EQ(app_->GetMainFrame(), frame) << "the program closed";
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(editor->GetCurrentRecordId(), liid);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(PageTitle(control), changed);
    EXPECT_EQ(storedTitle(), "Kept trial") << "stored although not saved";
  }
  Settle(frame);
  Folivex::Test::SaveWindowScreenshot(frame, "close-save-failed.png");
  // The disk takes the save again: 保存 stores what the page kept.
  ASSERT_EQ(sql->Execute("DROP TRIGGER refuse_change"), S_OK);
  ASSERT_TRUE(WaitFor([&] { return frame->IsCommandEnabled(CommandIds::kSaveRecord); }, "保存 enabled"));
  ASSERT_TRUE(frame->ExecuteCommand(CommandIds::kSaveRecord));
  EXPECT_TRUE(WaitFor([&] { return storedTitle() == changed; }, "the kept change stored", storedTitle));
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// The labels are renamed in place: the edit icon and F2 open an edit over
// the label that takes the typed name; Enter keeps it.
TEST_F(LibraryResultsTest, ClassLabelsAreRenamedInPlace) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  for (const char* title : {"first", "second"}) {
    CComPtr<IClassLabel> label;
    ASSERT_EQ(database->AddClassLabel(title, -1, &label), S_OK);
  }

  // The edit shown, with the keyboard: where typed keys go.
  const auto editorShown = [](CCheckList* list) {
    return DispatchUntil([&] {
      return list->IsEditing() && list->GetEditor()->IsShownOnScreen() &&
             wxWindow::FindFocus() == static_cast<wxWindow*>(list->GetEditor());
    });
  };
  // A label's row, clicked once the dialog stands where the window manager
  // put it and the display shows the list under the pointer.
  const auto clickRow = [](CCheckList* list, int row) {
    return Folivex::Test::ClickOnWindow(
        list,
        [list, row] {
          const wxRect item = list->GetItemRect(static_cast<size_t>(row));
          return item.IsEmpty() ? wxDefaultPosition
                                : list->ClientToScreen(item.GetPosition() + wxPoint(60, item.height / 2));
        },
        "label row " + std::to_string(row), 1, [list, row] { return list->GetCurrentItem() == row; });
  };
  bool iconEdit = false, keyEdit = false;
  OnModal<CClassLabelDlg> user([&](CClassLabelDlg& dialog) {
    dialog.CallAfter([&] {
      CCheckList* list = dialog.List();
      Settle(&dialog);
      wxUIActionSimulator keys;
      // The edit icon, with the first label clicked.
      EXPECT_TRUE(clickRow(list, 0));
      wxWindow* icon = dialog.FindWindow(CClassLabelDlg::kEditId);
      EXPECT_TRUE(Folivex::Test::ClickOnWindow(
          icon, [icon] { return icon->GetScreenRect().GetPosition() + wxPoint(6, 6); }, "the edit icon", 1,
          [list] { return list->IsEditing(); }));
      iconEdit = editorShown(list);
      Folivex::Test::SaveWindowScreenshot(&dialog, "class-label-edit.png");
      if (iconEdit) {
        keys.Text("renamed");
        EXPECT_TRUE(Folivex::Test::DispatchInput());
        keys.Char(WXK_RETURN);
        DispatchUntil([&] { return !list->IsEditing(); });
      }
      // F2 on the second label.
      EXPECT_TRUE(clickRow(list, 1));
      keys.Char(WXK_F2);
      keyEdit = editorShown(list);
      if (keyEdit) {
        keys.Text("again");
        EXPECT_TRUE(Folivex::Test::DispatchInput());
        keys.Char(WXK_RETURN);
        DispatchUntil([&] { return !list->IsEditing(); });
      }
      Settle(&dialog);
      Folivex::Test::SaveWindowScreenshot(&dialog, "class-label-renamed.png");
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(dialog.FindWindow(wxID_OK));
      dialog.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
    });
  });
  {
    CClassLabelDlg dialog(frame, {});
    dialog.ShowModal();
  }
  EXPECT_TRUE(iconEdit) << "the edit icon opened no visible edit";
  EXPECT_TRUE(keyEdit) << "F2 opened no visible edit";
  CComPtr<IUnknown> connection;
  ASSERT_EQ(database->GetConnection(&connection), S_OK);
  const CComPtr<ISqlDatabase> sql = connection.QueryInterface<ISqlDatabase>();
  ASSERT_TRUE(sql);
  std::string titles;
  ASSERT_EQ(sql->ExecuteScalar("SELECT group_concat(Title, ',') FROM (SELECT Title FROM ClassLabel ORDER BY LabelIndex)",
                               &titles),
            S_OK);
  EXPECT_EQ(titles, "renamed,again");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// The user of the file chooser who presses Escape once the chooser has the
// keyboard. The toolkit's hooks see a file chooser come and go twice, as a
// file dialog and as a dialog.
class ChooserEscape : public wxModalDialogHook {
 public:
  ChooserEscape() { Register(); }
  ~ChooserEscape() override { Unregister(); }
  int Count() const { return count_; }
  int Closed() const { return closed_; }

 protected:
  int Enter(wxDialog* dialog) override {
    if (!dynamic_cast<wxFileDialog*>(dialog)) return wxID_NONE;
    ++count_;
    g_signal_connect(dialog->GetHandle(), "notify::has-toplevel-focus", G_CALLBACK(&ChooserEscape::Focused), nullptr);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (!dynamic_cast<wxFileDialog*>(dialog)) return;
    g_signal_handlers_disconnect_by_func(dialog->GetHandle(), reinterpret_cast<gpointer>(&ChooserEscape::Focused),
                                         nullptr);
    ++closed_;
  }

 private:
  static void Focused(GtkWindow* window, GParamSpec*, gpointer) {
    if (gtk_window_has_toplevel_focus(window)) wxUIActionSimulator().Char(WXK_ESCAPE);
  }

  int count_ = 0;
  int closed_ = 0;
};

// 打开数据库 from the drop-down. The drop-down closes once the file chooser
// takes the keyboard; the chooser belongs to the main window, so Escape
// leaves the program running on its database, and a file chosen the second
// time is the one open after.
TEST_F(LibraryResultsTest, OpenDatabaseFromTheDropDownCancelsAndOpens) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  const std::filesystem::path other = folder_.Path() / "另一个库.fvd";
  FolIO::CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), other.string());
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  EXPECT_EQ(frame->GetSize(), wxSize(1100, 760));
  const std::string first = GetSysManager()->GetDatabaseFileName();
  ASSERT_FALSE(first.empty());
  CRibbonBar* ribbon = frame->GetRibbon();
  wxRibbonPanel* group = ShowDatabaseGroup(frame);
  ASSERT_TRUE(group);

  {
    ChooserEscape escape;
    ASSERT_TRUE(ClickInDropDown(ribbon, group, CommandIds::kOpenDatabase));
    ASSERT_TRUE(WaitFor([&] { return escape.Count() > 0 && escape.Closed() == escape.Count(); },
                        "the file chooser, shown and closed by Escape", [&] {
                          return std::to_string(escape.Count()) + " shown, " + std::to_string(escape.Closed()) +
                                 " closed";
                        }));
  }
  EXPECT_EQ(GetSysManager()->GetDatabaseFileName(), first);
  EXPECT_TRUE(DispatchUntil([&] { return frame->IsShownOnScreen(); }));

  {
    Folivex::Test::FileChooserUser chooser({other});
    ASSERT_TRUE(ClickInDropDown(ribbon, group, CommandIds::kOpenDatabase));
    EXPECT_TRUE(WaitFor([&] { return GetSysManager()->GetDatabaseFileName() == other.string(); },
                        "the chosen database open", [] { return GetSysManager()->GetDatabaseFileName(); }));
    EXPECT_GT(chooser.Count(), 0);
  }
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// 压缩数据库 from the drop-down, its "done" box closed with Escape: the box
// took the keyboard from the drop-down, which closed under it. Every
// command of the group still opens its dialog after, from the drop-down and
// from the group laid out whole in a wider window.
TEST_F(LibraryResultsTest, DatabaseCommandsWorkAfterACompaction) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CRibbonBar* ribbon = frame->GetRibbon();
  wxRibbonPanel* group = ShowDatabaseGroup(frame);
  ASSERT_TRUE(group);

  std::vector<std::string> said;
  OnModal<CMessageBox> done([&](CMessageBox& box) {
    auto* text = dynamic_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId));
    said.push_back(text ? text->GetLabel().utf8_string() : std::string());
    wxUIActionSimulator().Char(WXK_ESCAPE);
  });
  ASSERT_TRUE(ClickInDropDown(ribbon, group, CommandIds::kCompactDatabase));
  ASSERT_TRUE(WaitFor([&] { return done.Count() == 1 && CModalDialogCount::Instance().Count() == 0; },
                      "the compaction's box, shown and closed by Escape"));
  EXPECT_EQ(said, (std::vector<std::string>{"压缩数据库完成！"}));

  int newDialogs = 0;
  OnModal<CNewDataBaseDlg> newDatabase([&](CNewDataBaseDlg& dialog) {
    ++newDialogs;
    dialog.EndModal(wxID_CANCEL);
  });
  ASSERT_TRUE(ClickInDropDown(ribbon, group, CommandIds::kNewDatabase));
  EXPECT_TRUE(WaitFor([&] { return newDialogs == 1; }, "新建数据库's dialog from the drop-down"));
  {
    ChooserEscape escape;
    ASSERT_TRUE(ClickInDropDown(ribbon, group, CommandIds::kOpenDatabase));
    EXPECT_TRUE(WaitFor([&] { return escape.Count() > 0 && escape.Closed() == escape.Count(); },
                        "打开数据库's file chooser from the drop-down"));
  }

  // Wide enough for the group's own buttons.
  frame->SetSize(wxSize(1270, 760));
  ASSERT_TRUE(WaitFor(
      [&] { return !group->IsMinimised() && !ribbon->GetCommandScreenRect(CommandIds::kNewDatabase).IsEmpty(); },
      "数据库操作 laid out whole"));
  Settle(ribbon);
  ASSERT_TRUE(Folivex::Test::ClickOnScreen(Centre(ribbon->GetCommandScreenRect(CommandIds::kNewDatabase))));
  EXPECT_TRUE(WaitFor([&] { return newDialogs == 2; }, "新建数据库's dialog from the group"));
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// 压缩数据库 while another connection holds the database's write lock: the
// compaction waits for it on its worker, holding the program's connection,
// and its wait box comes over the greyed window meanwhile (the window's idle
// pass, which reads the database, would stop it first). The lock is given
// back when the box is shown, and the compaction ends as usual.
TEST_F(LibraryResultsTest, TheCompactionShowsItsWaitBoxWhileItWaits) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  // The program settled as the user finds it: the first folder listed.
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitFor([&] { return list->IsShownOnScreen() && list->IsLoaded(); }, "the first folder listed"));
  CComPtr<IUnknown> connection;
  ASSERT_EQ(GetSysManager()->GetDatabase()->GetConnection(&connection), S_OK);
  CComPtr<ISqlDatabase> sql = connection.QueryInterface<ISqlDatabase>();
  ASSERT_TRUE(sql);
  ASSERT_EQ(sql->SetBusyTimeout(static_cast<std::int32_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Folivex::Test::WaitDeadline()).count())),
            S_OK);
  CComPtr<ISqlDatabase> other;
  ASSERT_EQ(CreateInstance(CLSID_Database, &other), S_OK);
  ASSERT_EQ(other->Open(GetSysManager()->GetDatabaseFileName(), ""), S_OK);
  ASSERT_EQ(other->BeginTrans(), S_OK);

  std::vector<std::string> said;
  OnModal<CMessageBox> done([&](CMessageBox& box) {
    auto* text = dynamic_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId));
    said.push_back(text ? text->GetLabel().utf8_string() : std::string());
    box.EndModal(IDOK);
  });
  // What the user sees as the box comes up, the lock still held.
  Folivex::Test::FirstWaitBox box(*frame);
  std::size_t endedBefore = 0;
  box.then = [&] {
    endedBefore = said.size();
    EXPECT_EQ(other->RollbackTrans(), S_OK);
  };
  EXPECT_TRUE(frame->ExecuteCommand(CommandIds::kCompactDatabase));
  EXPECT_TRUE(WaitFor([&] { return done.Count() == 1; }, "the compaction's end"));
  EXPECT_EQ(box.text, "正在压缩数据库，请稍候……");
  EXPECT_TRUE(box.windowGreyed) << "the window takes no input under the box";
  EXPECT_EQ(endedBefore, 0u) << "the box came only after the compaction";
  EXPECT_EQ(said, (std::vector<std::string>{"压缩数据库完成！"}));
  EXPECT_TRUE(frame->IsThisEnabled());
  other->Close();
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// 压缩数据库 while another program holds the database for writing (BEGIN
// IMMEDIATE): the compaction fails after its wait box came (this test's
// compaction starts once the box is up, and its connection waits for no
// lock). The failure's box comes alone, after the wait box has gone, over a
// window that takes input again, and nothing of the wait sweeps behind it.
TEST_F(LibraryResultsTest, AFailedCompactionIsToldAfterItsWaitBoxHasGone) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitFor([&] { return list->IsShownOnScreen() && list->IsLoaded(); }, "the first folder listed"));
  CComPtr<IUnknown> connection;
  ASSERT_EQ(GetSysManager()->GetDatabase()->GetConnection(&connection), S_OK);
  CComPtr<ISqlDatabase> sql = connection.QueryInterface<ISqlDatabase>();
  ASSERT_TRUE(sql);
  ASSERT_EQ(sql->SetBusyTimeout(0), S_OK);
  CComPtr<ISqlDatabase> other;
  ASSERT_EQ(CreateInstance(CLSID_Database, &other), S_OK);
  ASSERT_EQ(other->Open(GetSysManager()->GetDatabaseFileName(), ""), S_OK);
  ASSERT_EQ(other->Execute("BEGIN IMMEDIATE"), S_OK);

  Folivex::Test::FirstWaitBox box(*frame);
  CLIFolderView::SetCompactHook([came = box.came] { came.wait_for(Folivex::Test::WaitDeadline()); });
  struct Told {
    std::string text;
    bool waitBoxShown = true;
    bool windowGreyed = true;
    bool busy = true;
  };
  std::vector<Told> told;
  OnModal<CMessageBox> failure([&](CMessageBox& message) {
    auto* text = dynamic_cast<wxStaticText*>(message.FindWindow(CMessageBox::kTextId));
    told.push_back({text ? text->GetLabel().utf8_string() : std::string(), box.IsShown(), !frame->IsThisEnabled(),
                    wxIsBusy()});
    Settle(&message);
    SaveScreenshot(frame, "compaction-failed.png");
    message.EndModal(IDOK);
  });
  EXPECT_TRUE(frame->ExecuteCommand(CommandIds::kCompactDatabase));
  EXPECT_TRUE(WaitFor([&] { return failure.Count() == 1; }, "the compaction's failure told"));
  CLIFolderView::SetCompactHook({});
  EXPECT_EQ(box.text, "正在压缩数据库，请稍候……") << "the box came before the compaction failed";
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "数据库正被其他操作使用，请稍后再试");
  EXPECT_FALSE(told[0].waitBoxShown) << "the wait box stood behind the failure's box";
  EXPECT_FALSE(told[0].windowGreyed) << "the window was still greyed by the wait";
  EXPECT_FALSE(told[0].busy) << "the busy cursor was still on";
  EXPECT_TRUE(frame->IsThisEnabled());
  EXPECT_EQ(other->RollbackTrans(), S_OK);
  other->Close();
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// A real click on the list's 标题 caption: the sort holds the rows (this
// test's sort, until its box is up) while the wait box comes over the
// greyed window, and the box goes with the rows listed in their new order.
// Nothing on the window's thread may wait for the rows meanwhile, or the
// box would never come: not the list's drawing, nor the idle pass that
// reads the list for the command states. The list keeps the keyboard.
TEST_F(LibraryResultsTest, AColumnSortShowsItsWaitBoxWhileItHoldsTheRows) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  // The tree's start-up selection lists its folder after a timer: a late
  // one would ask for the rows while they are sorted.
  ASSERT_TRUE(Folivex::Test::FrameTreeShown(frame));
  CLIFolderView* tree = FolderTree(frame);
  ASSERT_TRUE(tree);
  const FolderNodeData* target = tree->GetSelectedNodeData();
  ASSERT_TRUE(target && target->kind == kFolderNode);
  const std::vector<std::string> titles = {"Gamma trial", "Alpha trial", "Beta trial"};
  for (const std::string& text : titles) {
    CComPtr<ILIRecord> record;
    ASSERT_EQ(target->folder->NewRecord(&record), S_OK);
    ASSERT_EQ(record->PutField(Variant(std::int32_t{7}), Variant(text)), S_OK);
    ASSERT_EQ(record->Save(), S_OK);
  }
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(ShowFolder(target->id, 0));
  ASSERT_TRUE(WaitFor([&] { return list->IsShownOnScreen() && list->IsLoaded() && list->GetItemCount() == 3; },
                      "the folder's records listed"));
  const auto& columns = list->GetColumnData();
  const int title = static_cast<int>(std::find(columns.begin(), columns.end(), 7) - columns.begin());
  ASSERT_LT(title, static_cast<int>(columns.size()));
  ASSERT_NE(list->GetSortIndicator(), title);
  // The caption row: the list's part at its top that is not the rows.
  wxWindow* header = nullptr;
  for (wxWindow* child : list->GetChildren())
    if (child->GetPosition().y == 0 && child->GetSize().y < list->GetSize().y / 2) header = child;
  ASSERT_TRUE(header);

  Folivex::Test::FirstWaitBox box(*frame);
  std::atomic<int> sorts{0};
  bool heldUntilTheBox = false;
  CLIReportWnd::SetSortHook([&, came = box.came] {
    const auto rows = list->Lock();
    if (sorts++ == 0)
      heldUntilTheBox = came.wait_for(Folivex::Test::WaitDeadline()) == std::future_status::ready;
  });
  // The list has the keyboard, as after a click on a row.
  list->SetFocus();
  const auto listHasKeyboard = [&] { return wxWindow::FindFocus() == list; };
  ASSERT_TRUE(WaitFor(listHasKeyboard, "the keyboard in the list"));
  EXPECT_TRUE(Folivex::Test::ClickOnWindow(
      header,
      [&] {
        int left = 0;
        for (int column = 0; column < title; ++column) left += list->GetColumnWidth(column);
        const int x = left + std::min(list->GetColumnWidth(title) / 2, 40);
        return header->ClientToScreen(wxPoint(x, header->GetSize().y / 2));
      },
      "the 标题 caption"));
  // The caption's mark comes once the sort has ended.
  EXPECT_TRUE(WaitFor(
      [&] { return list->GetSortIndicator() == title && frame->IsThisEnabled() && !box.IsShown(); }, "the sort's end",
      [&] {
        return "the mark on column " + std::to_string(list->GetSortIndicator()) + ", the window " +
               (frame->IsThisEnabled() ? "enabled" : "greyed") + (box.IsShown() ? ", a wait box shown" : "");
      }));
  CLIReportWnd::SetSortHook({});
  EXPECT_EQ(sorts, 1);
  EXPECT_TRUE(heldUntilTheBox) << "no wait box came while the sort held the rows";
  EXPECT_EQ(box.text, "正在排序，请稍候……");
  EXPECT_TRUE(box.windowGreyed) << "the window takes no input under the box";
  EXPECT_TRUE(list->IsAscendingSortIndicator());
  std::vector<std::string> listed;
  for (int row = 0; row < list->GetItemCount(); ++row) listed.push_back(list->GetItemText(row, title).utf8_string());
  EXPECT_EQ(listed, (std::vector<std::string>{"Alpha trial", "Beta trial", "Gamma trial"}));
  // Keys walk the sorted rows at once.
  EXPECT_TRUE(WaitFor(listHasKeyboard, "the keyboard back in the list", [] {
    wxWindow* focus = wxWindow::FindFocus();
    return focus ? "the keyboard in " + focus->GetName().utf8_string() : std::string("the keyboard nowhere");
  }));
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// Real keys typed after a click into the quick-search box while the list
// has the keyboard: at once, before the program has seen the click, into
// an empty box and over the text of the search before, and once the box has
// the keyboard. The box shows them whole and in order, in place of what it
// held.
TEST_F(LibraryResultsTest, KeysTypedAfterAClickReachTheQuickSearchBox) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  auto* panel = FindDescendant<CLiteratureDlg>(frame);
  ASSERT_TRUE(panel);
  wxTextCtrl* box = panel->GetSearchBox()->Edit();
  ASSERT_TRUE(WaitFor([&] { return frame->IsActive() && box->IsShownOnScreen() && list->IsShownOnScreen(); },
                      "the quick-search box on the screen"));
  const struct {
    const char* when;
    const char* before;
    bool focusFirst;
    const char* keys;
  } cases[] = {
      {"at once", "", false, "heart"},
      {"at once over the search before", "heart", false, "stroke"},
      {"once the box has the keyboard", "stroke", true, "sodium"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    box->ChangeValue(wxString::FromUTF8(c.before));
    list->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() != box; }, "the keyboard with the list"));
    Settle(frame);
    const wxRect place = box->GetScreenRect();
    const wxPoint centre = place.GetPosition() + place.GetSize() / 2;
    const std::string click = "mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1";
    const std::string type = std::string(" type ") + c.keys;
    if (c.focusFirst) {
      // The baseline: keys typed once the box has the keyboard, given to it
      // directly (a click's focus is what the other rows try).
      box->SetFocus();
      ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == box; }, "the keyboard in the box"));
      ASSERT_EQ(TypeKeys(type), 0);
    } else {
      ASSERT_EQ(TypeKeys(click + type), 0);
    }
    EXPECT_TRUE(WaitFor([&] { return box->GetValue().utf8_string() == c.keys; }, std::string("the box showing ") + c.keys,
                        [&] { return "the box shows \"" + box->GetValue().utf8_string() + "\""; }));
  }
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// On a screen whose work area ends at row 800 (a panel holds the rest) the
// first start's window of 1100 x 760 stands wholly inside the work area,
// with its status bar and the manager's frame.
TEST_F(LibraryResultsTest, TheFirstWindowStandsInsideTheWorkArea) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  const wxSize screen = wxGetDisplaySize();
  const int workBottom = 800;
  // The panel is another program's window, as a desktop's is: a bare window
  // of the display's, no window of the program's the start would find left.
  GdkWindowAttr attributes{};
  attributes.x = 0;
  attributes.y = workBottom;
  attributes.width = screen.x;
  attributes.height = screen.y - workBottom;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  attributes.type_hint = GDK_WINDOW_TYPE_HINT_DOCK;
  const std::unique_ptr<GdkWindow, decltype(&gdk_window_destroy)> panel(
      gdk_window_new(nullptr, &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_TYPE_HINT), gdk_window_destroy);
  ASSERT_TRUE(panel);
  // left, right, top, bottom, then the start and end of each edge's run.
  const gulong strut[12] = {0, 0, 0, static_cast<gulong>(screen.y - workBottom), 0, 0, 0, 0, 0, 0, 0,
                            static_cast<gulong>(screen.x - 1)};
  gdk_property_change(panel.get(), gdk_atom_intern("_NET_WM_STRUT_PARTIAL", FALSE), gdk_atom_intern("CARDINAL", FALSE),
                      32, GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(strut), 12);
  gdk_window_show(panel.get());
  ASSERT_TRUE(WaitFor([&] { return wxDisplay(0u).GetClientArea().GetBottom() == workBottom - 1; },
                      "the work area to end above the panel", [&] {
                        const wxRect area = wxDisplay(0u).GetClientArea();
                        return "a work area from row " + std::to_string(area.GetTop()) + " to " +
                               std::to_string(area.GetBottom()) + ", the panel " +
                               (gdk_window_is_viewable(panel.get()) ? "shown" : "not shown");
                      }));

  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  GdkRectangle outer{};
  // The manager's frame is known once it has framed the window.
  ASSERT_TRUE(WaitFor(
      [&] {
        GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
        if (!window || !frame->IsShownOnScreen()) return false;
        gdk_window_get_frame_extents(window, &outer);
        return outer.height > frame->GetClientSize().y;
      },
      "the window framed by the manager"));
  Settle(frame);
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  gdk_window_get_frame_extents(window, &outer);
  EXPECT_GE(outer.y, 0);
  EXPECT_LE(outer.y + outer.height, workBottom) << outer.y << "+" << outer.height;
  EXPECT_LE(outer.x + outer.width, screen.x);
  Folivex::Test::SaveScreenArea(wxRect(wxPoint(0, 0), screen), "first-window-in-work-area.png");
  Close();
  // The next start has the whole screen again.
  gdk_window_hide(panel.get());
  EXPECT_TRUE(WaitFor([&] { return wxDisplay(0u).GetClientArea().GetBottom() == screen.y - 1; },
                      "the work area to take the whole screen again"));
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// At the first start's window size the quick-search bar lies whole inside
// its panel: the search button at the size the toolkit draws it (at 18
// pixels it was squeezed and cut at the edge), the box left of it.
TEST_F(LibraryResultsTest, TheQuickSearchBarLiesWholeInsideItsPanel) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  auto* panel = FindDescendant<CLiteratureDlg>(frame);
  ASSERT_TRUE(panel);
  wxWindow* box = panel->GetSearchBox();
  wxButton* button = panel->GetSearchButton();
  ASSERT_TRUE(WaitFor([&] { return box->IsShownOnScreen() && button->IsShownOnScreen(); }, "the quick-search bar"));
  Settle(frame);
  const wxRect area(panel->GetClientSize());
  EXPECT_GE(button->GetSize().x, button->GetBestSize().x);
  EXPECT_TRUE(area.Contains(button->GetRect())) << button->GetRect().x << "+" << button->GetRect().width;
  EXPECT_TRUE(area.Contains(box->GetRect())) << box->GetRect().x << "+" << box->GetRect().width;
  EXPECT_LT(box->GetRect().GetRight(), button->GetRect().GetLeft());
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// After an import of 100,000 records, all listed and selected, the keys the
// user presses next are handled: the import's result box takes its Return,
// and End in the list goes to the last row, which alone is selected then.
TEST_F(LibraryResultsTest, KeysAfterAnImportOfManyRecordsAreHandled) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  constexpr int kRecords = 100000;
  std::string ris;
  for (int i = 0; i < kRecords; ++i)
    ris += "TY  - JOUR\nTI  - Trial " + std::to_string(i) + " of statins after stroke\nAU  - Smith, J\nPY  - 2020\nER  - \n";
  const std::filesystem::path file = WriteFile("many.ris", ris);
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame) << "the start failed";
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(DispatchUntil([&] { return list->IsShownOnScreen(); }));

  OnModal<FolIO::ImportSourceDlg> source([&](FolIO::ImportSourceDlg& dialog) {
    auto* path = dynamic_cast<wxTextCtrl*>(dialog.FindWindow("path"));
    ASSERT_TRUE(path);
    path->SetValue(wxString::FromUTF8(file.string()));
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(dialog.FindWindow(wxID_OK));
    dialog.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
  });
  // The result box is answered by a real Return once it has the keyboard.
  std::string told;
  OnModal<CMessageBox> result([&](CMessageBox& box) {
    auto* text = dynamic_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId));
    told = text ? text->GetLabel().utf8_string() : std::string();
    ASSERT_TRUE(WaitFor([&] { return box.IsActive(); }, "the result box active"));
    ASSERT_EQ(TypeKeys("key Return"), 0);
  });
  ASSERT_TRUE(frame->ExecuteCommand(ListCommandIds::kImport));
  ASSERT_TRUE(WaitFor([&] { return result.Count() == 1; }, "the import's result box"));
  EXPECT_NE(told.find("100000"), std::string::npos) << told;
  ASSERT_TRUE(WaitFor([&] { return list->IsLoaded() && list->GetSelectedItemCount() == kRecords; },
                      "the imported rows listed and selected",
                      [&] { return std::to_string(list->GetSelectedItemCount()) + " selected"; }));

  list->SetFocus();
  ASSERT_TRUE(WaitFor([&] { return frame->IsActive() && list->HasFocus(); }, "the keyboard with the list"));
  ASSERT_EQ(TypeKeys("key End"), 0);
  EXPECT_TRUE(WaitFor(
      [&] { return list->GetFocusedRow() == list->GetItemCount() - 1 && list->GetSelectedItemCount() == 1; },
      "End handled: the last row focused and alone selected",
      [&] { return "row " + std::to_string(list->GetFocusedRow()) + ", " +
                   std::to_string(list->GetSelectedItemCount()) + " selected"; }));
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

}  // namespace
