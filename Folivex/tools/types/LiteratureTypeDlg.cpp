/*
 * Runs the window in which literature types are edited, with the type's name as the link between
 * the controls and editor_. Choosing a type loads its fields into rows_, and list_ edits them
 * there through pointers. m_nLastSel records which type those rows belong to, and Save writes them
 * into that type. Creating, renaming, deleting and importing go to the type collection at once,
 * while edited rows wait for Save. Most editor calls run in CatchAtSite, whose fallback value
 * tells the handler to stop.
 */
#include "Folivex/tools/types/LiteratureTypeDlg.h"
#include "SRC/WxText.h"

#include "Folivex/core/SysManager.h"
#include "Folivex/tools/types/LiteratureTypeExchange.h"
#include "Folivex/tools/types/NewLiteratureTypeDlg.h"
#include "Folivex/tools/types/TypeListCtrl.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ProgramFolder.h"
#include "SRC/CatchSite.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>
#include <optional>

namespace {

// GetSysManager must already return a manager. The editor's constructor throws when the templates
// or the current template are null, but accepts a null database. The last argument is the callback
// the editor uses to write the collection, and its result decides whether the write counts as
// done.
CLiteratureTypeEditor MakeEditor() {
  CSysManager* manager = GetSysManager();
  return CLiteratureTypeEditor(manager->m_pTemplates, manager->m_pCurTemplate, manager->GetDatabase(),
                               [] { return GetSysManager()->ReloadTemplates(); });
}

int Ask(wxWindow* owner, const std::string& text, const std::string& caption, std::uint32_t buttons) {
  return ShowMessageBox("", text, "", owner, caption, buttons | MB_ICONQUESTION);
}

void Warn(wxWindow* owner, const std::string& text) {
  ShowMessageBox("", text, "", owner, "提示", MB_OK | MB_ICONWARNING);
}

}  // namespace

CLiteratureTypeDlg::CLiteratureTypeDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, U("设置文献类型"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      editor_(MakeEditor()) {
  // The controls are children of the dialog, and wxWidgets destroys them with it. The member
  // pointers therefore own nothing.
  types_ = new wxChoice(this, kTypeId);
  list_ = new CTypeListCtrl(this, kListId);
  const auto arrow = [this](int id, const wxArtID& art, const char* tip) {
    auto* button = new wxBitmapButton(this, id, wxArtProvider::GetBitmap(art, wxART_BUTTON, wxSize(16, 16)));
    button->SetToolTip(U(tip));
    return button;
  };
  const auto button = [this](int id, const char* label) { return new wxButton(this, id, U(label)); };

  auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
  typeRow->Add(new wxStaticText(this, wxID_ANY, U("文献类型:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  typeRow->Add(types_, 1);

  auto* side = new wxBoxSizer(wxVERTICAL);
  side->Add(arrow(kUpId, wxART_GO_UP, "上移"), 0, wxBOTTOM, 4);
  side->Add(arrow(kDownId, wxART_GO_DOWN, "下移"), 0, wxBOTTOM, 16);
  side->Add(button(kNewId, "新建(&N)"), 0, wxEXPAND | wxBOTTOM, 4);
  side->Add(button(kRenameId, "重命名(&R)"), 0, wxEXPAND | wxBOTTOM, 4);
  // This button and the next are kept in members because EnableTypeButtons switches them for each
  // type.
  side->Add(delete_ = button(kDeleteId, "删除(&D)"), 0, wxEXPAND | wxBOTTOM, 4);
  side->Add(default_ = button(kDefaultId, "恢复缺省(&H)"), 0, wxEXPAND | wxBOTTOM, 16);
  side->Add(button(kImportId, "导入(&I)"), 0, wxEXPAND | wxBOTTOM, 4);
  side->Add(button(kExportId, "导出(&E)"), 0, wxEXPAND);

  auto* middle = new wxBoxSizer(wxHORIZONTAL);
  middle->Add(list_, 1, wxEXPAND | wxRIGHT, 8);
  middle->Add(side, 0);

  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->AddStretchSpacer();
  bottom->Add(button(wxID_OK, "确定(&S)"), 0, wxRIGHT, 6);
  bottom->Add(button(wxID_CANCEL, "取消(&C)"));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(typeRow, 0, wxEXPAND | wxALL, 10);
  top->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  top->Add(bottom, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(top);
  CentreOnParent();

  types_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeType(); });
  const auto move = [this](bool up) {
    if (up ? list_->MoveItemUp() : list_->MoveItemDown()) {
      // The click moved the focus to the arrow button, so it goes back to the list, and the moved
      // row is scrolled into view.
      list_->SetFocus();
      list_->EnsureVisible(list_->GetSelection());
    }
  };
  Bind(wxEVT_BUTTON, [move](wxCommandEvent&) { move(true); }, kUpId);
  Bind(wxEVT_BUTTON, [move](wxCommandEvent&) { move(false); }, kDownId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnNew(); }, kNewId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnRename(); }, kRenameId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnDelete(); }, kDeleteId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnDefault(); }, kDefaultId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnImport(); }, kImportId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnExport(); }, kExportId);
  // Without this binding wxDialog's own handling of wxID_OK would close the window without saving
  // the rows. Cancel has no binding and uses the standard handling, which drops unsaved rows but
  // leaves types already created, renamed or deleted as they are.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);

  InitTypes();
  if (types_->GetCount() > 0) {
    // SetSelection sends no wxEVT_CHOICE, so the fields have to be shown by a call of their own.
    types_->SetSelection(0);
    ShowTemplateFields(0);
  }
}

