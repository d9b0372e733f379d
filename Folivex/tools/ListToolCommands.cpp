#include "Folivex/core/UseHabit.h"
#include "Folivex/tools/ListToolCommands.h"

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/TipFlags.h"
#include "Folivex/library/LIReportWnd.h"
#include "Folivex/shell/CommandIds.h"
#include "Folivex/shell/CommandRouting.h"
#include "Folivex/tools/ClassLabelDlg.h"
#include "Folivex/tools/SearchRepeatDlg.h"
#include "SRC/CatchSite.h"

namespace ListToolCommands {

namespace {

void FindDuplicates() {
  CUseHabit::Instance().RecordUse("SearchRepeat");
  CSearchRepeatDlg dialog(nullptr);
  dialog.ShowModal();
}

void ChangeClassLabels(CLIReportWnd& list) {
  MarkTipClicked("ClassLabel");
  std::vector<std::int32_t> ids;
  list.CollectRows(list.GetSelectedRows(), ids);
  if (ids.empty()) return;
  CClassLabelDlg dialog(nullptr, ids);
  if (dialog.ShowModal() != wxID_OK) return;
  CatchAtSite(CATCH_SITE(&list), [&] { list.LoadClassLabels(); });
  list.Refresh();
  const int focused = list.GetFocusedRow();
  if (focused >= 0) list.ShowRowRecord(focused, true);
}

}  // namespace

LRESULT OnListMessage(CLIReportWnd& list, UINT message, WPARAM wParam) {
  const int command = static_cast<int>(wParam);
  if (command != CommandIds::kFindDuplicates && command != CommandIds::kClassLabels) return 0;
  const bool open = GetSysManager()->GetDatabase() != nullptr;
  if (message == WM_UPDATE_COMMAND_UI) {
    const bool enabled = open && (command == CommandIds::kFindDuplicates || !list.GetSelectedRows().empty());
    return enabled ? kCommandEnabled : kCommandDisabled;
  }
  if (message != WM_COMMAND || !open) return 0;
  if (command == CommandIds::kFindDuplicates)
    FindDuplicates();
  else
    ChangeClassLabels(list);
  return 1;
}

}  // namespace ListToolCommands
