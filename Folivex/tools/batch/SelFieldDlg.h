#pragma once
// CSelFieldDlg: "选择字段", the field chooser of the batch edit and the batch
// replace: the fields of the general literature type by their captions,
// without the type, the attachment and folder collections and the picture.
// After OK the chosen column name and caption are read.

#include "Folivex/tools/batch/BatchFields.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxListCtrl;

class CSelFieldDlg : public wxDialog {
 public:
  static constexpr int kListId = 1099;

  explicit CSelFieldDlg(wxWindow* parent);

  const std::string& GetFieldName() const { return chosen_.name; }
  const std::string& GetFieldCaption() const { return chosen_.caption; }
  wxListCtrl* List() const { return list_; }

  void OnOK();

 private:
  void WidenListToItsColumns();

  std::vector<BatchField> entries_;
  BatchField chosen_;
  wxListCtrl* list_;
};

// The fields of the general literature type (the system manager's), in
// its order; empty without one.
std::vector<BatchField> GeneralTypeFields();
