#pragma once
// What the auto-update server's tests share: a program folder of their own
// with databases made from the build's template, "AuCfg.xml" written and
// read back, a manager made the way the server makes it, an event sink that
// writes down what it hears, and the trace records of this test program.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FolAtUpd/IUpdateManager.h"
#include "FolAtUpd/UpdateManager.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComObject.h"
#include "tests/support/TempProgramFolder.h"

namespace FolAtUpdTest {

struct TaskRow {
  std::string type;
  std::string title;
  std::int32_t state = 1;
};

// A search task type of no special kind.
inline constexpr const char* kSearchTaskType = "{2E3D6B10-59AB-4C4F-9C4A-8A1F6F0C9E01}";

class UpdateServerFixture : public ::testing::Test {
 protected:
  // A database made from the template at `relative` below the program
  // folder, with these AutoUpdate rows; its full path.
  std::string MakeDatabase(const std::filesystem::path& relative, const std::vector<TaskRow>& rows = {}) const;
  // "AuCfg.xml" listing the paths.
  void WriteAuCfgFile(const std::vector<std::string>& paths) const;
  std::filesystem::path AuCfgPath() const { return home.Path() / "AuCfg.xml"; }
  // The paths "AuCfg.xml" lists now.
  std::vector<std::string> ListedPaths() const;
  // A manager made as the server makes it; fails the test when it cannot.
  static CComPtr<CUpdateManager> NewManager();
  // The file names of the served databases, in list order.
  static std::vector<std::string> ServedPaths(IUpdateManager* manager);

  Folivex::Test::TempProgramFolder home;
};

// What a sink heard, one line per event ("OnAddDB /x/a.fvd", "TaskChangeState 7 1").
class RecordingSink final : public CComObjectRoot<IUpdateManagerEvents> {
 public:
  std::vector<std::string> heard;
  // Runs at every event after it is written down.
  std::function<void(const std::string&)> onEvent;

  HRESULT OnAddDB(const std::string& path, IUpdateDB* database) override;
  HRESULT OnRemoveDB(IUpdateDB* database) override;
  HRESULT TaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t count) override;
  HRESULT TaskChangeState(IUpdateDB* database, IUpdateTask* task, std::int32_t state) override;
  HRESULT OnUpdateStart() override;
  HRESULT OnUpdateStop() override;
  HRESULT OnError(const std::string& text) override;

 private:
  HRESULT Hear(std::string line);
};

// The trace records of this test program written from `function`.
std::vector<std::string> TraceRecordsFrom(const std::string& function);

}  // namespace FolAtUpdTest
