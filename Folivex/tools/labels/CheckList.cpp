#include "Folivex/tools/labels/CheckList.h"
#include "SRC/WxText.h"

#include "Folivex/ui/MessageBox.h"
#include "SRC/CatchSite.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace {

constexpr int kBoxSize = 13;

}  // namespace

CCheckList::CCheckList(wxWindow* parent, wxWindowID id, std::vector<LabelItem>& items)
    : wxVListBox(parent, id, wxDefaultPosition, wxSize(260, 240), wxLB_MULTIPLE | wxBORDER_THEME), items_(items) {
  Bind(wxEVT_LEFT_DOWN, &CCheckList::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CCheckList::OnDoubleClick, this);
  Bind(wxEVT_KEY_UP, &CCheckList::OnKeyUp, this);
  // An edit open while the lines move would stand over another item.
  const auto commit = [this](auto& event) {
    if (IsEditing()) EndEdit(true);
    event.Skip();
  };
  Bind(wxEVT_SCROLLWIN_THUMBTRACK, commit);
  Bind(wxEVT_SCROLLWIN_LINEUP, commit);
  Bind(wxEVT_SCROLLWIN_LINEDOWN, commit);
  Bind(wxEVT_SCROLLWIN_PAGEUP, commit);
  Bind(wxEVT_SCROLLWIN_PAGEDOWN, commit);
  Bind(wxEVT_MOUSEWHEEL, commit);
  // Only a real change of size moves the lines: the toolkit also reports the
  // list's unchanged size when the edit is laid over it, which would close
  // the edit the moment it opened.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    if (IsEditing() && event.GetSize() != editedSize_) EndEdit(true);
    event.Skip();
  });
  Reload();
}

CCheckList::~CCheckList() = default;

void CCheckList::Reload() {
  SetItemCount(items_.size());
  Refresh();
}

void CCheckList::AddItem(const std::string& text) {
  items_.push_back({text, 0, kCheckClear, kCheckClear});
  Reload();
}

int CCheckList::GetCurrentItem() const {
  for (std::size_t i = 0; i < GetItemCount(); ++i)
    if (IsCurrent(i)) return static_cast<int>(i);
  return wxNOT_FOUND;
}

int CCheckList::GetCheck(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < items_.size() ? items_[static_cast<std::size_t>(index)].state
                                                                       : kCheckClear;
}

void CCheckList::SetCheck(int index, int state) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return;
  items_[static_cast<std::size_t>(index)].state = state;
  RefreshRow(static_cast<size_t>(index));
}

wxCoord CCheckList::OnMeasureItem(size_t) const { return std::max(GetCharHeight() + 6, kBoxSize + 4); }

void CCheckList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  if (n >= items_.size()) return;
  const LabelItem& item = items_[n];
  int flags = 0;
  if (item.state == kCheckChecked) flags |= wxCONTROL_CHECKED;
  if (item.state == kCheckPartly) flags |= wxCONTROL_UNDETERMINED;
  const int top = rect.y + (rect.height - kBoxSize) / 2;
  wxRendererNative::Get().DrawCheckBox(const_cast<CCheckList*>(this), dc, wxRect(rect.x + 1, top, kBoxSize, kBoxSize),
                                       flags);
  dc.SetTextForeground(wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                 : wxSYS_COLOUR_WINDOWTEXT));
  const wxRect text(rect.x + kBoxWidth + 2, rect.y, rect.width - kBoxWidth - 2, rect.height);
  dc.DrawLabel(wxControl::Ellipsize(U(item.text), dc, wxELLIPSIZE_END, text.width), text,
               wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

void CCheckList::OnLeftDown(wxMouseEvent& event) {
  if (IsEditing()) EndEdit(true);
  // The selection moves first, as the list's own handling does it.
  event.Skip();
  const int line = VirtualHitTest(event.GetPosition().y);
  if (line == wxNOT_FOUND || event.GetPosition().x >= kBoxWidth) return;
  LabelItem& item = items_[static_cast<std::size_t>(line)];
  item.state = item.state == kCheckChecked ? kCheckClear : kCheckChecked;
  RefreshRow(static_cast<size_t>(line));
  if (onToggle) onToggle(line);
}

void CCheckList::OnDoubleClick(wxMouseEvent& event) {
  const int line = VirtualHitTest(event.GetPosition().y);
  if (line != wxNOT_FOUND) {
    LabelItem& item = items_[static_cast<std::size_t>(line)];
    item.state = item.state == kCheckClear ? kCheckChecked : kCheckClear;
    RefreshRow(static_cast<size_t>(line));
    if (onToggle) onToggle(line);
  }
  event.Skip();
}

void CCheckList::OnKeyUp(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_INSERT) BeginEdit();
  event.Skip();
}

