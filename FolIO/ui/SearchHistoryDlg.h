#pragma once
// The search history's list window: one row per past search with the
// columns the entries name, newest first. A double click or "确定" picks the
// selected row; "取消" picks none.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "FolIO/ISearchHistory.h"
#include "Platform/ComObject.h"

class wxListCtrl;

namespace FolIO {

class SearchHistoryDlg final : public wxDialog {
 public:
  SearchHistoryDlg(wxWindow* parent, const std::vector<std::string>& columns,
                   const std::vector<std::vector<std::string>>& rows);
  // The picked row after IDOK; -1 before.
  std::int32_t Picked() const { return picked_; }
  wxListCtrl* List() const { return list_; }

 private:
  void Pick();

  wxListCtrl* list_ = nullptr;
  std::int32_t picked_ = -1;
};

// ISearchHistoryWindow over the dialog, created by class id.
class SearchHistoryWindow final : public CComObjectRoot<ISearchHistoryWindow> {
 public:
  HRESULT ShowList(HWND owner, const std::vector<std::string>& columns,
                   const std::vector<std::vector<std::string>>& rows, std::int32_t* selected) override;
};

}  // namespace FolIO
