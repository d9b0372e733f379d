/*
 * Shows the field rows in a wxDataViewCtrl and writes edits straight into the dialog's own
 * records. The nested Model holds pointers in list order, so moving a row reorders the pointers
 * and leaves the records in place. The up and down buttons and drags all end in MoveDraggedItems,
 * which notes the change of order; SetRows clears that mark and the one for edited text. The
 * records must stay alive and in place until SetRows is called again.
 */
#include "Folivex/tools/types/TypeListCtrl.h"
#include "SRC/WxText.h"

#include <wx/dataobj.h>
#include <wx/settings.h>
#include <wx/utils.h>

namespace {

// Rows dragged inside the list carry this format, so that nothing dropped
// from elsewhere moves a row.
const wxDataFormat& RowFormat() {
  static const wxDataFormat format("application/x-folivex-type-row");
  return format;
}

}  // namespace

class CTypeListCtrl::Model : public wxDataViewIndexListModel {
 public:
  explicit Model(CTypeListCtrl& owner) : owner_(owner) {}

  // Not owned, and never null: the cell methods dereference them without a check.
  std::vector<tagTypeFieldRow*> rows;

  unsigned int GetColumnCount() const override { return 3; }
  wxString GetColumnType(unsigned int col) const override {
    return col == kShownColumn ? "wxDataViewCheckIconText" : "string";
  }
  unsigned int GetCount() const override { return static_cast<unsigned int>(rows.size()); }

  void GetValueByRow(wxVariant& value, unsigned int row, unsigned int col) const override {
    const tagTypeFieldRow& r = *rows.at(row);
    if (col == kShownColumn) {
      wxDataViewCheckIconText mark(U("显示"));
      mark.SetCheckedState(r.shown ? wxCHK_CHECKED : wxCHK_UNCHECKED);
      value << mark;
    } else {
      value = U(col == kGeneralColumn ? r.generalCaption : r.caption);
    }
  }

  bool SetValueByRow(const wxVariant& value, unsigned int row, unsigned int col) override {
    tagTypeFieldRow& r = *rows.at(row);
    if (col == kShownColumn) {
      wxDataViewCheckIconText mark;
      mark << value;
      r.shown = mark.GetCheckedState() == wxCHK_CHECKED;
      return true;
    }
    // The general caption is read-only here, so an edit of it is refused.
    if (col != kCaptionColumn) return false;
    const std::string text = value.GetString().utf8_string();
    // Compare before assigning, or the texts would always be equal. Typing the same caption again
    // leaves the mark clear.
    if (text != r.caption) owner_.m_bTextChanged = true;
    r.caption = text;
    return true;
  }

  bool GetAttrByRow(unsigned int, unsigned int col, wxDataViewItemAttr& attr) const override {
    if (col != kGeneralColumn || !owner_.m_bGreyGeneral) return false;
    attr.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    return true;
  }

 private:
  CTypeListCtrl& owner_;
};

CTypeListCtrl::CTypeListCtrl(wxWindow* parent, wxWindowID id)
    : wxDataViewCtrl(parent, id, wxDefaultPosition, wxSize(520, 300),
                     wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES) {
  model_ = new Model(*this);
  AssociateModel(model_);
  // AssociateModel took a reference of its own, so this drops the one from new. The control then
  // keeps the model alive, and model_ is a plain pointer to it.
  model_->DecRef();

  AppendTextColumn(U("通用名称"), kGeneralColumn, wxDATAVIEW_CELL_INERT, 200);
  AppendTextColumn(U("显示名称"), kCaptionColumn, wxDATAVIEW_CELL_EDITABLE, 200);
  AppendColumn(new wxDataViewColumn(U("是否显示"), new wxDataViewCheckIconTextRenderer(), kShownColumn, 100));

  EnableDragSource(RowFormat());
  EnableDropTarget(RowFormat());
  Bind(wxEVT_DATAVIEW_ITEM_BEGIN_DRAG, &CTypeListCtrl::OnBeginDrag, this);
  Bind(wxEVT_DATAVIEW_ITEM_DROP_POSSIBLE, &CTypeListCtrl::OnDropPossible, this);
  Bind(wxEVT_DATAVIEW_ITEM_DROP, &CTypeListCtrl::OnDrop, this);
  // Mouse and key events of the rows go to the inner main window, not to the control itself.
  GetMainWindow()->Bind(wxEVT_LEFT_UP, &CTypeListCtrl::OnClick, this);
  GetMainWindow()->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_SPACE && !event.HasAnyModifiers())
      ToggleSelected();
    else
      event.Skip();
  });
}

void CTypeListCtrl::SetRows(std::vector<tagTypeFieldRow*> rows) {
  model_->rows = std::move(rows);
  // The rows are replaced first, because Reset makes the control read the cells again through the
  // model.
  model_->Reset(static_cast<unsigned int>(model_->rows.size()));
  m_bOrderChanged = false;
  m_bTextChanged = false;
}

const std::vector<tagTypeFieldRow*>& CTypeListCtrl::Rows() const { return model_->rows; }

