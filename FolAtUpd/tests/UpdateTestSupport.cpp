/*
 * Builds the surroundings of the server tests and records what the server does in them.
 * MakeDatabase and WriteAuCfgFile prepare the temporary program folder, and NewManager then
 * creates a manager over it, so the files have to be written first. ServedPaths and ListedPaths
 * give the manager's view and the file's view of the same list, to be compared by the tests.
 * RecordingSink turns each event into one line of text, and TraceRecordsFrom reads back the
 * process's own log.
 */
#include "FolAtUpd/tests/UpdateTestSupport.h"

#include <unistd.h>

#include "FolAtUpd/UpdateConfigFiles.h"
#include "FolIO/DatabaseFile.h"
#include "FolIO/IRows.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "SRC/TraceLog.h"
#include "SRC/tests/TraceLogTestSupport.h"

namespace FolAtUpdTest {
namespace {

// The process's log is opened by its first record, in the program folder
// of that moment; this one is written before any test names a temporary
// folder, so the log stays readable after the tests' folders are gone.
class PinnedLog : public ::testing::Environment {
 public:
  // A function-local static is built on first use, so it does not depend on the order in which the
  // globals of different source files are initialized.
  static std::filesystem::path& Path() {
    static std::filesystem::path path;
    return path;
  }
  void SetUp() override {
    TRACE_LOG(TraceLevel::Info, "%s", "auto-update server tests");
    Path() = TraceLogTest::LogFilePath(getpid());
  }
};

// Registered while globals are initialized, before the tests run. GoogleTest takes ownership of
// the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const kPinnedLog = ::testing::AddGlobalTestEnvironment(new PinnedLog);

// A null task gives "0", so an event without a task can still be written down.
std::string TaskLine(IUpdateTask* task) {
  std::int32_t id = 0;
  if (task) task->get_ID(&id);
  return std::to_string(id);
}

// A null database gives "-", which cannot be mistaken for a full path.
std::string EntryLine(IUpdateDB* database) {
  std::string path = "-";
  if (database) database->get_FileName(&path);
  return path;
}

}  // namespace

// Failures are thrown instead of reported as expectations, so a test does not go on with a
// half-filled database. Without rows the file stays a plain copy of the template and is not
// opened.
std::string UpdateServerFixture::MakeDatabase(const std::filesystem::path& relative,
                                              const std::vector<TaskRow>& rows) const {
  const std::filesystem::path path = home.Path() / relative;
  std::filesystem::create_directories(path.parent_path());
  FolIO::CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), path.string());
  if (!rows.empty()) {
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(path.string(), ""));
    for (const TaskRow& task : rows) {
      CComPtr<IAutoUpdateRow> row;
      ThrowIfFailed(database->NewAutoUpdateRow(&row));
      // Fields are addressed by column number: 1 is the type, 2 the title, 5 the state. The
      // columns in between keep what NewAutoUpdateRow gave them.
      ThrowIfFailed(row->PutField(1, Variant(task.type)));
      ThrowIfFailed(row->PutField(2, Variant(task.title)));
      ThrowIfFailed(row->PutField(5, Variant(task.state)));
      ThrowIfFailed(row->Save());
    }
  }
  return path.string();
}

void UpdateServerFixture::WriteAuCfgFile(const std::vector<std::string>& paths) const {
  std::string text = "<AUTO_UPDATE VERSION=\"1\"><SET LAST_UPDATE=\"2024-05-06 09:30:00\"/><DATABASES>";
  for (const std::string& path : paths) text += "<ITEM>" + path + "</ITEM>";
  text += "</DATABASES></AUTO_UPDATE>";
  home.WriteFile("AuCfg.xml", text);
}

std::vector<std::string> UpdateServerFixture::ListedPaths() const {
  const std::optional<AuCfgContent> content = ReadAuCfg(AuCfgPath());
  EXPECT_TRUE(content) << "AuCfg.xml does not load";
  // A file that does not load fails the test and also gives an empty list, so the caller can carry
  // on without a check of its own.
  return content ? content->databases : std::vector<std::string>{};
}

CComPtr<CUpdateManager> UpdateServerFixture::NewManager() {
  CComPtr<CUpdateManager> manager;
  EXPECT_EQ(CUpdateManager::Create(manager), S_OK);
  return manager;
}

std::vector<std::string> UpdateServerFixture::ServedPaths(IUpdateManager* manager) {
  std::vector<std::string> paths;
  CComPtr<IUpdateDBCollection> databases;
  EXPECT_EQ(manager->get_UpdateDBs(&databases), S_OK);
  std::int32_t count = 0;
  databases->get_Count(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<IUpdateDB> database;
    EXPECT_EQ(databases->get_Item(i, &database), S_OK);
    paths.push_back(EntryLine(database));
  }
  return paths;
}

HRESULT RecordingSink::Hear(std::string line) {
  heard.push_back(line);
  if (onEvent) onEvent(line);
  return S_OK;
}

HRESULT RecordingSink::OnAddDB(const std::string& path, IUpdateDB* database) {
  // The suffix appears when the entry's file name differs from the reported path. A null entry for
  // /x/a.fvd, for example, is written as "OnAddDB /x/a.fvd (another entry)".
  return Hear("OnAddDB " + path + (EntryLine(database) == path ? "" : " (another entry)"));
}
HRESULT RecordingSink::OnRemoveDB(IUpdateDB* database) { return Hear("OnRemoveDB " + EntryLine(database)); }
HRESULT RecordingSink::TaskFinish(IUpdateDB* database, IUpdateTask* task, std::int32_t count) {
  return Hear("TaskFinish " + EntryLine(database) + " " + TaskLine(task) + " " + std::to_string(count));
}
HRESULT RecordingSink::TaskChangeState(IUpdateDB* database, IUpdateTask* task, std::int32_t state) {
  return Hear("TaskChangeState " + EntryLine(database) + " " + TaskLine(task) + " " + std::to_string(state));
}
HRESULT RecordingSink::OnUpdateStart() { return Hear("OnUpdateStart"); }
HRESULT RecordingSink::OnUpdateStop() { return Hear("OnUpdateStop"); }
HRESULT RecordingSink::OnError(const std::string& text) { return Hear("OnError " + text); }

// The log covers the whole process, so records of earlier tests are included; a test that expects
// new ones should compare with the count from before.
std::vector<std::string> TraceRecordsFrom(const std::string& function) {
  std::vector<std::string> found;
  for (const std::string& record : TraceLogTest::SplitRecords(TraceLogTest::ReadLog(PinnedLog::Path())))
    if (TraceLogTest::DetailValue(record, "Function") == function) found.push_back(record);
  return found;
}

}  // namespace FolAtUpdTest
