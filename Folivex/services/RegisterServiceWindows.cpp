#include "Folivex/services/RegisterServiceWindows.h"

#include "Folivex/services/AppealWindowHooks.h"
#include "Folivex/services/account/ServiceAccountDlg.h"
#include "Folivex/services/appeal/AppealListView.h"
#include "Folivex/services/appeal/FullReferDlg.h"
#include "Folivex/services/freefile/DownFreeFileDlg.h"

void RegisterServiceWindows(std::function<void()> deliveryNotice) {
  RegisterServiceAccountDlg();
  CAppealListView::SetDeliveryNotice(std::move(deliveryNotice));
  AppealWindowHooks hooks;
  hooks.makeAppealList = &CreateAppealListView;
  hooks.runFullReferDlg = &RunFullReferDlg;
  SetAppealWindowHooks(std::move(hooks));
  RegisterFreeFileDownload();
}
