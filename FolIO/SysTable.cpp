/*
 * Opens the two data files as read-only SQL connections and hands them out as IUnknown pointers. A
 * load opens both through OpenDataFile and only then stores them, under the same lock the getters
 * take. Until a load has succeeded, a getter fails with E_UNEXPECTED and a null result.
 */
#include "FolIO/SysTable.h"

#include "FolIO/EngineCall_p.h"
#include "Platform/ClassRegistry.h"

#include <filesystem>
#include <system_error>

namespace FolIO {
namespace {

constexpr const char* kSysTableSource = "SysTable";

CComPtr<ISqlDatabase> OpenDataFile(const std::string& path)
{
    std::error_code error;
    // The error_code overload returns false instead of throwing, so a path that cannot be examined
    // gets the same not-found error as a missing file or a directory.
    if (!std::filesystem::is_regular_file(path, error))
        throw CComError(STG_E_FILENOTFOUND, "文件未找到：" + path, kSysTableSource);
    CComPtr<ISqlDatabase> database;
    ThrowIfFailed(CreateInstance(CLSID_Database, &database), ISqlDatabase::kIID);
    const HRESULT hr = database->OpenReadOnly(path);
    if (FAILED(hr)) {
        const auto info = TakeErrorInfo();
        throw CComError(hr, "无法打开系统数据文件：" + path + (info ? "（" + info->description + "）" : ""), kSysTableSource);
    }
    return database;
}

} // namespace

HRESULT SysTable::LoadDataFiles(const std::string& journalFile, const std::string& meshFile)
{
    return EngineCall(kSysTableSource, [&] {
        // If either file fails to open, the exception leaves before the members are touched and
        // the previous connections stay in use.
        auto journal = OpenDataFile(journalFile);
        auto mesh = OpenDataFile(meshFile);
        std::lock_guard guard(lock_);
        journal_ = std::move(journal);
        mesh_ = std::move(mesh);
        return S_OK;
    });
}

HRESULT SysTable::GetJournalDatabase(IUnknown** database) { return HandOutDatabase(journal_, database); }

HRESULT SysTable::GetMeshDatabase(IUnknown** database) { return HandOutDatabase(mesh_, database); }

// `held` refers to the member itself, so its first read happens under the lock taken here.
HRESULT SysTable::HandOutDatabase(const CComPtr<ISqlDatabase>& held, IUnknown** database)
{
    if (!database)
        return E_POINTER;
    *database = nullptr;
    std::lock_guard guard(lock_);
    if (!held) {
        SetErrorInfo("系统数据文件尚未加载", kSysTableSource);
        return E_UNEXPECTED;
    }
    return HandOut(held, database);
}

} // namespace FolIO
