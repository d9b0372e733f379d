#include "FolAtUpd/UpdateTask.h"

#include <strings.h>

#include <vector>

#include "FolAtUpd/UpdateDB.h"
#include "FolAtUpd/UpdateManager.h"
#include "FolAtUpd/VariantInteger.h"
#include "Platform/MemoryStream.h"
#include "SRC/ComErrorInfo.h"
#include "SRC/VariantToString.h"

namespace {

enum RowField : std::int32_t {
  kId = 0,
  kType = 1,
  kTitle = 2,
  kDescription = 3,
  kLastTime = 4,
  kState = 5,
  kPolicy = 6,
};

#define TASK_SITE TRACE_LOCATION(TraceLevel::Exception)

}  // namespace

void CUpdateTask::Attach(CUpdateManager* owner, CUpdateDB* entry, IAutoUpdateRow* row) {
  std::lock_guard guard(lock_);
  owner_ = owner;
  entry_ = entry;
  row_ = row;
}

void CUpdateTask::Detach() {
  CComPtr<CUpdateDB> leaving;
  {
    std::lock_guard guard(lock_);
    owner_ = nullptr;
    leaving = std::move(entry_);
    entry_ = nullptr;
  }
}

CComPtr<CUpdateDB> CUpdateTask::Entry() {
  std::lock_guard guard(lock_);
  return entry_;
}

Variant CUpdateTask::Field(std::int32_t field) {
  std::lock_guard guard(lock_);
  if (!row_) throw CComError(E_POINTER);
  Variant value;
  ThrowIfFailed(row_->GetField(field, &value), IAutoUpdateRow::kIID);
  return value;
}

void CUpdateTask::PutField(std::int32_t field, const Variant& value) {
  std::lock_guard guard(lock_);
  if (!row_) throw CComError(E_POINTER);
  ThrowIfFailed(row_->PutField(field, value), IAutoUpdateRow::kIID);
}

std::string CUpdateTask::TextField(std::int32_t field) { return VariantToString(Field(field)); }

std::int32_t CUpdateTask::IntegerField(std::int32_t field) {
  return static_cast<std::int32_t>(IntegerOfVariant(Field(field)).value_or(0));
}

HRESULT CUpdateTask::get_ID(std::int32_t* id) {
  if (!id) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *id = IntegerField(kId);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_ID(std::int32_t id) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kId, Variant(id));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_Type(std::string* type) {
  if (!type) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *type = TextField(kType);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_Type(const std::string& type) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kType, Variant(type));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_Title(std::string* title) {
  if (!title) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *title = TextField(kTitle);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_Title(const std::string& title) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kTitle, Variant(title));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_Description(std::string* description) {
  if (!description) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *description = TextField(kDescription);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_Description(const std::string& description) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kDescription, Variant(description));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_LastTime(Variant* time) {
  if (!time) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *time = Field(kLastTime);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_LastTime(const Variant& time) {
  if (time.Type() != VT_DATE) return E_INVALIDARG;
  return RunComMethod(TASK_SITE, [&] {
    PutField(kLastTime, time);
    return S_OK;
  });
}

HRESULT CUpdateTask::get_State(std::int32_t* state) {
  if (!state) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    *state = IntegerField(kState);
    return S_OK;
  });
}

