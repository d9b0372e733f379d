#pragma once
// What the request windows share: the owner of their wait boxes, the login
// before a dialog opens and the submission of a request text.
//
// The owner of the request windows' wait boxes: the main window, which they
// disable while the service is asked; the given window when there is none
// (a window tested alone).

#include <wx/app.h>
#include <wx/window.h>

inline wxWindow* AppealWaitOwner(wxWindow* fallback) {
  wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  return main ? main : fallback;
}

#include <string>

class CWaitBox;
struct IUserTable;

// Logs in with the user's account unless the client already is; asks for
// the account, and once more when the service refused it. False when the
// user gave none or the login failed (already told).
bool EnsureAppealLogin(wxWindow* parent);

// Submits the request text behind `wait` (the network call off the
// user-interface thread). On success writes the request rows, lowers the
// balance by `charge`, has the request list reload and tells the user; on
// failure shows the service's text with `failureIcon`. Messages are owned by
// `owner`.
bool SubmitAppealRequest(wxWindow* owner, CWaitBox& wait, IUserTable* database, const std::string& params, int charge,
                         long failureIcon);
