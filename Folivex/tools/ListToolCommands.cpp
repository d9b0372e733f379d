#include "Folivex/core/UseHabit.h"
#include "Folivex/tools/ListToolCommands.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/TipFlags.h"
#include "Folivex/library/views/LibraryToolHooks.h"
#include "Folivex/tools/batch/BatchEditDlg.h"
#include "Folivex/tools/batch/BatchEditRules.h"
#include "Folivex/tools/batch/BatchRecords.h"
#include "Folivex/tools/batch/BatchReplaceDlg.h"
#include "Folivex/tools/duplicates/SearchRepeatDlg.h"
#include "Folivex/tools/labels/ClassLabelDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/CommandRouting.h"
#include "SRC/CatchSite.h"

namespace ListToolCommands {

namespace {

void FindDuplicates(wxWindow* owner) {
  CUseHabit::Instance().RecordUse("SearchRepeat");
  CSearchRepeatDlg dialog(owner);
  dialog.ShowModal();
}

void ChangeClassLabels(IToolList& list) {
  MarkTipClicked("ClassLabel");
  const std::vector<std::int32_t> ids = list.GetSelectedRecordIds();
  if (ids.empty()) return;
  CClassLabelDlg dialog(list.Window(), ids);
  if (dialog.ShowModal() != wxID_OK) return;
  list.ClassLabelsChanged();
}

// The list as the batch dialogs read it when their run starts.
class ListRows : public IBatchRecordList {
 public:
  explicit ListRows(IToolList& list) : list_(list) {}
  int GetRowCount() const override { return list_.GetRowCount(); }
  std::vector<int> GetSelectedRows() const override { return list_.GetSelectedRows(); }
  std::int32_t GetRecordId(int row) const override { return list_.GetRecordId(row); }
  std::int32_t GetSourceNodeCode() const override { return list_.GetSourceNodeCode(); }

 private:
  IToolList& list_;
};

bool IsBatchCommand(int command) { return command == CommandIds::kBatchEdit || command == CommandIds::kBatchReplace; }

BatchCommandState BatchState(IToolList& list, IUserTable& database) {
  BatchCommandState state;
  state.source = list.GetSourceNodeCode();
  state.selected = list.GetSelectedCount();
  if (state.source == 0) return state;
  VARIANT_BOOL special = VARIANT_FALSE;
  ThrowIfFailed(database.IsSpecialFolder(state.source, &special), IUserTable::kIID);
  state.special = special != VARIANT_FALSE;
  CComPtr<ILIFolder> folder;
  if (!state.special && SUCCEEDED(database.GetFolder(state.source, &folder)) && folder) {
    VARIANT_BOOL binned = VARIANT_FALSE;
    ThrowIfFailed(folder->IsChildOf(Variant(99), &binned), ILIFolder::kIID);
    state.folderUsable = binned == VARIANT_FALSE;
  }
  return state;
}

LRESULT OnBatchCommand(IToolList& list, UINT message, int command) {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  if (message == WM_UPDATE_COMMAND_UI) {
    const bool enabled = database && CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] {
      const BatchCommandState state = BatchState(list, *database);
      return command == CommandIds::kBatchEdit ? IsBatchEditEnabled(state) : IsBatchReplaceEnabled(state);
    }, false);
    return enabled ? kCommandEnabled : kCommandDisabled;
  }
  if (message != WM_COMMAND || !database) return 0;
  const ListRows rows(list);
  if (command == CommandIds::kBatchEdit) {
    CBatchEditDlg dialog(list.Window(), &rows);
    dialog.ShowModal();
  } else {
    CBatchReplaceDlg dialog(list.Window(), &rows);
    dialog.ShowModal();
  }
  return 1;
}

}  // namespace

LRESULT OnListMessage(IToolList& list, UINT message, WPARAM wParam) {
  const int command = static_cast<int>(wParam);
  if (IsBatchCommand(command)) return OnBatchCommand(list, message, command);
  if (command != CommandIds::kFindDuplicates && command != CommandIds::kClassLabels) return 0;
  const bool open = GetSysManager()->GetDatabase() != nullptr;
  if (message == WM_UPDATE_COMMAND_UI) {
    const bool enabled = open && (command == CommandIds::kFindDuplicates || list.GetSelectedCount() > 0);
    return enabled ? kCommandEnabled : kCommandDisabled;
  }
  if (message != WM_COMMAND || !open) return 0;
  if (command == CommandIds::kFindDuplicates)
    FindDuplicates(list.Window());
  else
    ChangeClassLabels(list);
  return 1;
}

}  // namespace ListToolCommands
