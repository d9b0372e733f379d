#pragma once
// The library's windows (the upper pane of the literature page, the
// literature list) reach the full-text request windows, which live in the
// online services beside them, only through these hooks; the services
// register them at start (RegisterAppealWindowHooks). Until then the pane
// shows no request list and the list's "全文求助" has no dialog to open.

#include <cstdint>
#include <functional>
#include <vector>

class wxWindow;

struct AppealWindowHooks {
  // The request list, made hidden as a child of `parent` with `id`.
  std::function<wxWindow*(wxWindow* parent, int id)> makeAppealList;
  // The request dialog for the records (LIIDs) chosen in the list, run
  // modally over `parent`.
  std::function<void(wxWindow* parent, const std::vector<std::int32_t>& liids)> runFullReferDlg;
};

void SetAppealWindowHooks(AppealWindowHooks hooks);
const AppealWindowHooks& GetAppealWindowHooks();
