// The main program and the auto-update server program together, under a
// window manager and on a bus of the test's own: the main program starts
// the server when it first needs it, its settings reach it, a task of the
// engine's test plug-in runs there and imports records, its notice shows,
// and a click on the notice's "查看" selects those records in the list.

#include <gtest/gtest.h>

#include <wx/display.h>

#include "FolAtUpd/IUpdateManager.h"
#include "FolIO/ICollections.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/IAppManager.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/views/LIFolderView.h"
#include "Folivex/library/views/LIReportWnd.h"
#include "tests/support/FindDescendant.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Folivex/shell/frame/tests/FrameTreeShown.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "Platform/WindowMessages.h"
#include "SRC/ErrorManager.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace Folivex::Test {
namespace {

// The output of a command line.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

// The shown windows of another process, as the display has them:
// their screen rectangles.
std::vector<wxRect> ShownWindowsOf(std::int32_t pid) {
  std::vector<wxRect> found;
  std::istringstream ids(Output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
  for (std::string id; std::getline(ids, id);) {
    if (id.empty()) continue;
    std::istringstream shell(Output("xdotool getwindowgeometry --shell " + id));
    wxRect rect;
    for (std::string line; std::getline(shell, line);) {
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals);
      const int value = std::atoi(line.c_str() + equals + 1);
      if (key == "X") rect.x = value;
      if (key == "Y") rect.y = value;
      if (key == "WIDTH") rect.width = value;
      if (key == "HEIGHT") rect.height = value;
    }
    if (rect.width > 1 && rect.height > 1) found.push_back(rect);
  }
  return found;
}

constexpr const char* kTestPluginId = "{ACF716F1-F73F-465E-B090-E0C98364D936}";

class Finished final : public CComObjectRoot<IUpdateManagerEvents> {
 public:
  HRESULT OnAddDB(const std::string&, IUpdateDB*) override { return S_OK; }
  HRESULT OnRemoveDB(IUpdateDB*) override { return S_OK; }
  HRESULT TaskFinish(IUpdateDB*, IUpdateTask*, std::int32_t imported) override {
    count = imported;
    finished = true;
    return S_OK;
  }
  HRESULT TaskChangeState(IUpdateDB*, IUpdateTask*, std::int32_t) override { return S_OK; }
  HRESULT OnUpdateStart() override { return S_OK; }
  HRESULT OnUpdateStop() override { return S_OK; }
  HRESULT OnError(const std::string&) override { return S_OK; }
  bool finished = false;
  std::int32_t count = 0;
};

class UpdateServerProgramTest : public AppStartFixture {
 protected:
  UpdateServerProgramTest() {
    // A link: the program finds its libraries beside its real file.
    std::filesystem::create_symlink(FOLATUPD_PROGRAM, folder_.Path() / "FolAtUpd");
    folder_.CopyFromBuild("image");
    std::filesystem::create_directories(folder_.Path() / "Plugins");
    std::filesystem::copy_file(FOLATUPD_TEST_PLUGIN, folder_.Path() / "Plugins" / "TestPlugin.ipm");
    // The server's start is awaited as long as any wait of the tests.
    folder_.WriteFile("folivexcfg.ini", "[Quillet]\r\nUpdateServerStart=" +
                                            std::to_string(std::chrono::milliseconds(WaitDeadline()).count()) +
                                            "\r\n");
  }

  WindowManager manager_;
};

TEST_F(UpdateServerProgramTest, TheMainProgramStartsTheServerWhoseRunImportsAndNotifies) {
  ASSERT_TRUE(manager_.IsRunning()) << manager_.Error();
  CMainFrame* frame = Start();
  ASSERT_TRUE(frame);

  // The system manager starts the server program and reaches it over the bus.
  IUnknown* server = GetSysManager()->GetUpdateManager(true);
  ASSERT_TRUE(server) << ErrorManager::GetErrorText();
  CComQIPtr<IUpdateManager> updates(server);
  ASSERT_TRUE(updates);
  CComQIPtr<IUpdateManagerEventSource> events(server);
  const CComPtr<Finished> heard = MakeComObject<Finished>();
  DWORD cookie = 0;
  ASSERT_EQ(events->Advise(heard.Get(), &cookie), S_OK);

  // The settings' schedule reaches the server.
  tagUpdateInfo info;
  GetOperateConfig().GetUpdateInfo(info);
  info.Use = false;
  info.Cycle = 1;
  info.Week = 4;
  info.Time = 615;
  GetOperateConfig().SetUpdateInfo(info);
  std::int32_t cycle = 0, week = 0, time = 0;
  updates->get_Cycle(&cycle);
  updates->get_Week(&week);
  updates->get_Time(&time);
  EXPECT_EQ(std::tuple(cycle, week, time), std::tuple(1, 4, 615));

  // A task of the test plug-in on the open database, run by the server.
  const std::string path = GetSysManager()->GetDatabaseFileName();
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  CComPtr<ILIFolder> root, target;
  ThrowIfFailed(database->GetFolder(1, &root));
  ThrowIfFailed(root->AddChildFolder("自动更新", &target));
  // The tree lists the new folder, as it would after the user made it.
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_REFRESH_FOLDER, 1, 0);
  CComPtr<IPluginTask> plugin;
  ThrowIfFailed(GetSysManager()->m_pImportManage->CreateTask(Variant(kTestPluginId), database.Get(), &plugin));
  ThrowIfFailed(plugin->SetTargetFolder(target.Get()));
  const CComPtr<CMemoryStream> strategy = CMemoryStream::Create();
  ThrowIfFailed(plugin->SavePolicy(strategy.Get()));
  CComPtr<IUpdateDB> served;
  if (updates->FindDB(path, &served) != S_OK) {
    ASSERT_EQ(updates->AddDB(path, &served), S_OK);
  }
  CComPtr<IUpdateTask> task;
  ASSERT_EQ(served->AddTask(kTestPluginId, "心衰", &task), S_OK);
  task->put_Policy(strategy.Get());
  ASSERT_EQ(task->Submit(), S_OK);
  IUpdateTask* const run[] = {task.Get()};
  ASSERT_EQ(updates->UpdateTasks(run, 1), S_OK);
  ASSERT_TRUE(DispatchUntil([&] { return heard->finished; }));
  ASSERT_GT(heard->count, 0);
  events->Unadvise(cookie);