int CTypeListCtrl::RowOf(const wxDataViewItem& item) const {
  return item.IsOk() ? static_cast<int>(model_->GetRow(item)) : -1;
}

wxDataViewItem CTypeListCtrl::GetRowItem(int row) const {
  if (row < 0 || row >= static_cast<int>(model_->rows.size())) return wxDataViewItem();
  return model_->GetItem(static_cast<unsigned int>(row));
}

int CTypeListCtrl::GetSelectedRow() const { return RowOf(GetSelection()); }

void CTypeListCtrl::SelectRow(int row) {
  const wxDataViewItem item = GetRowItem(row);
  if (!item.IsOk()) return;
  Select(item);
  SetCurrentItem(item);
  EnsureVisible(item);
}

bool CTypeListCtrl::MoveItemUp() {
  const int row = GetSelectedRow();
  // Covers both no selection (-1) and the top row (0).
  if (row <= 0) return false;
  MoveDraggedItems(row, row - 1);
  return true;
}

bool CTypeListCtrl::MoveItemDown() {
  const int row = GetSelectedRow();
  if (row < 0 || row + 1 >= static_cast<int>(model_->rows.size())) return false;
  MoveDraggedItems(row, row + 1);
  return true;
}

void CTypeListCtrl::MoveDraggedItems(int from, int to) {
  auto& rows = model_->rows;
  const int count = static_cast<int>(rows.size());
  if (from < 0 || from >= count) return;
  // A target of -1, as from a drop below the last row, means the end.
  if (to < 0 || to >= count) to = count - 1;
  if (to == from) return;
  tagTypeFieldRow* moved = rows[static_cast<std::size_t>(from)];
  // The row ends at index `to` in either direction. In A B C D, moving 1 to 3 erases B, leaving A
  // C D, and inserting at 3 gives A C D B; moving 3 to 1 gives A D B C.
  rows.erase(rows.begin() + from);
  rows.insert(rows.begin() + to, moved);
  // Rows keep their record, so every row between the two places shows anew.
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) model_->RowChanged(static_cast<unsigned int>(i));
  m_bOrderChanged = true;
  // The selection follows the row, so pressing the button again moves the same row on.
  SelectRow(to);
}

void CTypeListCtrl::BeginEditCaption(int row) {
  const wxDataViewItem item = GetRowItem(row);
  if (!item.IsOk()) return;
  SelectRow(row);
  // GetColumn counts positions on screen, where the caption is 1, while its model column is 2.
  EditItem(item, GetColumn(1));
}

void CTypeListCtrl::ToggleSelected() {
  const int row = GetSelectedRow();
  if (row < 0) return;
  tagTypeFieldRow& r = *model_->rows[static_cast<std::size_t>(row)];
  r.shown = !r.shown;
  // The record was changed behind the model's back, so the control must be told to redraw the row.
  // Neither change mark is set by this.
  model_->RowChanged(static_cast<unsigned int>(row));
}

void CTypeListCtrl::OnClick(wxMouseEvent& event) {
  // Skipped first, so that the control still does its own handling of the click, such as selecting
  // the row.
  event.Skip();
  if (!HasFocus()) SetFocus();
  // The event's position is the rows' own (below the header) on some
  // toolkits; the pointer itself is where HitTest looks.
  const wxPoint point = GetMainWindow()->ScreenToClient(wxGetMousePosition());
  wxDataViewItem item;
  wxDataViewColumn* column = nullptr;
  HitTest(point, item, column);
  // Only the caption opens an editor, and only on a row.
  if (!item.IsOk() || !column || column->GetModelColumn() != kCaptionColumn) return;
  const int row = RowOf(item);
  // The editor opens only after the mouse event has been dealt with. The row index is checked
  // again in BeginEditCaption, in case the rows have changed by then.
  CallAfter([this, row] { BeginEditCaption(row); });
}

void CTypeListCtrl::OnBeginDrag(wxDataViewEvent& event) {
  // This member, not the dragged data, tells OnDrop which row moves. The data object's text is
  // never read back; its format is what the drop handlers check.
  dragRow_ = RowOf(event.GetItem());
  if (dragRow_ < 0) {
    event.Veto();
    return;
  }
  auto* data = new wxCustomDataObject(RowFormat());
  const std::string text = std::to_string(dragRow_);
  data->SetData(text.size(), text.data());
  event.SetDataObject(data);
  event.SetDragFlags(wxDrag_DefaultMove);
}

void CTypeListCtrl::OnDropPossible(wxDataViewEvent& event) {
  if (dragRow_ < 0 || event.GetDataFormat() != RowFormat()) event.Veto();
}

void CTypeListCtrl::OnDrop(wxDataViewEvent& event) {
  const int from = dragRow_;
  // Cleared before the checks, so that a refused drop cannot leave a row behind for the next one.
  dragRow_ = -1;
  if (from < 0 || event.GetDataFormat() != RowFormat()) {
    event.Veto();
    return;
  }
  // A drop on no row gives -1, which moves the row to the end.
  MoveDraggedItems(from, RowOf(event.GetItem()));
}
