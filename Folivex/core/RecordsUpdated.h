#pragma once
// The notices that stored records changed behind the literature page.
//
// NotifyRecordsUpdated: fields of stored records were changed (an update
// from the web): the list reads its rows again and, when the editor shows
// one of the records, the editor reads it again from the database, so that
// its next save starts from what is stored instead of writing its older copy
// back.
//
// NotifyRecordsImported: records were stored into a folder (any import, a
// web capture, a backup download). The folder tree reads the folder's node
// again and, when the list shows that folder or the last import, shows it
// again with the new records selected and the first of them in the record
// view. Every import road ends with this one notice: WM_REFRESH_FOLDER with
// wParam 0 and the folder id (0: not known) as lParam.

#include <cstdint>
#include <optional>
#include <vector>

struct IPluginTask;

void NotifyRecordsUpdated(const std::vector<std::int32_t>& ids);

void NotifyRecordsImported(std::int32_t folderId);
// The root's id when the task's last import filed a whole library's file
// into the library's own folders, its records lying all over the library
// and not only below the target; nothing after any other import.
std::optional<std::int32_t> ImportedIntoRoot(IPluginTask* task);
// After a task's run: nothing when it stored nothing, else the notice for
// its target folder, or for the root when a whole library's file filed its
// records into the library's own folders.
void NotifyRecordsImported(IPluginTask* task);
