/*
 * Answers from the folder id alone for the favourites folder, and otherwise asks the open database
 * whether the folder lies below it.
 */
#include "Folivex/core/LinkFolder.h"

#include <string>

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/SysManager.h"
#include "Platform/ComError.h"

bool IsLinkFolder(std::int32_t folderId) {
  if (folderId == kFavouritesFolder) return true;
  const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  if (!database) throw CComError(E_POINTER, "No database is open.");
  CComPtr<ILIFolder> folder;
  ThrowIfFailed(database->GetFolder(folderId, &folder));
  if (!folder) throw CComError(E_INVALIDARG, "No folder has the id " + std::to_string(folderId) + ".");
  // Starts as false, and any answer other than VARIANT_FALSE counts as true.
  VARIANT_BOOL below = VARIANT_FALSE;
  ThrowIfFailed(folder->IsChildOf(Variant(std::int32_t{kFavouritesFolder}), &below));
  return below != VARIANT_FALSE;
}
