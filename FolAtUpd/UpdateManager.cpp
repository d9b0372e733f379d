#include "FolAtUpd/UpdateManager.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "FolAtUpd/UpdateCollections.h"
#include "FolAtUpd/UpdateConfigFiles.h"
#include "FolAtUpd/VariantInteger.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ProgramFolder.h"
#include "SRC/ComErrorInfo.h"

#define MANAGER_SITE TRACE_LOCATION(TraceLevel::Exception)

namespace {

// File names compare without letter case, as the file system they were
// made for does.
std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool SameFile(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

HRESULT CUpdateManager::Create(CComPtr<CUpdateManager>& manager) {
  manager = nullptr;
  CComPtr<CUpdateManager> made = MakeComObject<CUpdateManager>();
  const HRESULT hr = made->Init();
  if (FAILED(hr)) return hr;
  manager = std::move(made);
  return hr;
}

CUpdateManager::~CUpdateManager() {
  for (const CComPtr<CUpdateDB>& entry : databases_) entry->Close();
}

HRESULT CUpdateManager::Init() {
  programFolder_ = Platform::GetProgramFolder();
  const HRESULT hr = RunComMethod(MANAGER_SITE, [&] {
    CComPtr<IImportManage> importManage;
    ThrowIfFailed(CreateInstance(CLSID_ImportManage, &importManage), IImportManage::kIID);
    ThrowIfFailed(importManage->SetProgramFolder(programFolder_.string()), IImportManage::kIID);
    importManage_ = std::move(importManage);
    return S_OK;
  });
  return FAILED(hr) ? hr : Load();
}

void CUpdateManager::LoadConfig() {
  const std::optional<UpdateSchedule> schedule = ReadUpdateConfig(programFolder_ / "Config.xml");
  if (!schedule) return;
  useAutoUpdate_ = schedule->use;
  cycle_ = schedule->cycle;
  week_ = schedule->week;
  time_ = schedule->time;
  oneCount_ = schedule->oneCount;
  showUpdateTip_ = schedule->showTip;
}

HRESULT CUpdateManager::Load() {
  LoadConfig();
  std::lock_guard guard(lock_);
  const std::filesystem::path defaultDatabase = programFolder_ / "DB" / "Reference.fvd";
  bool defaultListed = false;
  const std::size_t servedBefore = databases_.size();
  loading_ = true;
  if (const std::optional<AuCfgContent> listed = ReadAuCfg(programFolder_ / "AuCfg.xml")) {
    version_ = listed->version;
    lastUpdateTime_ = listed->lastUpdate;
    for (const std::string& path : listed->databases) {
      defaultListed = defaultListed || SameFile(path, defaultDatabase.string());
      // Only full paths: a relative one would name a file wherever the
      // server happens to run. It stays in the file all the same.
      if (!std::filesystem::path(path).is_absolute()) continue;
      AddDB(path, nullptr);
    }
  }
  std::error_code error;
  if (!defaultListed && std::filesystem::is_regular_file(defaultDatabase, error))
    AddDB(defaultDatabase.string(), nullptr);
  loading_ = false;
  // A failed write is logged and the server serves on: the list is read
  // from the same file at the next start.
  if (databases_.size() != servedBefore) Save();
  return S_OK;
}

void CUpdateManager::WriteList() {
  AuCfgContent content;
  content.version = version_;
  content.lastUpdate = lastUpdateTime_;
  std::set<std::string> served;
  for (const CComPtr<CUpdateDB>& entry : databases_) {
    content.databases.push_back(entry->FileName());
    served.insert(LowerCase(entry->FileName()));
  }
  const auto keep = [&](const std::string& path) {
    const std::string key = LowerCase(path);
    return !served.contains(key) && !removed_.contains(key);
  };
  switch (WriteAuCfg(programFolder_ / "AuCfg.xml", content, keep)) {
    case AuCfgWrite::Written:
      return;
    case AuCfgWrite::LockBusy:
      throw CComError(E_FAIL, "\"AuCfg.xml.lock\" is held by another program");
    case AuCfgWrite::WriteFailed:
      throw CComError(E_FAIL, "\"AuCfg.xml\" cannot be written");
  }
}

HRESULT CUpdateManager::Save() {
  std::lock_guard guard(lock_);
  return RunComMethod(MANAGER_SITE, [&] {
    WriteList();
    return S_OK;
  });
}

HRESULT CUpdateManager::AddDB(const std::string& path, IUpdateDB** database) {
  if (database) *database = nullptr;
  std::lock_guard guard(lock_);
  return RunComMethod(MANAGER_SITE, [&] {
    const CComPtr<CUpdateDB> entry = MakeComObject<CUpdateDB>();
    HRESULT hr;
    try {
      hr = entry->Open(this, path);
    } catch (...) {
      entry->Close();
      throw;
    }
    if (FAILED(hr)) {
      entry->Close();
      PublishComErrorInfo();
      return hr;
    }
    databases_.push_back(entry);
    removed_.erase(LowerCase(path));
    events_.Fire_OnAddDB(path, entry.Get());
    if (database) *database = CComPtr<IUpdateDB>(entry.Get()).Detach();
    if (!loading_) Save();
    return S_OK;
  });
}

std::ptrdiff_t CUpdateManager::ChooseEntry(const Variant& database) {
  const auto count = static_cast<std::int64_t>(databases_.size());
  if (const std::optional<std::int64_t> index = IntegerOfVariant(database))
    return *index >= 0 && *index < count ? static_cast<std::ptrdiff_t>(*index) : -1;
  if (database.Type() == VT_BSTR) {
    for (std::int64_t i = 0; i < count; ++i)
      if (SameFile(databases_[static_cast<std::size_t>(i)]->FileName(), database.StringValue()))
        return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  if (database.Type() == VT_UNKNOWN || database.Type() == VT_DISPATCH) {
    const CComPtr<IUnknown>& object = database.ObjectValue();
    if (!object) return -1;
    CComPtr<IUnknown> identity;
    if (FAILED(object->QueryInterface(&identity))) return -1;
    for (std::int64_t i = 0; i < count; ++i) {
      CComPtr<IUnknown> candidate;
      databases_[static_cast<std::size_t>(i)]->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&candidate));
      if (candidate.Get() == identity.Get()) return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

HRESULT CUpdateManager::RemoveDB(const Variant& database) {
  std::lock_guard guard(lock_);
  const std::ptrdiff_t index = ChooseEntry(database);
  if (index < 0) return E_INVALIDARG;
  return RunComMethod(MANAGER_SITE, [&] {
    const CComPtr<CUpdateDB> entry = databases_[static_cast<std::size_t>(index)];
    databases_.erase(databases_.begin() + index);
    removed_.insert(LowerCase(entry->FileName()));
    for (const CComPtr<CUpdateTask>& task : entry->Tasks()) static_cast<IUpdateTask*>(task.Get())->Stop();
    events_.Fire_OnRemoveDB(entry.Get());
    entry->Close();
    Save();
    return S_OK;
  });
}

CComPtr<CUpdateDB> CUpdateManager::FindEntry(const std::string& path) {
  for (const CComPtr<CUpdateDB>& entry : databases_)
    if (SameFile(entry->FileName(), path)) return entry;
  return nullptr;
}

HRESULT CUpdateManager::FindDB(const std::string& path, IUpdateDB** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  if (path.empty()) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  const CComPtr<CUpdateDB> entry = FindEntry(path);
  if (!entry) return S_FALSE;
  *database = CComPtr<IUpdateDB>(entry.Get()).Detach();
  return S_OK;
}

HRESULT CUpdateManager::get_UpdateDBs(IUpdateDBCollection** databases) {
  if (!databases) return E_POINTER;
  std::lock_guard guard(lock_);
  std::vector<CComPtr<IUpdateDB>> items(databases_.begin(), databases_.end());
  *databases = MakeComObject<CUpdateDBCollection>(std::move(items)).Detach();
  return S_OK;
}

HRESULT CUpdateManager::get_Cycle(std::int32_t* cycle) {
  if (!cycle) return E_POINTER;
  *cycle = cycle_;
  return S_OK;
}

HRESULT CUpdateManager::get_Week(std::int32_t* week) {
  if (!week) return E_POINTER;
  *week = week_;
  return S_OK;
}

HRESULT CUpdateManager::get_Time(std::int32_t* time) {
  if (!time) return E_POINTER;
  *time = time_;
  return S_OK;
}

// The passes, the schedule and the runs come with the task runners.
HRESULT CUpdateManager::Start() { return E_NOTIMPL; }

HRESULT CUpdateManager::Stop() { return E_NOTIMPL; }

HRESULT CUpdateManager::get_UseAutoUpdate(VARIANT_BOOL* use) {
  if (!use) return E_POINTER;
  *use = AsVariantBool(useAutoUpdate_);
  return S_OK;
}

HRESULT CUpdateManager::put_UseAutoUpdate(VARIANT_BOOL) { return E_NOTIMPL; }

HRESULT CUpdateManager::SetPolicyTimer(std::int32_t, std::int32_t, std::int32_t) { return E_NOTIMPL; }

HRESULT CUpdateManager::get_LastUpdateTime(double* time) {
  if (!time) return E_POINTER;
  *time = lastUpdateTime_;
  return S_OK;
}

HRESULT CUpdateManager::get_OneCount(std::int32_t* count) {
  if (!count) return E_POINTER;
  *count = oneCount_;
  return S_OK;
}

HRESULT CUpdateManager::put_OneCount(std::int32_t count) {
  oneCount_ = count;
  return S_OK;
}

// The count belongs to the scheduled runner, which the first Start makes.
HRESULT CUpdateManager::get_ThreadCount(std::int32_t*) { return E_POINTER; }

HRESULT CUpdateManager::put_ThreadCount(std::int32_t) { return E_POINTER; }

HRESULT CUpdateManager::UpdateTasks(IUpdateTask* const*, std::int32_t) { return E_NOTIMPL; }

HRESULT CUpdateManager::StopTasks(IUpdateTask* const*, std::int32_t) { return E_NOTIMPL; }

HRESULT CUpdateManager::FindTask(const std::string& path, std::uint32_t id, IUpdateTask** task) {
  if (!task) return E_POINTER;
  *task = nullptr;
  CComPtr<IUpdateDB> entry;
  const HRESULT found = FindDB(path, &entry);
  if (found != S_OK) return found;
  return entry->FindTask(id, task);
}

HRESULT CUpdateManager::RemoveTask(const std::string& path, std::uint32_t id) {
  CComPtr<IUpdateTask> task;
  const HRESULT found = FindTask(path, id, &task);
  if (FAILED(found)) return found;
  if (!task) return S_FALSE;
  return task->Delete();
}

HRESULT CUpdateManager::UpdateTask(const std::string&, std::uint32_t) { return E_NOTIMPL; }

HRESULT CUpdateManager::get_ShowUpdateTip(VARIANT_BOOL* show) {
  if (!show) return E_POINTER;
  *show = AsVariantBool(showUpdateTip_);
  return S_OK;
}

HRESULT CUpdateManager::put_ShowUpdateTip(VARIANT_BOOL show) {
  showUpdateTip_ = show != VARIANT_FALSE;
  return S_OK;
}

HRESULT CUpdateManager::DistillTask(ITask** task) {
  if (!task) return E_POINTER;
  *task = nullptr;
  std::lock_guard guard(lock_);
  return RunComMethod(MANAGER_SITE, [&] {
    for (const CComPtr<CUpdateDB>& entry : databases_) {
      for (const CComPtr<CUpdateTask>& candidate : entry->Tasks()) {
        VARIANT_BOOL can = VARIANT_FALSE;
        ThrowIfFailed(candidate->CanUpdate(&can), IUpdateTask::kIID);
        if (can == VARIANT_FALSE) continue;
        return candidate->QueryInterface(ITask::kIID, reinterpret_cast<void**>(task));
      }
    }
    return S_FALSE;
  });
}

HRESULT CUpdateManager::GetNextTask(ITask** task) { return DistillTask(task); }

HRESULT CUpdateManager::HasTask(VARIANT_BOOL* has) {
  if (!has) return E_POINTER;
  CComPtr<ITask> task;
  DistillTask(&task);
  *has = AsVariantBool(static_cast<bool>(task));
  return S_OK;
}

HRESULT CUpdateManager::Advise(IUpdateManagerEvents* sink, DWORD* cookie) { return events_.Advise(sink, cookie); }

HRESULT CUpdateManager::Unadvise(DWORD cookie) { return events_.Unadvise(cookie); }

HRESULT CUpdateManager::InterfaceSupportsErrorInfo(const IID& iid) {
  return iid == IUpdateManager::kIID ? S_OK : S_FALSE;
}
