#pragma once
// CBatchReplaceDlg: "批量替换", which finds a text in one field of many
// records and replaces it (whole word, match case, ignore blanks), or in a
// number field replaces one value by another. Records, run and end are as
// in the batch edit; the decisions are BatchReplaceRules'.

#include "Folivex/tools/batch/BatchReplaceRules.h"

#include <wx/dialog.h>

#include <memory>
#include <string>

class CBatchProgressArea;
class IBatchRecordList;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CBatchReplaceDlg : public wxDialog {
 public:
  static constexpr int kScopeId = 1102;
  static constexpr int kFieldId = 1041;
  static constexpr int kChooseFieldId = 1295;
  static constexpr int kFindId = 1104;
  static constexpr int kReplaceId = 1101;
  static constexpr int kWholeWordId = 1089;
  static constexpr int kMatchCaseId = 1096;
  static constexpr int kIgnoreBlanksId = 1090;

  // `list` is the literature list the list scopes read (null: none).
  CBatchReplaceDlg(wxWindow* parent, const IBatchRecordList* list);
  ~CBatchReplaceDlg() override;

  void SetField(const std::string& name, const std::string& caption);
  void OnChooseField();
  // The find text or a check box changed: which options may be set.
  void UpdateOptions();
  void OnReplaceAll();

 private:
  bool CheckInput(const BatchReplaceRequest& request);

  const IBatchRecordList* list_;
  std::string fieldName_;
  wxChoice* scope_;
  wxTextCtrl* field_;
  wxTextCtrl* find_;
  wxTextCtrl* replace_;
  wxCheckBox* wholeWord_;
  wxCheckBox* matchCase_;
  wxCheckBox* ignoreBlanks_;
  wxWindow* chooseField_;
  std::unique_ptr<CBatchProgressArea> progress_;
};
