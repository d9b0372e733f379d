/*
 * Turns a folder that may not take an import into an E_INVALIDARG error with a message for the
 * user. The folder itself is judged first, then whether it lies in the expected database.
 */
#include "FolIO/importmanage/TargetFolder.h"

#include "Platform/ComError.h"

namespace FolIO {

std::string DatabasePath(IUserTable* database)
{
    std::string path;
    ThrowIfFailed(database->GetFilePath(&path), IUserTable::kIID);
    return path;
}

void CheckImportTarget(ILIFolder* folder, IUserTable* database, bool rootAllowed)
{
    std::int32_t id = 0;
    std::string title;
    VARIANT_BOOL inRecycleBin = VARIANT_FALSE;
    ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
    ThrowIfFailed(folder->GetTitle(&title), ILIFolder::kIID);
    ThrowIfFailed(folder->IsChildOf(Variant(static_cast<std::int32_t>(kRecycleBinFolder)), &inRecycleBin),
                  ILIFolder::kIID);
    if ((id == kRootFolder && !rootAllowed) || id == kFavouritesFolder || id == kRecycleBinFolder || inRecycleBin)
        throw CComError(E_INVALIDARG, "题录不能导入到“" + title + "”，请选择其他文件夹");
    // With no database given, the folder's own rules are enough.
    if (!database)
        return;
    CComPtr<IUserTable> owner;
    ThrowIfFailed(folder->GetDatabase(&owner), ILIFolder::kIID);
    // The two interfaces may be different objects for one database, so their file paths are
    // compared instead of the pointers.
    if (!owner || DatabasePath(owner) != DatabasePath(database))
        throw CComError(E_INVALIDARG, "文件夹“" + title + "”不在导入任务的数据库中");
}

} // namespace FolIO
