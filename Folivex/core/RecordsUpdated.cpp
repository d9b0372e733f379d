#include "Folivex/core/RecordsUpdated.h"

#include "Folivex/core/LibraryMessages.h"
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
