#pragma once
// CBatchEditDlg: "批量编辑", which changes one field of many records: the
// whole field becomes a text that may quote other fields ("[标题]"), a
// prefix or suffix is cut, or the letter case changes. The records are the
// scope's (BatchScope), read from the list, the folder tree or the
// database when the run starts; the run writes them all or none and closes
// the dialog. The decisions are BatchEditRules', the run CBatchRun's.

#include "Folivex/tools/batch/BatchEditRules.h"

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class CBatchProgressArea;
class IBatchRecordList;
class wxButton;
class wxChoice;
class wxTextCtrl;

class CBatchEditDlg : public wxDialog {
 public:
  static constexpr int kFieldId = 1041;
  static constexpr int kChooseFieldId = 1098;
  static constexpr int kScopeId = 1096;
  static constexpr int kModeId = 1097;
  static constexpr int kContentId = 1101;
  static constexpr int kCaseRuleId = 1100;
  static constexpr int kInsertFieldId = 1099;

  // `list` is the literature list the list scopes read (null: none).
  CBatchEditDlg(wxWindow* parent, const IBatchRecordList* list);
  ~CBatchEditDlg() override;

  // After the field chooser's OK.
  void SetField(const std::string& name, const std::string& caption);
  void OnChooseField();
  void OnModeChanged();
  void OnInsertField();
  void OnOK();

  wxChoice* ModeList() const { return mode_; }

 private:
  bool CheckInput(BatchEditRequest& request);

  const IBatchRecordList* list_;
  std::vector<BatchField> fields_;
  std::string fieldName_;
  wxTextCtrl* field_;
  wxChoice* scope_;
  wxChoice* mode_;
  wxTextCtrl* content_;
  wxChoice* caseRule_;
  wxButton* insert_;
  std::unique_ptr<CBatchProgressArea> progress_;
};

// The scope list of both batch dialogs, "列表中选中的文献" chosen.
wxChoice* MakeBatchScopeList(wxWindow* parent, int id);
