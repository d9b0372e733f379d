#include "Folivex/core/RecordsUpdated.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/WindowMessages.h"

#include <algorithm>

void NotifyRecordsUpdated(const std::vector<std::int32_t>& ids) {
  if (ids.empty()) return;
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_RELOAD_LIST, 1, 0);
  // Another record in the editor keeps its unsaved edits.
  const HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView);
  const auto shown =
      editor ? static_cast<std::int32_t>(SendMessage(editor, RecordViewMessages::WM_GET_SHOWN_RECORD_ID, 0, 0)) : 0;
  if (shown != 0 && std::find(ids.begin(), ids.end(), shown) != ids.end())
    SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), RecordViewMessages::WM_RELOAD_RECORD, 0, 0);
}

void NotifyRecordsImported(std::int32_t folderId) {
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), WM_REFRESH_FOLDER, 0, folderId);
}

void NotifyRecordsImported(IPluginTask* task) {
  // A task that stored nothing left "LastImportIDs" as it was.
  std::int32_t imported = 0;
  if (!task || FAILED(task->GetImportedCount(&imported)) || imported <= 0) return;
  std::int32_t folderId = 0;
  CComPtr<ILIFolder> folder;
  if (task->GetTargetFolder(&folder) == S_OK && folder && FAILED(folder->GetId(&folderId))) folderId = 0;
  NotifyRecordsImported(ImportedIntoRoot(task).value_or(folderId));
}

std::optional<std::int32_t> ImportedIntoRoot(IPluginTask* task) {
  Variant intoRoot;
  if (!task || FAILED(task->GetValue(std::string(TaskValue::kImportedIntoRoot), &intoRoot))) return std::nullopt;
  if (const auto root = IntegerOfVariant(intoRoot)) return static_cast<std::int32_t>(*root);
  return std::nullopt;
}