void CCheckList::BeginEdit() {
  const int current = GetCurrentItem();
  if (current == wxNOT_FOUND || static_cast<std::size_t>(current) >= items_.size()) return;
  OpenEditor(current, U(items_[static_cast<std::size_t>(current)].text));
}

void CCheckList::OpenEditor(int index, const wxString& text) {
  if (editor_) {
    editor_->Destroy();
    editor_ = nullptr;
  }
  ScrollToRow(static_cast<size_t>(index));
  wxRect rect = GetItemRect(static_cast<size_t>(index));
  rect.x += kBoxWidth;
  rect.width -= kBoxWidth;
  rect.y -= 2;
  rect.height += 4;
  editing_ = index;
  editedSize_ = GetSize();
  editor_ = new CEditInList(this, rect, text);
}

void CCheckList::EndEdit(bool commit) {
  if (!editor_) return;
  CEditInList* editor = editor_;
  const int index = editing_;
  if (commit && index >= 0 && static_cast<std::size_t>(index) < items_.size()) {
    const std::string typed = editor->GetValue().utf8_string();
    const std::optional<std::string> refusal = checkName ? checkName(index, typed) : std::nullopt;
    if (refusal) {
      const bool blank = TrimLabelName(typed).empty();
      // The edit loses the focus to the box: that must not end it.
      asking_ = true;
      ShowMessageBox("", *refusal, "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
      asking_ = false;
      if (blank) {
        editor->SetFocus();
      } else {
        OpenEditor(index, U(typed));
      }
      return;
    }
    if (typed != items_[static_cast<std::size_t>(index)].text && onEdited)
      CatchAtSite(CATCH_SITE(GetParent()), [&] { onEdited(index, typed); });
    Select(static_cast<size_t>(index), true);
  }
  editing_ = -1;
  editor_ = nullptr;
  editor->Destroy();
  RefreshAll();
  SetFocus();
}

CEditInList::CEditInList(CCheckList* list, const wxRect& rect, const wxString& text)
    : wxTextCtrl(list, 1, text, rect.GetPosition(), rect.GetSize(), wxTE_PROCESS_ENTER | wxBORDER_SUNKEN),
      list_(list) {
  SetFont(list->GetFont());
  SelectAll();
  SetFocus();
  Bind(wxEVT_KEY_DOWN, &CEditInList::OnKeyDown, this);
  // The list ends the edit once this event is over: ending it destroys
  // this control.
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    list_->CallAfter([list = list_, self = this] {
      if (list->GetEditor() == self) list->EndEdit(true);
    });
  });
  Bind(wxEVT_KILL_FOCUS, &CEditInList::OnKillFocus, this);
}

void CEditInList::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    list_->CallAfter([list = list_, self = this] {
      if (list->GetEditor() == self) list->EndEdit(false);
    });
    return;
  }
  event.Skip();
}

void CEditInList::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (list_->GetEditor() != this) return;
  const bool blank = TrimLabelName(GetValue().utf8_string()).empty();
  if (blank && list_->IsClosing()) return;
  // After the focus has settled: a message box now would fight the window
  // that takes it.
  list_->CallAfter([list = list_, self = this] {
    if (list->GetEditor() != self || list->IsClosing() || list->IsAsking()) return;
    list->EndEdit(true);
  });
}
