#pragma once
// CDownloadRepeatResult: "更新列表", the end of a record update. Each record
// of the run is a group row ("第%d组" with the record's title, journal,
// year and authors), followed by the candidates the online databases gave
// for it, the first one ticked, or by "没有检索到题录信息". A click shows
// the row's fields with the current literature type's captions below the
// list; "更新数据库题录" copies the ticked candidates into their records
// and saves them, "清除所选" takes every tick away, "关闭" changes nothing.
//
// The dialog owns the run's result list and frees it with its items.

#include "FolIO/plugin/IIORecordset.h"
#include "Folivex/services/update/UpdateBackworkManager.h"
#include "Platform/ComPtr.h"

#include <wx/dialog.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class wxListCtrl;
class wxTextCtrl;

class CDownloadRepeatResult : public wxDialog {
 public:
  static constexpr int kDialogResource = 494;
  static constexpr int kListId = 1023;
  static constexpr int kDetailId = 1168;
  static constexpr int kClearId = 1025;
  // The update and close buttons are the dialog's OK (1) and Cancel (2).

  struct Row {
    enum Kind { kGroup, kCandidate, kNoneFound };
    Kind kind = kGroup;
    std::uint32_t recordId = 0;       // group rows
    CComPtr<IUnknown> candidate;      // candidate rows (an IIORecord)
    std::array<std::string, 6> cells;  // the six columns
    bool ticked = false;
  };

  CDownloadRepeatResult(wxWindow* parent, std::unique_ptr<UpdateResultList> list);
  ~CDownloadRepeatResult() override;

  const std::vector<Row>& Rows() const { return rows_; }
  wxListCtrl* List() const { return list_; }
  wxTextCtrl* Detail() const { return detail_; }
  void SetTicked(std::size_t row, bool ticked);

  // The handlers, reachable by the buttons and by tests.
  void ShowDetails(long row);
  void OnClearSelection();
  void OnUpdateRecords();

  // The text of the details pane for a row.
  std::string DetailsText(const Row& row) const;

 private:
  class ResultList;

  void FillList();

  std::unique_ptr<UpdateResultList> results_;
  std::vector<Row> rows_;
  wxListCtrl* list_;
  wxTextCtrl* detail_;
};
