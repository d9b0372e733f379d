#pragma once
// CSearchRepeatResultDlg: "查重/除重结果", the groups of duplicates one row
// per record, the details of the clicked record, and the removal by hand
// (the checked rows) or by the stored rules. Every removal keeps at least
// one record of each group, goes through the engine in one call, and tells
// the literature list to load its records again.
//
// The list is virtual with check boxes, so a result of many thousand rows
// costs nothing to show; the first column holds the check box and, on a
// group's first row, "第%d组". While the search still runs, the groups it
// has found come in with AddGroups: the rows grow at the end, the removal
// waits for the search to end, and 关闭 stops the search. The fields the
// search compared are named above the list, each with a column of the
// records' values, and in the removal's question, so the user sees why
// records were taken for one.

#include "Folivex/tools/duplicates/RepeatRemoval.h"
#include "Folivex/tools/duplicates/RepeatSearch.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include <functional>
#include <vector>

class wxHtmlWindow;
class wxHtmlLinkEvent;

class CSearchRepeatResultDlg : public wxDialog {
 public:
  static constexpr int kListId = 1023;
  static constexpr int kDetailId = 1168;
  static constexpr int kClearId = 1025;
  static constexpr int kDeleteId = 1026;
  static constexpr int kAutoDeleteId = 1040;
  static constexpr int kSetupId = 1038;
  static constexpr int kComparedId = 1169;

  CSearchRepeatResultDlg(wxWindow* parent, std::vector<RepeatGroup> groups);

  // Appends groups the search found since, newest first within each, the
  // later records of each checked.
  void AddGroups(std::vector<RepeatGroup> groups);
  // While a search is running: `stop` ends it (关闭 calls it and hides the
  // window) and the removal buttons wait. An empty `stop` is the search's
  // end.
  void SetSearching(std::function<void()> stop);
  // The fields the groups agree in, in the search's order; set before the
  // first group comes.
  void SetComparedFields(std::vector<RepeatField> fields);

  const CRepeatRemoval& Removal() const { return removal_; }
  const std::vector<bool>& Checked() const { return checked_; }
  const RemovalFlags& Flags() const { return flags_; }
  wxListCtrl* List() const { return list_; }
  wxHtmlWindow* Detail() const { return detail_; }

  // The handlers, reachable by the buttons and by tests.
  void OnBnClickedClearSelection();
  void OnBnClickedDelete();
  void OnBnClickedAutoDelete();
  void OnBnClickedSetup();
  void OnClickList(long row);

 private:
  class ResultList;

  void FillList();
  void MarkDefault();
  // Deletes in one engine call behind the wait box; false when it failed
  // (reported, nothing changed).
  bool Remove(const std::vector<std::int32_t>& ids, const char* waitText, bool automatic);
  void ReportRemoved(int count, bool toRecycleBin);
  void OnLinkDetail(wxHtmlLinkEvent& event);

  // "“标题、出版年”"; empty before SetComparedFields.
  std::string ComparedNames() const;

  CRepeatRemoval removal_;
  std::vector<RepeatField> compared_;
  // Per list column after the title: the index of its compared field.
  std::vector<std::size_t> valueColumns_;
  std::vector<CRepeatRemoval::Row> rows_;
  std::vector<bool> checked_;
  RemovalFlags flags_;
  std::function<void()> stopSearch_;
  wxListCtrl* list_;
  wxHtmlWindow* detail_;
};
