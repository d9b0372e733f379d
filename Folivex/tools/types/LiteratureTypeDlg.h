#pragma once
// CLiteratureTypeDlg: "设置文献类型", where the user sets each literature
// type's captions, shown fields and order, creates, renames and deletes
// types, restores a built-in type from "TemplateDefault.xml" and passes a
// type to another installation as a file. What it decides and writes is
// CLiteratureTypeEditor's and LiteratureTypeExchange's; the dialog asks the
// questions and shows the results.

#include "Folivex/tools/types/LiteratureTypeEditor.h"

#include <wx/dialog.h>

#include <functional>
#include <string>

class CTypeListCtrl;
class wxButton;
class wxChoice;

class CLiteratureTypeDlg : public wxDialog {
 public:
  static constexpr int kTypeId = 1008;
  static constexpr int kListId = 1002;
  static constexpr int kUpId = 1161;
  static constexpr int kDownId = 1162;
  static constexpr int kNewId = 1293;
  static constexpr int kRenameId = 1288;
  static constexpr int kDeleteId = 1286;
  static constexpr int kDefaultId = 1160;
  static constexpr int kImportId = 1163;
  static constexpr int kExportId = 1164;

  explicit CLiteratureTypeDlg(wxWindow* parent);

  CTypeListCtrl* List() const { return list_; }
  wxChoice* TypeList() const { return types_; }
  CLiteratureTypeEditor& Editor() { return editor_; }

  // The GUID text of the type of that name; empty when none.
  std::string GetGuid(const std::string& name);
  // Applies the rows on screen to their type: false (the dialog stays) when
  // a shown row has no caption or the type could not be written.
  bool Save();

  void OnSelchangeType();
  void OnBnClickedBtnNew();
  void OnBnClickedBtnRename();
  void OnBnClickedBtnDelete();
  void OnBnClickedBtnDefault();
  void OnBnClickedBtnExport();
  void OnBnClickedBtnImport();
  void OnOK();

  // The file dialogs of export and import; tests put their own answer here.
  std::function<std::string(bool save)> choosePath;

 private:
  void InitTypes();
  // Shows the fields of the type at that position of the type list.
  void ShowTemplateFields(int index);
  void ShowRows(TypeRows rows);
  void EnableTypeButtons(const std::string& name);
  bool SaveInto(const std::string& name);
  std::string SelectedName() const;
  std::string ChoosePath(bool save);

  CLiteratureTypeEditor editor_;
  wxChoice* types_;
  CTypeListCtrl* list_;
  wxButton* delete_;
  wxButton* default_;
  TypeRows rows_;
  // The position in the type list of the type whose rows are shown: a
  // switch saves into it, and Cancel of the switch question returns to it.
  int m_nLastSel = -1;
};
