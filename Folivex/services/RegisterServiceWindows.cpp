/*
 * Installs the online services' windows behind the hooks and makers through which other code opens
 * them. One call registers the account dialog, the delivery notice, the request windows, the free
 * full-text download and the maker of the update manager, whose results ShowUpdateResults presents
 * in a modal dialog.
 */
#include "Folivex/services/RegisterServiceWindows.h"

#include "Folivex/services/AppealWindowHooks.h"
#include "Folivex/services/account/ServiceAccountDlg.h"
#include "Folivex/services/appeal/AppealListView.h"
#include "Folivex/services/appeal/FullReferDlg.h"
#include "Folivex/services/freefile/DownFreeFileDlg.h"
#include "Folivex/services/update/DownloadRepeatResult.h"
#include "Platform/MessageWindow.h"

#include <wx/toplevel.h>

namespace {

// The result dialog of a record update, over the window of that handle.
void ShowUpdateResults(std::unique_ptr<UpdateResultList> list, HWND owner) {
  // Stays null if no top-level window has that handle; the dialog is then shown without a parent.
  wxWindow* parent = nullptr;
  for (wxWindow* window : wxTopLevelWindows)
    if (Platform::MessageWindow::FromWindow(window) == owner) parent = window;
  CDownloadRepeatResult dialog(parent, std::move(list));
  dialog.ShowModal();
}

}  // namespace

void RegisterServiceWindows(std::function<void()> deliveryNotice) {
  RegisterServiceAccountDlg();
  CAppealListView::SetDeliveryNotice(std::move(deliveryNotice));
  // Both hooks are filled before the set is handed over, since it replaces the former one whole.
  AppealWindowHooks hooks;
  hooks.makeAppealList = &CreateAppealListView;
  hooks.runFullReferDlg = &RunFullReferDlg;
  SetAppealWindowHooks(std::move(hooks));
  RegisterFreeFileDownload();
  // A maker installed before (a test's stand-in manager) is kept.
  if (!HasUpdateBackworkManagerMaker())
    SetUpdateBackworkManagerMaker(
        [](HWND mainWindow) { return std::make_unique<CUpdateBackworkManager>(mainWindow, &ShowUpdateResults); });
}
