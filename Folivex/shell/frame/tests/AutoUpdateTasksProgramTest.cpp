// The auto-update tasks of the search tree in the running program, with the
// update server program on a bus of the test's own, as a user meets them:
// 文献自动更新 unfolded, a CNKI task made in the update-strategy page and
// saved, run from its menu with its pictures following the server, its run
// in 更新日志 and the run's records in the literature list, the current
// search of the CNKI search page added through the name and folder dialog,
// the task deleted, and the server's start at logon; a save while the
// server does not answer. The engine's test plug-in stands in for the CNKI
// plug-in, in both programs.

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "FolAtUpd/IUpdateManager.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Folivex/core/IAppManager.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "Folivex/onlinesearch/autoupdate/AtUpdHistoryList.h"
#include "Folivex/onlinesearch/autoupdate/AutoUpdateTasks.h"
#include "Folivex/onlinesearch/autoupdate/TaskNamePathDlg.h"
#include "Folivex/onlinesearch/search/LISearchFolderView.h"
#include "Folivex/onlinesearch/search/LISearchMainWnd.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/shell/frame/LeftView.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ComObject.h"
#include "tests/support/MenuChoice.h"
#include "tests/support/PaintWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace Folivex::Test {
namespace {

constexpr int kCnkiSite = 2;

// Listens after the tree on the server's events and notes the task node's
// picture each one left.
class ImageWatch final : public CComObjectRoot<IUpdateManagerEvents> {
 public:
  explicit ImageWatch(std::function<int()> image) : image_(std::move(image)) {}
  HRESULT OnAddDB(const std::string&, IUpdateDB*) override { return S_OK; }
  HRESULT OnRemoveDB(IUpdateDB*) override { return S_OK; }
  HRESULT TaskFinish(IUpdateDB*, IUpdateTask*, std::int32_t) override {
    images.push_back(image_());
    finished = true;
    return S_OK;
  }
  HRESULT TaskChangeState(IUpdateDB*, IUpdateTask*, std::int32_t) override {
    images.push_back(image_());
    return S_OK;
  }
  HRESULT OnUpdateStart() override { return S_OK; }
  HRESULT OnUpdateStop() override { return S_OK; }
  HRESULT OnError(const std::string& text) override {
    errors += text;
    return S_OK;
  }
  std::vector<int> images;
  std::string errors;
  bool finished = false;

 private:
  std::function<int()> image_;
};

class AutoUpdateTasksProgramTest : public AppStartFixture {
 protected:
  AutoUpdateTasksProgramTest() {
    std::filesystem::create_symlink(FOLATUPD_PROGRAM, folder_.Path() / "FolAtUpd");
    folder_.CopyFromBuild("image");
    std::filesystem::create_directories(folder_.Path() / "Plugins");
    std::filesystem::copy_file(ONLINE_SEARCH_CNKI, folder_.Path() / "Plugins" / "Cnki.ipm");
    // The server's start is awaited as long as any wait of the tests.
    folder_.WriteFile("folivexcfg.ini", "[Quillet]\r\nUpdateServerStart=" +
                                            std::to_string(std::chrono::milliseconds(WaitDeadline()).count()) +
                                            "\r\n");
  }

  // Starts the program and shows the online search page's folder tree.
  void StartOnTheSearchTree(CMainFrame*& frame, CAutoUpdateTasks*& tasks) {
    frame = Start();
    ASSERT_TRUE(frame);
    frame->OnSelectRibbonTab(12);
    tree_ = dynamic_cast<CLISearchFolderView*>(frame->GetLeftView()->GetPane(CLeftView::kSearchTree));
    ASSERT_TRUE(tree_);
    tasks = CAutoUpdateTasks::Of(tree_);
    ASSERT_TRUE(tasks);
    ASSERT_TRUE(DispatchUntil([&] { return tree_->IsShownOnScreen(); }));
  }

