#pragma once
// CAdjunctList: the right pane of the attachments tab, the current record's
// full texts, related files and pictures under one bold row per group
// (groups cannot be folded). A single click previews a picture or page in
// the tab's preview pane, a double click opens the file; the menu "ADJUNCT"
// adds, opens, shows, saves and deletes. Registered as window 26: the page
// frame's attachment buttons reach it by WM_COMMAND 5003, 3034 and 3035.
//
// The list holds its rows in the order they were read or added and shows
// them grouped (Populate). What it decides is AdjunctRules'.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/dataview.h>
#include <wx/timer.h>

#include "Folivex/recordview/attachments/AdjunctRows.h"
#include "Folivex/recordview/attachments/AdjunctRules.h"
#include "Folivex/ui/ReportListPaintManager.h"
#include "Platform/MessageWindow.h"

class CAdjunctWnd;
class CAdjunctListModel;

class CAdjunctList : public wxDataViewCtrl {
 public:
  // The file dialogs, which tests answer in place of the toolkit's windows:
  // the chosen paths (none on Cancel) and the chosen target ("" on Cancel).
  using OpenFilesDialog = std::function<std::vector<std::string>(wxWindow* owner, const std::string& filter)>;
  using SaveFileDialog = std::function<std::string(wxWindow* owner, const std::string& folder,
                                                   const std::string& name, const std::string& filter)>;
  static void SetFileDialogs(OpenFilesDialog open, SaveFileDialog save);

  static constexpr int kPreviewTimer = 1;
  static constexpr int kDoubleClickTimer = 2;

  CAdjunctList(CAdjunctWnd* owner, wxWindow* parent, wxWindowID id);
  ~CAdjunctList() override;

  // Rows: Clear empties the list; AddRow keeps one more; Populate shows
  // them grouped.
  void Clear();
  void AddRow(const AdjunctRow& row);
  void Populate();
  void PreviewFirst();

  void AddFullTextFile() { AddFiles(1); }
  void AddRelatedFile() { AddFiles(2); }
  void AddPictureFile() { AddFiles(4); }
  void AddFiles(std::int32_t kind);
  // Adds one file to the editor's record and keeps its row; false when
  // nothing was added.
  bool AddAttachment(std::int32_t kind, const std::string& path);
  void OpenExternally();
  void ShowInExplorer();
  void SaveAs();
  void DeleteSelected();
  void SelectAll();

  void OnClick(int row);
  void OnDoubleClick(int row);
  void OnTimer(int timer);
  void SetTheme(int theme);

  // The rows as shown, group rows included.
  int GetRowCount() const;
  bool IsGroupRow(int row) const;
  // The attachment of a shown row; null for a group row.
  const AdjunctRow* GetAttachment(int row) const;
  std::string GetRowText(int row) const;
  std::vector<int> GetSelectedRows() const;
  void SelectRows(const std::vector<int>& rows);
  AdjunctRules::ListSelection GetSelectionState() const;
  bool IsCommandEnabled(int command) const;
  const std::string& GetLastPreviewedPath() const { return lastPreviewedPath_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int command);
  void OnMenu(wxCommandEvent& event);
  void OnSelectionChanged(wxDataViewEvent& event);
  void OnActivated(wxDataViewEvent& event);
  void OnContextMenu(wxDataViewEvent& event);
  void OnTimerEvent(wxTimerEvent& event);
  // The first selected row when it is an attachment.
  const AdjunctRow* FirstSelectedAttachment() const;
  // A file opens with its application; a web link only when it is an http
  // or https address.
  void Open(const AdjunctRow& attachment);
  int RowOf(const wxDataViewItem& item) const;
  void ShowFailure(const std::string& message);

  CAdjunctWnd* owner_;
  CAdjunctListModel* model_;
  CReportListPaintManager paint_;
  std::vector<AdjunctRow> rows_;
  // The path a single click last previewed; empty at start.
  std::string lastPreviewedPath_;
  int clickedRow_ = -1;
  bool doubleClickSeen_ = false;
  wxTimer previewTimer_;
  wxTimer doubleClickTimer_;
  Platform::MessageWindow messages_;
};
