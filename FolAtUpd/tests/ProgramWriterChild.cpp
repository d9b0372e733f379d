// The main program's side of the test that kills the program and the server
// while both write one database: it writes through the program's engine,
// without end, new records, new auto-update tasks and new strategies of
// existing tasks, and notes each in its journal once the engine stored it
// (an edit also before, as begun), so that the test knows what was
// committed whenever it kills this process.
//
//   folatupd_program_writer <program folder> <database> <folder id> <journal> <seed>
//
// Journal lines: "R <title>" a record, "T <id> <title>" a task, "S? <id>
// <title>" a strategy edit begun and "S <id> <title>" stored; the title is
// the one the task's search looks for, which its strategy carries.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "FolIO/ICollections.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IRows.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"

namespace {

constexpr const char* kTestPluginId = "{ACF716F1-F73F-465E-B090-E0C98364D936}";
constexpr const char* kSearchTaskType = "{2E3D6B10-59AB-4C4F-9C4A-8A1F6F0C9E01}";
enum AutoUpdateField { kId = 0, kType = 1, kTitle = 2, kState = 5, kPolicy = 6 };

class Journal {
 public:
  explicit Journal(const std::string& path) : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {}
  ~Journal() {
    if (fd_ >= 0) close(fd_);
  }
  bool Open() const { return fd_ >= 0; }
  void Note(const std::string& line) {
    const std::string text = line + "\n";
    if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || fsync(fd_) != 0) _exit(3);
  }

 private:
  int fd_;
};

class Writer {
 public:
  Writer(IUserTable* database, IImportManage* imports, std::int32_t folderId, Journal& journal, unsigned seed)
      : database_(database), imports_(imports), journal_(journal), prefix_(std::to_string(seed)), random_(seed) {
    ThrowIfFailed(database_->GetFolder(folderId, &folder_));
  }

  void Step() {
    const std::string mark = prefix_ + "-" + std::to_string(++step_);
    switch (std::uniform_int_distribution<int>(0, 2)(random_)) {
      case 0:
        return AddRecord("程序题录-" + mark);
      case 1:
        return AddTask("程序任务-" + mark);
      default:
        return EditStrategy("程序策略-" + mark);
    }
  }

 private:
  // A failure (the other program holds the file longer than the engine
  // waits) stores nothing and notes nothing.
  void AddRecord(const std::string& title) {
    CComPtr<ILIRecord> record;
    if (FAILED(folder_->NewRecord(&record)) || FAILED(record->PutField(Variant(std::string("Title")), Variant(title))) ||
        FAILED(record->Save()))
      return;
    journal_.Note("R " + title);
  }

  std::vector<std::uint8_t> Strategy(const std::string& title) {
    CComPtr<IPluginTask> plugin;
    ThrowIfFailed(imports_->CreateTask(Variant(kTestPluginId), database_, &plugin));
    ThrowIfFailed(plugin->SetTargetFolder(folder_.Get()));
    ThrowIfFailed(plugin->PutValue("__DefField_Title__", Variant(title)));
    const CComPtr<CMemoryStream> policy = CMemoryStream::Create();
    ThrowIfFailed(plugin->SavePolicy(policy.Get()));
    return policy->Bytes();
  }

  void AddTask(const std::string& title) {
    CComPtr<IAutoUpdateRow> row;
    ThrowIfFailed(database_->NewAutoUpdateRow(&row));
    ThrowIfFailed(row->PutField(kType, Variant(kSearchTaskType)));
    ThrowIfFailed(row->PutField(kTitle, Variant(title)));
    ThrowIfFailed(row->PutField(kState, Variant(std::int32_t{1})));
    ThrowIfFailed(row->PutField(kPolicy, Variant(Strategy(title))));
    if (FAILED(row->Save())) return;
    Variant id;
    ThrowIfFailed(row->GetField(kId, &id));
    journal_.Note("T " + std::to_string(id.IntValue()) + " " + title);
  }

  void EditStrategy(const std::string& title) {
    CComPtr<IUnknownCollection> rows;
    if (FAILED(database_->GetAutoUpdateRows(&rows)) || !rows) return;
    std::int32_t count = 0;
    rows->get_Count(&count);
    if (count == 0) return;
    CComPtr<IUnknown> item;
    ThrowIfFailed(rows->get_Item(std::uniform_int_distribution<std::int32_t>(0, count - 1)(random_), &item));
    const CComQIPtr<IAutoUpdateRow> row(item.Get());
    if (!row) return;
    Variant id;
    ThrowIfFailed(row->GetField(kId, &id));
    const std::string task = std::to_string(id.IntValue());
    journal_.Note("S? " + task + " " + title);
    ThrowIfFailed(row->PutField(kPolicy, Variant(Strategy(title))));
    if (FAILED(row->Save())) return;
    journal_.Note("S " + task + " " + title);
  }

  IUserTable* database_;
  IImportManage* imports_;
  Journal& journal_;
  CComPtr<ILIFolder> folder_;
  const std::string prefix_;
  std::mt19937 random_;
  int step_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (argc != 6) return 2;
  wxInitializer toolkit;
  if (!toolkit.IsOk()) return 2;
  Journal journal(argv[4]);
  if (!journal.Open()) return 2;
  try {
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database));
    ThrowIfFailed(database->Open(argv[2], ""));
    CComPtr<IImportManage> imports;
    ThrowIfFailed(CreateInstance(CLSID_ImportManage, &imports));
    ThrowIfFailed(imports->SetProgramFolder(argv[1]));
    Writer writer(database.Get(), imports.Get(), std::stoi(argv[3]), journal,
                  static_cast<unsigned>(std::stoul(argv[5])));
    // Until the test kills it; a step the other program's lock failed is
    // simply not noted. A short pause between steps leaves the server its
    // turns at the file, as a user's program does.
    for (;;) {
      try {
        writer.Step();
      } catch (const CComError&) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } catch (const CComError& error) {
    std::fprintf(stderr, "folatupd_program_writer: %s\n", error.Text().c_str());
    return 1;
  }
}