  static void ClickAt(const wxPoint& screen, int button = wxMOUSE_BTN_LEFT) {
    ASSERT_TRUE(ClickOnScreen(screen, button));
  }
  // `across` moves the click along the item's text from its middle. The
  // click waits until the tree has laid the item out at that point and the
  // display shows the tree there (the start's splash may still stand over it).
  void ClickItem(const wxTreeItemId& item, int button = wxMOUSE_BTN_LEFT, int across = 0) {
    const auto point = [&] {
      wxRect rect;
      int flags = 0;
      if (!tree_->GetBoundingRect(item, rect, true)) return wxDefaultPosition;
      const wxPoint at = rect.GetPosition() + wxPoint(rect.width / 2 + across, rect.height / 2);
      return tree_->HitTest(at, flags) == item ? tree_->ClientToScreen(at) : wxDefaultPosition;
    };
    ASSERT_TRUE(ClickOnWindow(tree_, point, "the item " + tree_->GetItemText(item).utf8_string(), button));
  }
  void ChooseFromMenu(const wxTreeItemId& item, const char* text, int across = 0) {
    MenuChoice menu(text);
    ASSERT_NO_FATAL_FAILURE(ClickItem(item, wxMOUSE_BTN_RIGHT, across));
    ASSERT_TRUE(DispatchUntil([&] { return menu.Chosen() == 1; })) << "no menu entry " << text;
    ASSERT_TRUE(WaitFor([] { return OpenMenuLabels().empty(); }, "the menu closed after its choice"));
  }
  static void ClickOn(wxWindow* window) {
    ASSERT_TRUE(DispatchUntil([&] { return window->IsShownOnScreen(); }));
    ClickAt(window->GetScreenRect().GetPosition() + wxPoint(8, 8));
  }

  std::vector<wxTreeItemId> Children(const wxTreeItemId& parent) const {
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree_->GetFirstChild(parent, cookie); child.IsOk();
         child = tree_->GetNextChild(parent, cookie))
      children.push_back(child);
    return children;
  }
  static CComPtr<IPluginTask> TaskOf(CPluginContainView* view) {
    CComPtr<IUnknown> held;
    if (view && view->GetSearch()) view->GetSearch()->get_Setting(&held);
    return CComQIPtr<IPluginTask>(held.Get());
  }
  static std::string NameOf(IPluginTask* task) {
    Variant name;
    task->GetValue("__UP_UpdateName__", &name);
    return name.Type() == VT_BSTR ? name.StringValue() : std::string();
  }
  static std::int32_t FolderOf(IPluginTask* task) {
    CComPtr<ILIFolder> folder;
    task->GetTargetFolder(&folder);
    std::int32_t id = 0;
    if (folder) folder->GetId(&id);
    return id;
  }

  WindowManager manager_;
  ScopedEnv config_{"XDG_CONFIG_HOME", (folder_.Path() / "config").c_str()};
  // The test plug-in's window library, which the main program loads itself,
  // for the server program that runs the plug-in.
  ScopedEnv libraries_{"LD_LIBRARY_PATH", FOLIO_UI_FOLDER};
  CLISearchFolderView* tree_ = nullptr;
};