void CLiteratureTypeDlg::InitTypes() {
  // A failure ends the walk; the types read so far are listed.
  try {
    for (const std::string& name : editor_.TypeNames()) types_->Append(U(name));
  } catch (const CComError&) {
  }
}

// An empty string stands for no selection, and callers test for it.
std::string CLiteratureTypeDlg::SelectedName() const {
  const int index = types_->GetSelection();
  return index == wxNOT_FOUND ? std::string() : types_->GetString(static_cast<unsigned>(index)).utf8_string();
}

// The two buttons exclude each other: a built-in type can be restored but not deleted, any other
// type deleted but not restored. The lookup can throw, so this is called inside CatchAtSite.
void CLiteratureTypeDlg::EnableTypeButtons(const std::string& name) {
  const bool builtIn = editor_.IsBuiltIn(name);
  delete_->Enable(!builtIn);
  default_->Enable(builtIn);
}

void CLiteratureTypeDlg::ShowRows(TypeRows rows) {
  // The list gets pointers into rows_.listed, so rows_ must be in place before they are taken. Its
  // old pointers are invalid from this move until SetRows, and rows_.listed must not grow or
  // shrink while the list shows it.
  rows_ = std::move(rows);
  std::vector<tagTypeFieldRow*> listed;
  for (auto& row : rows_.listed) listed.push_back(&row);
  list_->SetRows(std::move(listed));
}

void CLiteratureTypeDlg::ShowTemplateFields(int index) {
  const std::string name = types_->GetString(static_cast<unsigned>(index)).utf8_string();
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<ITemplate> type = editor_.FindByName(name);
    if (!type) return;
    EnableTypeButtons(name);
    ShowRows(editor_.LoadRows(type.Get()));
    // This is set last, so when loading throws, the index still names the type whose rows are on
    // screen.
    m_nLastSel = index;
  });
}

std::string CLiteratureTypeDlg::GetGuid(const std::string& name) {
  return CatchAtSite(CATCH_SITE(this), [&] { return editor_.GetGuid(name); }, std::string());
}

bool CLiteratureTypeDlg::SaveInto(const std::string& name) {
  // The rows are copied because the editor trims captions in what it is given, and a failed save
  // must leave the screen as it was. The list supplies the listed rows in the user's order; the
  // special ones come from rows_, as the list does not hold them.
  TypeRows rows;
  for (const tagTypeFieldRow* row : list_->Rows()) rows.listed.push_back(*row);
  rows.special = rows_.special;
  // This separates the two kinds of failure: an index of 0 or more is a shown row without a
  // caption, while -1 means that the save threw. The copy follows the list's order, so the index
  // is also the row to open for editing.
  int emptyRow = -1;
  const bool saved = CatchAtSite(
      CATCH_SITE(this), [&] { return editor_.Save(name, rows, list_->m_bOrderChanged, &emptyRow); }, false);
  if (!saved) {
    if (emptyRow >= 0) {
      Warn(this, "要显示的通用名称\"" + rows.listed[static_cast<std::size_t>(emptyRow)].generalCaption +
                     "\"的显示名称为空，请填写显示名称！");
      list_->SetFocus();
      list_->BeginEditCaption(emptyRow);
    }
    return false;
  }
  // The rows on screen are what the type now holds.
  for (std::size_t i = 0; i < rows.listed.size(); ++i) list_->Rows()[i]->caption = rows.listed[i].caption;
  // With the flags cleared, a switch of type no longer asks about saving, and the next save
  // updates fields in place instead of rebuilding them.
  list_->m_bOrderChanged = false;
  list_->m_bTextChanged = false;
  list_->Refresh();
  return true;
}

