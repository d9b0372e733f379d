/*
 * Answers the chooser's question by a linear search through the ids the dialog added.
 */
#include "Folivex/tools/search/FolderProvider.h"

#include <algorithm>

#include "FolIO/ui/DialogParent.h"
#include "Folivex/ui/MessageBox.h"

HRESULT FolderProvider::CheckFolder(std::int32_t folderId, HWND chooser) {
  if (!IsListed(folderId)) return S_OK;
  ShowMessageBox("", "您已经添加了此目录。", "", FolIO::DialogParent(chooser), kCaptionMessage,
                 MB_OK | MB_ICONINFORMATION);
  // S_FALSE is a success code, so FAILED does not notice the refusal; a caller has to compare with
  // S_OK.
  return S_FALSE;
}

bool FolderProvider::IsListed(std::int32_t folderId) const {
  return std::find(folders_.begin(), folders_.end(), folderId) != folders_.end();
}
