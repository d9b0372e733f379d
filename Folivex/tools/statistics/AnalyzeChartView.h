#pragma once
// CAnalyzeChartView: the statistics chart (window 37), the left column of
// the statistics page's right side. It shows how the records the tree sent
// spread over one dimension: a report with the value, a bar and the number
// of records. The user picks the dimension among six choices, sorts by a
// column header, removes values (optionally as filter words), opens a
// row's records in the literature list by a double click and saves the
// chart as a BMP picture.
//
// Every control starts hidden: until the tree sends records the chart is a
// white area.

#include <filesystem>
#include <string>
#include <vector>

#include <wx/dataview.h>
#include <wx/panel.h>

#include "Folivex/tools/statistics/AnalyzeChartModel.h"
#include "Platform/MessageWindow.h"

class CLabel;
class CRecordItemProgress;
class wxButton;
class wxRadioButton;

class CAnalyzeChartView : public wxPanel {
 public:
  static constexpr wxWindowID kFirstChoiceId = 1308;
  static constexpr wxWindowID kReportId = 1314;
  static constexpr wxWindowID kSaveId = 1321;
  static constexpr wxWindowID kHintId = 1436;
  static constexpr int kRemoveAnalyze = 3018;
  static constexpr int kRemoveAndFilter = 3019;

  CAnalyzeChartView(wxWindow* parent, wxWindowID id = wxID_ANY);
  ~CAnalyzeChartView() override;

  // The chart registered as window 37, or null.
  static CAnalyzeChartView* GetRegistered();
  HWND GetSafeHwnd() const { return messages_.GetSafeHwnd(); }

  // The tree's records (LIIDs joined by ",") and the dimension to show; 0
  // takes the choice that is on.
  void ShowRecords(const std::string& ids, int fieldId);
  void HideControls();
  void ShowChart();
  void ShowChartWithChoices();
  void ShowSecondAnalyzeHint();
  void SetTitle(const std::string& title);
  // Sorts, takes the bar scale and shows the items again.
  void RefreshChart();
  void LoadItems(int choice, const std::string& ids);
  Analyze::AnalyzeChartModel& GetModel() { return model_; }
  const std::string& GetRecords() const { return records_; }

  void OnDimensionChoice(int choice);
  void OnColumnClick(int column);
  void OnRemoveAnalyze();
  void OnRemoveAndFilter();
  void OnRowDblClick(int row);
  void OnSavePicture();

  // The chart as a picture: a header row and at most 200 rows of 19
  // pixels, as wide as the report.
  wxBitmap DrawChart() const;
  // Writes the picture as a 24-bit BMP; false when the file cannot be
  // written (an existing file is then left as it was).
  bool SavePicture(const std::filesystem::path& path) const;

  wxDataViewCtrl* GetReport() const { return report_; }
  wxRadioButton* GetChoice(int index) const { return choices_[index]; }
  wxButton* GetSaveButton() const { return save_; }
  CLabel* GetHint() const { return hint_; }
  CRecordItemProgress* GetBar() const { return bar_; }
  std::vector<int> SelectedRows() const;

 private:
  void AnalyzeByField(int fieldId);
  int CheckedChoice() const;
  void Populate();
  void PlaceControls();
  void OnSize(wxSizeEvent& event);
  void OnHeaderClick(wxDataViewEvent& event);
  void OnActivated(wxDataViewEvent& event);
  void OnContextMenu(wxDataViewEvent& event);

  wxRadioButton* choices_[6] = {};
  wxButton* save_ = nullptr;
  wxDataViewCtrl* report_ = nullptr;
  CRecordItemProgress* bar_ = nullptr;
  CLabel* hint_ = nullptr;
  std::string records_;
  Analyze::AnalyzeChartModel model_;
  int saveTop_ = 13;
  Platform::MessageWindow messages_;
};