bool CLiteratureTypeDlg::Save() {
  // Nothing to save counts as success, so OK still closes the dialog after the last type was
  // deleted.
  if (m_nLastSel < 0) return true;
  // The name comes from m_nLastSel and not from the selection, because during a switch the
  // selection is already on the new type.
  return SaveInto(types_->GetString(static_cast<unsigned>(m_nLastSel)).utf8_string());
}

void CLiteratureTypeDlg::OnSelchangeType() {
  const int index = types_->GetSelection();
  // Choosing the type already shown must not reload it, as that would drop unsaved edits.
  if (index == wxNOT_FOUND || index == m_nLastSel) return;
  if (m_nLastSel >= 0 && (list_->m_bOrderChanged || list_->m_bTextChanged)) {
    const int answer = Ask(this, "文献类型已经改变，是否保存？", "询问", MB_YESNOCANCEL);
    // Cancel and a failed save both put the selection back on the old type. No goes on, and the
    // new type's rows then replace the edits.
    if (answer == IDCANCEL || (answer == IDYES && !Save())) {
      types_->SetSelection(m_nLastSel);
      list_->SetFocus();
      return;
    }
  }
  ShowTemplateFields(index);
}

void CLiteratureTypeDlg::OnBnClickedBtnNew() {
  CNewLiteratureTypeDlg dialog(this, "新建文献类型", "", [this](const std::string& name) {
    // An empty optional means the name can be used, and a text is the reason for refusing it. If
    // the check itself throws, the fallback text refuses the name.
    return CatchAtSite(CATCH_SITE(this), [&] { return editor_.CheckName(name); },
                       std::optional<std::string>("该文献类型已存在请重新输入"));
  });
  if (dialog.ShowModal() != wxID_OK) return;
  const std::string name = dialog.GetTypeName();
  // AddType returns nothing, so the comma expression yields true after it and false can only mean
  // a caught exception. The list gets the name only after the type was written.
  if (!CatchAtSite(CATCH_SITE(this), [&] { return editor_.AddType(name), true; }, false)) return;
  types_->Append(U(name));
  types_->SetSelection(static_cast<int>(types_->GetCount()) - 1);
  ShowTemplateFields(types_->GetSelection());
}

void CLiteratureTypeDlg::OnBnClickedBtnRename() {
  const int index = types_->GetSelection();
  if (index == wxNOT_FOUND) return;
  const std::string oldName = SelectedName();
  CNewLiteratureTypeDlg dialog(this, "重命名文献类型", oldName, [this](const std::string& name) {
    return CatchAtSite(CATCH_SITE(this), [&] { return editor_.CheckName(name); },
                       std::optional<std::string>("该文献类型已存在请重新输入"));
  });
  if (dialog.ShowModal() != wxID_OK) return;
  const std::string newName = dialog.GetTypeName();
  if (!CatchAtSite(CATCH_SITE(this), [&] { return editor_.RenameType(oldName, newName), true; }, false)) return;
  // The position stays the same, so m_nLastSel remains right, and the next Save finds the type by
  // its new name.
  types_->SetString(static_cast<unsigned>(index), U(newName));
  types_->SetSelection(index);
}

