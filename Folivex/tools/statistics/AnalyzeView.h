#pragma once
// CAnalyzeView: the statistics tree of ribbon tab 14 "文献分析" (window 18).
//
// In the basic analysis its root stands for the analysed folder
// ("基本分析(name)", or "全部记录") with one node per dimension below it;
// expanding a dimension counts it and lists its values "value [count]",
// most frequent first or in pinyin order, up to the display limit. The
// class-label and custom-mark trees list labels and marks with their record
// counts. Selecting a node shows its records in the literature list and in
// the chart (window 37).
//
// The counting and every record query run on a worker with a connection of
// its own behind the wait box, so a large library keeps the window drawn;
// the decisions live in AnalyzeCounter and AnalyzeTreeRules.

#include <string>
#include <vector>

#include <wx/treectrl.h>

#include "FolIO/IUserTable.h"
#include "Folivex/core/ListenerToken.h"
#include "Folivex/tools/statistics/AnalyzeCounter.h"
#include "Folivex/tools/statistics/AnalyzeTypes.h"
#include "Platform/MessageWindow.h"

struct ILIFolder;

// True when the tree has a selected node other than its root.
bool IsNonRootItemSelected(const wxTreeCtrl& tree);

class CAnalyzeView : public wxTreeCtrl {
 public:
  static constexpr wxWindowID kControlId = 1053;

  explicit CAnalyzeView(wxWindow* parent, wxWindowID id = kControlId);
  ~CAnalyzeView() override;

  // The view registered as window 18, or null.
  static CAnalyzeView* GetRegistered();
  HWND GetSafeHwnd() const { return messages_.GetSafeHwnd(); }

  // --- commands 5300-5306 ---
  void OnExport();
  void OnSetting();
  void OnClassifyLabel();
  void OnBasicAnalyze();
  void OnCustomMark();
  void OnAnalyzeSelectFolder();
  void OnSecondAnalyze();
  bool OnUpdateSelectFolder() const { return mode_ == Analyze::AnalyzeMode::kBasic; }
  bool CanSecondAnalyze() const;

  // Basic analysis of a folder, or of all records for null.
  void AnalyzeFolder(ILIFolder* folder);
  void ApplySettings(const Analyze::AnalyzeSettings& settings);
  // The chart removed a value while the selected node was selected.
  void RemoveValue(const std::string& text);
  wxTreeItemId FindTopNodeByData(int data) const;
  // The item data of the root's first child named so; 0 when none.
  int FindTopNodeDataByName(const std::string& name) const;
  LRESULT OnActivatePage();

  // --- read by the chart ---
  Analyze::AnalyzeMode GetMode() const { return mode_; }
  const std::vector<std::string>& GetFilterWords() const { return filterWords_; }
  // The values removed while the selected node was selected.
  std::vector<std::string> GetSelectedRemovedValues() const;
  const std::string& GetShownRecords() const { return shownRecords_; }
  const Analyze::Ids& GetFolderScope() const { return scope_; }
  int GetDisplayLimit() const { return displayLimit_; }
  bool IsPinyinOrder() const { return pinyinOrder_; }
  // The results of a dimension, as last counted and sorted.
  const Analyze::DimensionResults& GetResults(int fieldId) const;

  void ShowDimensionRecords(int fieldId);
  void ShowValueRecords(int fieldId, const std::string& value);
  void ShowClassLabelRecords(const wxTreeItemId& node);
  void ShowMarkRecords(const wxTreeItemId& node);


 private:
  class NodeData;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool RunCommand(int command);
  static int Data(const wxTreeCtrl& tree, const wxTreeItemId& item);
  NodeData* DataOf(const wxTreeItemId& item) const;
  wxTreeItemId AddRootNode(const std::string& caption);
  wxTreeItemId AppendNode(const wxTreeItemId& parent, const std::string& text, int data);

  void UpdateDimensionNode(const Analyze::AnalyzeSettings& settings, const Analyze::StatisticsDimension& dimension,
                           bool formerPinyin, int formerLimit);
  void FillDimensionNode(const wxTreeItemId& node);
  Analyze::DimensionResults CountDimension(const wxTreeItemId& node);
  void InsertValueNodes(const wxTreeItemId& node, const Analyze::DimensionResults& results, int from, int to);
  void DeleteFilteredChildren(const wxTreeItemId& node);
  void ResetTree(Analyze::AnalyzeMode mode);
  void ClearList();
  void ShowIds(const Analyze::Ids& ids, int chartFieldId);
  void ShowChartColumn(bool show);
  void FillChartFromRoot();

  void OnItemExpanded(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void OnDatabaseClosing(IUserTable* database);
  void OnDatabaseOpened(IUserTable* database);

  Analyze::AnalyzeMode mode_ = Analyze::AnalyzeMode::kNone;
  std::string shownRecords_;
  Analyze::Ids scope_;
  bool pinyinOrder_ = false;
  int displayLimit_ = 20;
  std::vector<std::string> filterWords_;
  // By dimension, in the order of the dimension table.
  std::vector<Analyze::DimensionResults> results_;
  Platform::MessageWindow messages_;
  ListenerToken closing_;
  ListenerToken opened_;
};