TEST_F(AutoUpdateTasksProgramTest, MakeRunShowAndDeleteATaskFromTheSearchTree) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    box.EndModal(IDYES);
  });
  CMainFrame* frame = nullptr;
  CAutoUpdateTasks* tasks = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnTheSearchTree(frame, tasks));
  CLISearchMainWnd* page = tree_->GetSearchWindow();
  ASSERT_TRUE(page);

  // 文献自动更新 unfolds: the server starts, the database without tasks
  // shows three empty branches.
  const wxTreeItemId root = tree_->FindItemByData(50);
  tree_->Expand(root);
  ASSERT_TRUE(DispatchUntil([&] { return tasks->TasksLoaded(); })) << (told.empty() ? "" : told.back());
  const CComQIPtr<IUpdateManager> server(GetSysManager()->GetUpdateManager(false));
  ASSERT_TRUE(server);
  const std::string file = GetSysManager()->GetDatabaseFileName();
  const wxTreeItemId cnki = tree_->FindItemByData(52);
  for (int branch : {51, 52, 54}) EXPECT_TRUE(Children(tree_->FindItemByData(branch)).empty()) << branch;

  // CNKI自动更新 begins a new task in the CNKI update-strategy page.
  ASSERT_NO_FATAL_FAILURE(ClickItem(cnki));
  CLISearchTabsView* updates = page->GetUpdatePage(kCnkiSite);
  ASSERT_TRUE(DispatchUntil([&] { return page->GetShownPage() == updates && updates->IsShownOnScreen(); }));
  EXPECT_EQ(updates->GetPageText(0).utf8_string(), "新建自动更新");
  EXPECT_EQ(updates->GetPageCount(), 1u) << "the history tab is hidden";
  CPluginContainView* strategyView = page->GetUpdateView(kCnkiSite);
  CComPtr<IPluginTask> strategy = TaskOf(strategyView);
  ASSERT_TRUE(strategy);
  EXPECT_EQ(NameOf(strategy.Get()), "新任务");
  EXPECT_EQ(FolderOf(strategy.Get()), 2);
  EXPECT_EQ(tasks->GetCurrentTaskId(), 0);

  // 保存 in the plug-in's form stores it: an idle node, selected.
  auto* box = dynamic_cast<wxTextCtrl*>(strategyView->FindWindow("Strategy"));
  ASSERT_TRUE(box);
  box->ChangeValue("heart failure");
  ClickOn(strategyView->FindWindow("Store"));
  ASSERT_TRUE(DispatchUntil([&] { return Children(cnki).size() == 1; })) << (told.empty() ? "" : told.back());
  const wxTreeItemId node = Children(cnki).front();
  EXPECT_EQ(tree_->GetItemText(node).utf8_string(), "新任务");
  EXPECT_EQ(tree_->GetItemImage(node), 5);
  EXPECT_EQ(tree_->GetSelection(), node);
  ASSERT_TRUE(DispatchUntil([&] { return tasks->GetCurrentTaskId() != 0; }));
  const std::int32_t id = tasks->GetCurrentTaskId();
  EXPECT_EQ(updates->GetPageText(0).utf8_string(), "更新策略");
  EXPECT_EQ(updates->GetPageCount(), 2u) << "the history tab is back";
  // Saving again updates that task: its new name reaches the node and the
  // server, and no second task comes.
  box = dynamic_cast<wxTextCtrl*>(page->GetUpdateView(kCnkiSite)->FindWindow("Strategy"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetValue(), "heart failure") << "the edit page shows the stored strategy";
  const CComPtr<IPluginTask> edited = TaskOf(page->GetUpdateView(kCnkiSite));
  ASSERT_TRUE(edited);
  edited->PutValue("__UP_UpdateName__", Variant(std::string("心衰任务")));
  ClickOn(page->GetUpdateView(kCnkiSite)->FindWindow("Store"));
  ASSERT_TRUE(WaitFor([&] { return tree_->GetItemText(node).utf8_string() == "心衰任务"; }, "the node renamed by the save",
                      [&] { return tree_->GetItemText(node).utf8_string() + (told.empty() ? "" : "; " + told.back()); }));
  ASSERT_TRUE(DispatchQueued());
  EXPECT_EQ(Children(cnki).size(), 1u);
  CComPtr<IUpdateTask> stored;
  ASSERT_EQ(server->FindTask(file, static_cast<std::uint32_t>(id), &stored), S_OK);
  ASSERT_TRUE(stored);
  std::string storedTitle;
  stored->get_Title(&storedTitle);
  EXPECT_EQ(storedTitle, "心衰任务");

  // 立即更新该任务: the node goes waiting, running and idle with the server.
  const CComPtr<ImageWatch> watch = MakeComObject<ImageWatch>([&] { return tree_->GetItemImage(node); });
  const CComQIPtr<IUpdateManagerEventSource> events(server.Get());
  DWORD cookie = 0;
  ASSERT_EQ(events->Advise(watch.Get(), &cookie), S_OK);
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(node, "立即更新该任务"));
  ASSERT_TRUE(DispatchUntil([&] { return watch->finished; }))
      << "the run did not finish: " << ::testing::PrintToString(watch->images) << " " << watch->errors
      << (told.empty() ? "" : told.back());
  events->Unadvise(cookie);
  ASSERT_FALSE(watch->images.empty());
  EXPECT_NE(watch->images.front(), 5) << ::testing::PrintToString(watch->images);
  EXPECT_NE(std::find(watch->images.begin(), watch->images.end(), 4), watch->images.end()) << "running";
  EXPECT_EQ(watch->images.back(), 5) << "idle at the end";

  // 更新日志 shows the run; its folder cell lists the run's records.
  CAtUpdHistoryList* history = tasks->HistoryList(kCnkiSite);
  ASSERT_TRUE(history);
  ASSERT_TRUE(DispatchUntil([&] { return history->GetItemCount() == 1; }));
  updates->SetSelection(1);
  ASSERT_TRUE(WaitForPaint(history));
  SaveWindowScreenshot(frame, "auto-update-history.png");
  SaveWindowScreenshot(tree_, "auto-update-tree.png");
  const std::string ids = history->GetHistoryRowLink().front().updateIds;
  ASSERT_FALSE(ids.empty());
  const long imported = 1 + std::count(ids.begin(), ids.end(), ',');
  wxRect row;
  ASSERT_TRUE(history->GetItemRect(0, row));
  const int folderX = history->GetColumnWidth(0) + history->GetColumnWidth(1) + history->GetColumnWidth(2) + 20;
  ClickAt(history->ClientToScreen(wxPoint(row.x + 20, row.y + row.height / 2)));
  EXPECT_EQ(frame->GetCurRibbonTabId(), 12) << "a click on the time does nothing";
  ClickAt(history->ClientToScreen(wxPoint(row.x + folderX, row.y + row.height / 2)));
  ASSERT_TRUE(DispatchUntil([&] { return frame->GetCurRibbonTabId() == 11; })) << "no literature page";
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  ASSERT_TRUE(DispatchUntil([&] { return list->GetItemCount() == imported; }));
  std::string shown;
  for (int at = 0; at < list->GetItemCount(); ++at) shown += (at ? "," : "") + std::to_string(list->GetRecordId(at));
  EXPECT_EQ(shown.size(), ids.size());

  // The CNKI search page's current search through the name and folder
  // dialog: a second task, the search page keeps its own name and folder.
  frame->OnSelectRibbonTab(12);
  ASSERT_TRUE(DispatchUntil([&] { return tree_->IsShownOnScreen(); }));
  ASSERT_NO_FATAL_FAILURE(ClickItem(tree_->FindItemByData(4)));
  CLISearchTabsView* search = page->GetSearchPage(kCnkiSite);
  ASSERT_TRUE(DispatchUntil([&] { return page->GetShownPage() == search; }));
  auto* form = dynamic_cast<CPluginContainView*>(search->GetView(0));
  const CComPtr<IPluginTask> searchTask = TaskOf(form);
  ASSERT_TRUE(searchTask);
  const std::string searchName = NameOf(searchTask.Get());
  const std::int32_t searchFolder = FolderOf(searchTask.Get());
  int asked = 0;
  OnModal<CTaskNamePathDlg> naming([&](CTaskNamePathDlg& dialog) {
    ++asked;
    CComPtr<ILIFolder> folder;
    GetSysManager()->GetDatabase()->GetFolder(2, &folder);
    dialog.m_pFolder = folder;
    static_cast<wxTextCtrl*>(dialog.FindWindow(CTaskNamePathDlg::kNameId))->SetValue("肺癌 \"%s\" 100%");
    if (dialog.OnOK()) dialog.EndModal(wxID_OK);
  });
  told.clear();
  static_cast<wxTextCtrl*>(form->FindWindow("Strategy"))->ChangeValue("lung cancer");
  ClickOn(form->FindWindow("AddToUpdate"));
  ASSERT_TRUE(DispatchUntil([&] { return Children(cnki).size() == 2; }));
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(DispatchUntil([&] { return !told.empty(); }));
  EXPECT_EQ(told.back(), "已经添加到自动更新！");
  EXPECT_EQ(tree_->GetItemText(Children(cnki).back()).utf8_string(), "肺癌 \"%s\" 100%");
  EXPECT_EQ(NameOf(searchTask.Get()), searchName);
  EXPECT_EQ(FolderOf(searchTask.Get()), searchFolder);
  EXPECT_EQ(tree_->GetSelection(), tree_->FindItemByData(4)) << "the selection stays";

  // 删除自动更新任务 with Yes: the node and the task go.
  told.clear();
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(node, "删除自动更新任务"));
  ASSERT_TRUE(DispatchUntil([&] { return Children(cnki).size() == 1; }));
  EXPECT_EQ(told, std::vector<std::string>{"是否删除所选的自动更新任务？"});
  CComPtr<IUpdateTask> gone;
  server->FindTask(file, static_cast<std::uint32_t>(id), &gone);
  EXPECT_FALSE(gone);

  // 开机启动更新服务 twice: one entry that starts the server program.
  told.clear();
  // The second click lands away from the first: at the same point soon
  // after, the toolkit takes the two for a double click, which opens no menu.
  for (std::size_t times = 1; times <= 2; ++times) {
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(root, "开机启动更新服务", times == 1 ? -12 : 12));
    ASSERT_TRUE(DispatchUntil([&] { return told.size() >= times; })) << "nothing said after choice " << times;
  }
  ASSERT_TRUE(DispatchQueued());
  EXPECT_EQ(told, (std::vector<std::string>{"成功添加自动启动项！", "成功添加自动启动项！"}));
  const std::filesystem::path autostart = folder_.Path() / "config" / "autostart";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(autostart), {}), 1);
  std::ifstream entry(autostart / "FolAtUpd.desktop");
  std::stringstream text;
  text << entry.rdbuf();
  EXPECT_NE(text.str().find("Exec=\"" + (folder_.Path() / "FolAtUpd").string() + "\""), std::string::npos)
      << text.str();

  // Another database without tasks: the branches empty, and the server does
  // not serve it.
  const std::filesystem::path other = folder_.Path() / "DB" / "另一个库.fvd";
  std::filesystem::create_directories(other.parent_path());
  std::filesystem::copy_file(folder_.Path() / "NewUserTab.fvt", other);
  frame->OpenDatabaseFile(other.string());
  ASSERT_TRUE(DispatchUntil([&] { return GetSysManager()->GetDatabaseFileName() != file; }));
  ASSERT_TRUE(DispatchUntil([&] { return Children(cnki).empty(); }));
  EXPECT_EQ(tasks->GetCurrentTaskId(), 0);
  CComPtr<IUpdateDB> served;
  EXPECT_EQ(server->FindDB(GetSysManager()->GetDatabaseFileName(), &served), S_FALSE);
  for (int code : {0, 2, 50, 51, 52, 54}) EXPECT_TRUE(tree_->FindItemByData(code).IsOk()) << code;

  CComQIPtr<IAppManager>(server.Get())->Quit(0, "test");
  Close();
  EXPECT_FALSE(watchdog_.Fired()) << "a dialog stood in the way";
}