void CLiteratureTypeDlg::OnBnClickedBtnDelete() {
  const int index = types_->GetSelection();
  if (index == wxNOT_FOUND) return;
  const std::string name = SelectedName();
  if (Ask(this, "确实要删除文献类型 \"" + name + "\" 吗？", "询问", MB_YESNO) != IDYES) return;
  // A failed count gives -1, which must not pass for 0: zero skips the second question, while -1
  // ends the deletion.
  const int count = CatchAtSite(CATCH_SITE(this), [&] { return editor_.CountRecords(name); }, -1);
  if (count < 0) return;
  if (count > 0 && Ask(this, "数据库里还存在此类型的数据，是否转换为通用类型？", "询问", MB_YESNO) != IDYES) return;
  if (!CatchAtSite(CATCH_SITE(this), [&] { return editor_.DeleteType(name), true; }, false)) return;
  types_->Delete(static_cast<unsigned>(index));
  // The types behind the deleted one move up: after deleting position 2, the former 3 is at 2. An
  // old index would let Save write the deleted type's rows into that neighbour.
  m_nLastSel = -1;
  if (types_->GetCount() == 0) {
    ShowRows({});
    return;
  }
  types_->SetSelection(0);
  ShowTemplateFields(0);
}

// The default rows only replace those on screen, and the type changes with the next Save. If the
// file cannot be read or does not have the type, the screen stays as it is.
void CLiteratureTypeDlg::OnBnClickedBtnDefault() {
  const std::string name = SelectedName();
  if (name.empty()) return;
  std::optional<TypeRows> rows;
  try {
    rows = editor_.DefaultRows(Platform::ProgramPath("TemplateDefault.xml"), name);
  } catch (const std::exception&) {
  }
  if (rows) ShowRows(std::move(*rows));
}

std::string CLiteratureTypeDlg::ChoosePath(bool save) {
  // A choosePath that was set replaces the file dialog. In both ways an empty path means
  // cancelled.
  if (choosePath) return choosePath(save);
  const long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  wxFileDialog dialog(this, wxEmptyString, wxEmptyString, "*.xml", U("xml文件(*.xml)|*.xml"), style);
  if (dialog.ShowModal() != wxID_OK) return {};
  std::string path = dialog.GetPath().utf8_string();
  // Only a name without an extension is completed: "a" becomes "a.xml", while "a.txt" stays.
  if (save && std::filesystem::path(path).extension().empty()) path += ".xml";
  return path;
}

void CLiteratureTypeDlg::OnBnClickedBtnExport() {
  const std::string path = ChoosePath(true);
  const std::string name = SelectedName();
  if (path.empty() || name.empty()) return;
  // A type is written only as the rows on screen have it.
  if (!Save()) return;
  CatchAtSite(CATCH_SITE(this), [&] { LiteratureTypeExchange::ExportType(editor_, name, path); });
}

// Import runs in two steps, so that the user can still decline: ReadImport fills the plan with a
// refusal or a conflict, and ApplyImport makes the change and returns the name to list.
void CLiteratureTypeDlg::OnBnClickedBtnImport() {
  const std::string path = ChoosePath(false);
  if (path.empty()) return;
  LiteratureTypeExchange::ImportPlan plan;
  if (!CatchAtSite(CATCH_SITE(this), [&] { return plan = LiteratureTypeExchange::ReadImport(editor_, path), true; },
                   false))
    return;
  if (!plan.refusal.empty()) {
    Warn(this, plan.refusal);
    return;
  }
  if (plan.conflict &&
      Ask(this, "相同标识的模板[" + plan.conflictName + "]已经存在是否覆盖？", "消息", MB_YESNO) != IDYES)
    return;
  std::string added;
  if (!CatchAtSite(CATCH_SITE(this), [&] { return added = LiteratureTypeExchange::ApplyImport(editor_, plan), true; },
                   false))
    return;
  // The search respects letter case. With no conflict, or a conflicting type that is not in the
  // list, the name is appended instead.
  const int replaced = plan.conflict ? types_->FindString(U(plan.conflictName), true) : wxNOT_FOUND;
  if (replaced != wxNOT_FOUND) {
    types_->SetString(static_cast<unsigned>(replaced), U(added));
    types_->SetSelection(replaced);
  } else {
    types_->SetSelection(types_->Append(U(added)));
  }
  ShowTemplateFields(types_->GetSelection());
  // This must follow ShowTemplateFields, which puts the imported rows on screen and points
  // m_nLastSel at their type. A shown field that came without a caption is reported here at once.
  Save();
}

void CLiteratureTypeDlg::OnOK() {
  if (Save()) EndModal(wxID_OK);
}