HRESULT CUpdateTask::put_State(std::int32_t state) {
  return RunComMethod(TASK_SITE, [&] {
    PutField(kState, Variant(state));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_Policy(IStream** policy) {
  if (!policy) return E_POINTER;
  *policy = nullptr;
  return RunComMethod(TASK_SITE, [&] {
    const Variant value = Field(kPolicy);
    std::vector<std::uint8_t> bytes;
    if (value.Type() == (VT_ARRAY | VT_UI1)) bytes = value.Bytes();
    *policy = CMemoryStream::Create(std::move(bytes)).Detach();
    return S_OK;
  });
}

HRESULT CUpdateTask::put_Policy(IStream* policy) {
  if (!policy) return E_INVALIDARG;
  return RunComMethod(TASK_SITE, [&] {
    STATSTG stat;
    ThrowIfFailed(policy->Stat(&stat, STATFLAG_NONAME), IStream::kIID);
    ThrowIfFailed(policy->Seek(0, STREAM_SEEK_SET, nullptr), IStream::kIID);
    std::vector<std::uint8_t> bytes(stat.cbSize);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ULONG read = 0;
      const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
      ThrowIfFailed(policy->Read(bytes.data() + done, chunk, &read), IStream::kIID);
      if (read == 0) throw CComError(E_FAIL, "The policy stream ended before its size");
      done += read;
    }
    PutField(kPolicy, Variant(std::move(bytes)));
    return S_OK;
  });
}

HRESULT CUpdateTask::get_IsFinish(VARIANT_BOOL* finished) {
  if (!finished) return E_POINTER;
  *finished = finished_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CUpdateTask::get_Record(IDispatch** record) {
  if (!record) return E_POINTER;
  std::lock_guard guard(lock_);
  *record = nullptr;
  if (!row_) return E_POINTER;
  *record = CComPtr<IDispatch>(row_.Get()).Detach();
  return S_OK;
}

HRESULT CUpdateTask::Submit() {
  return RunComMethod(TASK_SITE, [&] {
    std::lock_guard guard(lock_);
    if (row_) ThrowIfFailed(row_->Save(), IAutoUpdateRow::kIID);
    return S_OK;
  });
}

HRESULT CUpdateTask::CanUpdate(VARIANT_BOOL* update) {
  if (!update) return E_POINTER;
  return RunComMethod(TASK_SITE, [&] {
    bool can = !finished_ && !waiting_ && !stopRequested_ && !taken_;
    can = can && IntegerField(kState) != 0;
    can = can && strcasecmp(TextField(kType).c_str(), kUsageStatisticsTaskType) != 0;
    *update = can ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

HRESULT CUpdateTask::get_RunState(TaskRunState* state) {
  if (!state) return E_POINTER;
  *state = waiting_ ? emTRSWaiting : running_ ? emTRSRunning : emTRSStopped;
  return S_OK;
}

HRESULT CUpdateTask::get_UpdateDB(IUpdateDB** database) {
  if (!database) return E_POINTER;
  *database = nullptr;
  const CComPtr<CUpdateDB> entry = Entry();
  if (!entry) return E_FAIL;
  *database = CComPtr<IUpdateDB>(entry.Get()).Detach();
  return S_OK;
}

HRESULT CUpdateTask::Delete() {
  const CComPtr<CUpdateDB> entry = Entry();
  if (!entry) return E_FAIL;
  StopTask();
  return entry->DeleteTask(this);
}

HRESULT CUpdateTask::get_Initiative(VARIANT_BOOL* initiative) {
  if (!initiative) return E_POINTER;
  *initiative = initiative_;
  return S_OK;
}

HRESULT CUpdateTask::put_Initiative(VARIANT_BOOL initiative) {
  initiative_ = initiative;
  return S_OK;
}

HRESULT CUpdateTask::QueryFinished(VARIANT_BOOL* finished) { return get_IsFinish(finished); }

HRESULT CUpdateTask::MarkWaiting() {
  waiting_ = true;
  CUpdateManager* owner;
  CComPtr<CUpdateDB> entry;
  {
    std::lock_guard guard(lock_);
    owner = owner_;
    entry = entry_;
  }
  if (owner) owner->Events().Fire_TaskChangeState(entry.Get(), this, emWaiting);
  return S_OK;
}

HRESULT CUpdateTask::InterfaceSupportsErrorInfo(const IID& iid) {
  return iid == IUpdateTask::kIID ? S_OK : S_FALSE;
}

HRESULT CUpdateTask::StartTask() { return Entry() ? E_NOTIMPL : E_FAIL; }

HRESULT CUpdateTask::StopTask() { return Entry() ? E_NOTIMPL : E_FAIL; }

HRESULT CUpdateTask::RunTask() { return E_NOTIMPL; }

HRESULT CUpdateTask::StopRun() { return E_NOTIMPL; }