// 立即更新 of a task whose search fails: the node comes back to idle and a
// box names the task and the search's cause; nothing is logged as a run.
TEST_F(AutoUpdateTasksProgramTest, ARunThatFailsSaysWhichTaskAndWhy) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.GetTitle().utf8_string() + "|" +
                   box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    box.EndModal(IDOK);
  });
  CMainFrame* frame = nullptr;
  CAutoUpdateTasks* tasks = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnTheSearchTree(frame, tasks));
  CLISearchMainWnd* page = tree_->GetSearchWindow();
  ASSERT_TRUE(page);
  tree_->Expand(tree_->FindItemByData(50));
  ASSERT_TRUE(DispatchUntil([&] { return tasks->TasksLoaded(); })) << (told.empty() ? "" : told.back());
  const wxTreeItemId cnki = tree_->FindItemByData(52);
  ASSERT_NO_FATAL_FAILURE(ClickItem(cnki));
  CLISearchTabsView* updates = page->GetUpdatePage(kCnkiSite);
  ASSERT_TRUE(DispatchUntil([&] { return page->GetShownPage() == updates && updates->IsShownOnScreen(); }));
  CPluginContainView* strategyView = page->GetUpdateView(kCnkiSite);
  auto* box = dynamic_cast<wxTextCtrl*>(strategyView->FindWindow("Strategy"));
  ASSERT_TRUE(box);
  box->ChangeValue("heart failure");
  const CComPtr<IPluginTask> strategy = TaskOf(strategyView);
  ASSERT_TRUE(strategy);
  strategy->PutValue("__UP_UpdateName__", Variant(std::string("失败的任务")));
  // The test plug-in's search fails when the task says so.
  strategy->PutValue(std::string(TaskValue::kDefaultAll), Variant(std::string("fail")));
  ClickOn(strategyView->FindWindow("Store"));
  ASSERT_TRUE(DispatchUntil([&] { return Children(cnki).size() == 1; })) << (told.empty() ? "" : told.back());
  const wxTreeItemId node = Children(cnki).front();
  ASSERT_TRUE(told.empty()) << told.front();

  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(node, "立即更新该任务"));
  ASSERT_TRUE(DispatchUntil([&] { return !told.empty(); })) << "the failed run said nothing";
  ASSERT_TRUE(DispatchQueued());
  EXPECT_EQ(told, std::vector<std::string>{"错误|自动更新任务“失败的任务”运行失败：检索网站没有回答"});
  ASSERT_TRUE(DispatchUntil([&] { return tree_->GetItemImage(node) == 5; })) << "the node stays busy";
  CAtUpdHistoryList* history = tasks->HistoryList(kCnkiSite);
  ASSERT_TRUE(history);
  EXPECT_EQ(history->GetItemCount(), 0);
}

