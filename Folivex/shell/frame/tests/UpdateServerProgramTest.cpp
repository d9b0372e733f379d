// The main program and the auto-update server program together, under a
// window manager and on a bus of the test's own: the main program starts
// the server when it first needs it, its settings reach it, a task of the
// engine's test plug-in runs there and imports records, and its notice
// shows.

#include <gtest/gtest.h>

#include <wx/dcscreen.h>
#include <wx/display.h>

#include "FolAtUpd/IUpdateManager.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Folivex/core/IAppManager.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/shell/frame/tests/AppStartFixture.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "SRC/ErrorManager.h"
#include "tests/support/WindowManager.h"

namespace Folivex::Test {
namespace {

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

  // The notice stands at the bottom right of the screen.
  Settle();
  const wxRect area = wxDisplay(0u).GetClientArea();
  {
    wxBitmap shot(area.GetSize());
    wxMemoryDC memory(shot);
    wxScreenDC screen;
    memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    memory.SelectObject(wxNullBitmap);
    const std::filesystem::path folder = BuildProgramFolder().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    shot.GetSubBitmap(wxRect(area.width - 340, area.height - 160, 340, 160))
        .SaveFile(wxString((folder / "folatupd-program-notice.png").string()), wxBITMAP_TYPE_PNG);
  }
  CComQIPtr<IAppManager> app(server);
  ASSERT_TRUE(app);
  app->Quit(0, "test");
  Close();
}

}  // namespace
}  // namespace Folivex::Test
