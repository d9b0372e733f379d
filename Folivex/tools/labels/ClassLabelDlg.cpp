#include "Folivex/tools/labels/ClassLabelDlg.h"
#include "SRC/WxText.h"

#include "Folivex/core/SysManager.h"
#include "Folivex/tools/labels/AddClassLabelDlg.h"
#include "Folivex/tools/labels/CheckList.h"
#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/sizer.h>

CClassLabelDlg::CClassLabelDlg(wxWindow* parent, const std::vector<std::int32_t>& selected)
    : wxDialog(parent, wxID_ANY, U("分类标签")), editor_(GetSysManager()->GetDatabase(), selected) {
  const auto iconButton = [this](int id, const wxArtID& art, const char* tip) {
    auto* button = new wxBitmapButton(this, id, wxArtProvider::GetBitmap(art, wxART_BUTTON, wxSize(16, 16)),
                                      wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
    button->SetToolTip(U(tip));
    return button;
  };
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(iconButton(kAddId, wxART_PLUS, "添加分类标签"), 0, wxRIGHT, 4);
  row->Add(up_ = iconButton(kUpId, wxART_GO_UP, "上移分类标签"), 0, wxRIGHT, 4);
  row->Add(down_ = iconButton(kDownId, wxART_GO_DOWN, "下移分类标签"), 0, wxRIGHT, 4);
  row->Add(delete_ = iconButton(kDeleteId, wxART_DELETE, "删除分类标签"), 0, wxRIGHT, 4);
  row->Add(edit_ = iconButton(kEditId, wxART_EDIT, "编辑分类标签"));
  list_ = new CCheckList(this, kListId, editor_.Items());
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, kBatchAddId, U("批量增加")));
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, U("确定")));
  // Reached by Esc and the close box only.
  auto* cancel = new wxButton(this, wxID_CANCEL, U("取消"));
  cancel->Hide();
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 0, wxALL, 8);
  top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  CentreOnScreen();

  list_->checkName = [this](int index, const std::string& text) { return editor_.CheckEditedName(index, text); };
  list_->onEdited = [this](int index, const std::string& text) { editor_.OnItemEdited(index, text); };
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, kAddId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(-1); }, kUpId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(1); }, kDownId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, kDeleteId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRename(); }, kEditId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBatchAdd(); }, kBatchAddId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
    list_->SetClosing(true);
    event.Skip();
  }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    list_->SetClosing(true);
    event.Skip();
  });
  list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelectionChanged(); });
  Bind(wxEVT_CHAR_HOOK, &CClassLabelDlg::OnCharHook, this);

  FillList();
  OnSelectionChanged();
}

void CClassLabelDlg::FillList() {
  // A failure ends the filling; the labels read so far stay.
  CatchAtSite(CATCH_SITE(this), [&] { editor_.FillList(); });
  CatchAtSite(CATCH_SITE(this), [&] { editor_.TakeSnapshot(); });
  list_->Reload();
}

int CClassLabelDlg::CurrentItem() const {
  return list_->GetSelectedCount() > 0 ? list_->GetCurrentItem() : wxNOT_FOUND;
}

void CClassLabelDlg::OnSelectionChanged() {
  const int current = CurrentItem();
  const int count = static_cast<int>(editor_.Items().size());
  const bool has = current != wxNOT_FOUND && current < count;
  delete_->Enable(has);
  edit_->Enable(has);
  up_->Enable(has && current > 0);
  down_->Enable(has && current < count - 1);
}

void CClassLabelDlg::SelectOnly(int index) {
  list_->DeselectAll();
  list_->SetCurrentItem(index);
  list_->Select(static_cast<size_t>(index), true);
  list_->Refresh();
  OnSelectionChanged();
}

void CClassLabelDlg::OnCharHook(wxKeyEvent& event) {
  const bool editing = list_->IsEditing() && FindFocus() == static_cast<wxWindow*>(list_->GetEditor());
  switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      // Enter belongs to an open edit; it never presses OK.
      if (editing) event.Skip();
      return;
    case WXK_F2:
      if (!editing) {
        OnRename();
        return;
      }
      break;
    case WXK_ESCAPE:
      // Esc in the edit drops the typed name; the dialog's own handling
      // would cancel the dialog.
      if (editing) {
        list_->CallAfter([list = list_] { list->EndEdit(false); });
        return;
      }
      list_->SetClosing(true);
      break;
    default:
      break;
  }
  event.Skip();
}

void CClassLabelDlg::OnAdd() {
  list_->DeselectAll();
  const int index = editor_.AddNewItem();
  list_->Reload();
  SelectOnly(index);
  list_->BeginEdit();
}

void CClassLabelDlg::OnRename() {
  if (CurrentItem() == wxNOT_FOUND) {
    ShowMessageBox("", "请选择要修改的分类名称", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return;
  }
  list_->BeginEdit();
}

void CClassLabelDlg::OnMove(int delta) {
  const int current = CurrentItem();
  if (current == wxNOT_FOUND) {
    ShowMessageBox("", delta < 0 ? "请选择要上移的分类名称" : "请选择要下移的分类名称", "", this, kCaptionNotice,
                   MB_OK | MB_ICONWARNING);
    return;
  }
  if (!editor_.Move(current, delta)) return;
  list_->Reload();
  SelectOnly(current + delta);
}

void CClassLabelDlg::OnDelete() {
  if (list_->GetSelectedCount() == 0) {
    ShowMessageBox("", "请选择要删除的分类名称", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return;
  }
  if (ShowMessageBox("", "确定要删除选中的分类名称吗？", "", this, kCaptionNotice, MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  std::vector<int> selected;
  unsigned long cookie = 0;
  for (int line = list_->GetFirstSelected(cookie); line != wxNOT_FOUND; line = list_->GetNextSelected(cookie))
    selected.push_back(line);
  for (auto it = selected.rbegin(); it != selected.rend(); ++it)
    if (DeleteClassLabel(*it) == 0) break;
  list_->DeselectAll();
  list_->Reload();
  OnSelectionChanged();
}

int CClassLabelDlg::DeleteClassLabel(int index) {
  const LabelItem item = editor_.Items().at(static_cast<std::size_t>(index));
  bool used = false;
  if (!CatchAtSite(CATCH_SITE(this), [&] { used = editor_.IsUsed(index); return true; }, false)) return 1;
  if (used && ShowMessageBox("", "有文献属于分类 “" + item.text + "”，是否仍要删除？", "", this, kCaptionQuestion,
                             MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  CatchAtSite(CATCH_SITE(this), [&] { editor_.DeleteItem(index); });
  return 1;
}

void CClassLabelDlg::OnBatchAdd() {
  CAddClassLabelDlg batch(this, editor_);
  if (batch.ShowModal() != wxID_OK) return;
  CatchAtSite(CATCH_SITE(this), [&] { editor_.AddBatch(batch.GetNames()); });
  list_->Reload();
}

void CClassLabelDlg::OnOK() {
  if (list_->IsEditing()) list_->EndEdit(true);
  if (CatchAtSite(CATCH_SITE(this), [&] {
        editor_.Commit();
        return true;
      }, false))
    EndModal(wxID_OK);
}