TEST_F(AutoUpdateTasksProgramTest, ABranchWithoutItsPlugInSaysWhichIsMissing) {
  // Only the CNKI plug-in is installed here: PubMed自动更新 has none.
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.GetTitle().utf8_string() + "|" +
                   box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    box.EndModal(IDOK);
  });
  CMainFrame* frame = nullptr;
  CAutoUpdateTasks* tasks = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnTheSearchTree(frame, tasks));
  tree_->Expand(tree_->FindItemByData(50));
  ASSERT_TRUE(DispatchUntil([&] { return tasks->TasksLoaded(); })) << (told.empty() ? "" : told.back());
  told.clear();
  ASSERT_NO_FATAL_FAILURE(ClickItem(tree_->FindItemByData(51)));
  ASSERT_TRUE(DispatchUntil([&] { return !told.empty(); })) << "nothing said";
  ASSERT_TRUE(DispatchQueued());
  EXPECT_EQ(told, std::vector<std::string>{"提示|本机没有安装“PubMed检索”插件。"});
  EXPECT_EQ(tasks->GetCurrentTaskId(), 0);
}

// 保存 while the server is stopped (a signal holds it, as a hung server):
// the window goes on painting and running its events while the save waits,
// the failure comes in Chinese in a box captioned 错误 once the call gives
// up, and no task appears.
TEST_F(AutoUpdateTasksProgramTest, ASaveTheServerDoesNotAnswerFailsInAMessageWhileTheWindowRuns) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(box.GetTitle().utf8_string() + "|" +
                   box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    box.EndModal(IDOK);
  });
  CMainFrame* frame = nullptr;
  CAutoUpdateTasks* tasks = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartOnTheSearchTree(frame, tasks));
  CLISearchMainWnd* page = tree_->GetSearchWindow();
  ASSERT_TRUE(page);
  tree_->Expand(tree_->FindItemByData(50));
  ASSERT_TRUE(DispatchUntil([&] { return tasks->TasksLoaded(); })) << (told.empty() ? "" : told.back());
  const CComQIPtr<IAppManager> server(GetSysManager()->GetUpdateManager(false));
  ASSERT_TRUE(server);
  std::int32_t pid = 0;
  ASSERT_EQ(server->GetProcessId(&pid), S_OK);
  ASSERT_GT(pid, 0);
  ASSERT_NE(pid, getpid());
  const wxTreeItemId cnki = tree_->FindItemByData(52);
  ASSERT_NO_FATAL_FAILURE(ClickItem(cnki));
  CLISearchTabsView* updates = page->GetUpdatePage(kCnkiSite);
  ASSERT_TRUE(DispatchUntil([&] { return page->GetShownPage() == updates && updates->IsShownOnScreen(); }));
  CPluginContainView* strategyView = page->GetUpdateView(kCnkiSite);
  auto* box = dynamic_cast<wxTextCtrl*>(strategyView->FindWindow("Strategy"));
  wxWindow* store = strategyView->FindWindow("Store");
  ASSERT_TRUE(box && store);
  box->ChangeValue("heart failure");

  // The window's own events go on while the save waits: a timer's ticks
  // between the press and the failure's box.
  bool saving = false;
  bool ranWhileSaving = false;
  store->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
    saving = true;
    event.Skip();
  });
  wxTimer ticks;
  ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    bool boxUp = false;
    for (wxWindow* window : wxTopLevelWindows) boxUp = boxUp || dynamic_cast<CMessageBox*>(window);
    if (saving && !boxUp) ranWhileSaving = true;
  });
  ticks.Start(20);
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{pid};
  told.clear();
  // The press is handled in a running event loop, as the program's main
  // loop handles it (a test's wait dispatches through yields, inside which
  // a call cannot yield again).
  {
    wxGUIEventLoop loop;
    wxTimer said;
    said.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (!told.empty()) loop.ScheduleExit();
    });
    said.Start(20);
    wxTimer deadline;
    deadline.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.ScheduleExit(); });
    deadline.StartOnce(static_cast<int>(std::chrono::milliseconds(WaitDeadline()).count()));
    wxTheApp->CallAfter([&] {
      wxUIActionSimulator mouse;
      mouse.MouseMove(store->GetScreenRect().GetPosition() + wxPoint(8, 8));
      mouse.MouseClick();
    });
    loop.Run();
  }
  ticks.Stop();
  ASSERT_FALSE(told.empty()) << "nothing said; pressed: " << saving;
  EXPECT_TRUE(ranWhileSaving) << "the window ran none of its events while the save waited";
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told.front(), "错误|保存自动更新任务失败！自动更新服务程序没有响应（等待超时）");
  EXPECT_TRUE(Children(cnki).empty());
  EXPECT_EQ(tasks->GetCurrentTaskId(), 0);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  Close();
}

}  // namespace
}  // namespace Folivex::Test