  CComQIPtr<IAppManager> app(server);
  ASSERT_TRUE(app);

  // "查看" stands at the notice's bottom right; a click brings the main
  // program to the imported records, selected, and closes the notice.
  std::vector<std::int32_t> imported;
  {
    CComPtr<ILIRecordCollection> records;
    ThrowIfFailed(target->GetRecords("", 1, &records));
    std::int32_t count = 0;
    records->GetCount(&count);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<ILIRecord> record;
      records->GetItem(i, &record);
      Variant id;
      record->GetField(Variant::Integer(VT_INT, 0), &id);
      imported.push_back(static_cast<std::int32_t>(id.IntValue()));
    }
  }
  std::sort(imported.begin(), imported.end());
  ASSERT_EQ(static_cast<std::int32_t>(imported.size()), heard->count);
  std::int32_t serverPid = 0;
  ASSERT_EQ(app->GetProcessId(&serverPid), S_OK);
  std::vector<wxRect> notices;
  ASSERT_TRUE(DispatchUntil([&] { return !(notices = ShownWindowsOf(serverPid)).empty(); })) << "no notice shown";
  const wxRect notice = notices.front();
  // The screen shows the notice in its place: the blue of its top, and
  // "查看" drawn along its bottom. The notice is slightly see-through:
  // its colours blend with what lies behind it.
  const wxRect top(notice.x + 2, notice.y + 2, notice.width - 4, 4);
  const wxRect view(notice.GetRight() - 40, notice.GetBottom() - 18, 38, 16);
  wxColour topColour;
  int viewStrokes = 0;
  EXPECT_TRUE(Folivex::Test::WaitFor(
      [&] {
        topColour = Folivex::Test::MostCommonColour(Folivex::Test::CaptureScreenArea(top), wxRect(top.GetSize()));
        viewStrokes = Folivex::Test::InkPixels(Folivex::Test::CaptureScreenArea(view));
        return topColour.IsOk() && topColour.Blue() > topColour.Red() + 40 && viewStrokes > 20;
      },
      "the notice drawn with 查看", [&] {
        return "the top in " + topColour.GetAsString().utf8_string() + ", " + std::to_string(viewStrokes) +
               " pixels of 查看";
      }));
  // The notice stands at the bottom right of the screen.
  const wxRect area = wxDisplay(0u).GetClientArea();
  Folivex::Test::SaveScreenArea(wxRect(area.x + area.width - 340, area.y + area.height - 160, 340, 160),
                                "folatupd-program-notice.png");
  CLIReportWnd* list = CLIReportWnd::GetRegistered();
  ASSERT_TRUE(list);
  // The import's refresh of the tree reselects its node after the tree's
  // selection delay: a click before that delay has passed has that late
  // selection load the folder's own rows over the records 查看 shows.
  ASSERT_TRUE(FrameTreeShown(frame));
  const wxPoint link = notice.GetPosition() + wxPoint(notice.width - 40 + 10, notice.height - 20 + 7);
  ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(link.x) + " " + std::to_string(link.y) + " click 1")
                            .c_str()),
            0);
  // The list shows the imported records, the first of the link's list
  // current and selected, and the tree stands on the folder that holds it.
  std::vector<std::int32_t> listed, selected;
  const bool shown = DispatchUntil([&] {
    listed.clear();
    selected.clear();
    for (int row = 0; row < list->GetItemCount(); ++row) listed.push_back(list->GetRecordId(row));
    std::sort(listed.begin(), listed.end());
    for (int row : list->GetSelectedRows()) selected.push_back(list->GetRecordId(row));
    return listed == imported && selected.size() == 1;
  });
  EXPECT_TRUE(shown) << listed.size() << " listed, " << selected.size() << " selected, of the "
                     << imported.size() << " imported";
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], imported.front());
  std::int32_t folderOfSelected = 0;
  if (const FolderNodeData* node = FindDescendant<CLIFolderView>(frame)->GetSelectedNodeData()) folderOfSelected = node->id;
  std::int32_t targetId = 0;
  target->GetId(&targetId);
  EXPECT_EQ(folderOfSelected, targetId);
  EXPECT_TRUE(DispatchUntil([&] { return ShownWindowsOf(serverPid).empty(); })) << "the notice stayed";
  Settle(frame);
  SaveWindowScreenshot(frame, "folatupd-program-view-records.png");

  app->Quit(0, "test");
  Close();
}

}  // namespace
}  // namespace Folivex::Test
