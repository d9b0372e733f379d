#include "Folivex/recordview/pane/LowRightTabsView.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/attachments/AdjunctWnd.h"
#include "Folivex/recordview/notes/NoteEditorLink.h"
#include "Folivex/recordview/notes/NoteWnd.h"
#include "Folivex/recordview/pages/LIFrameRecordChange.h"
#include "Folivex/recordview/pane/DetailTabRules.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/ui/MessageBox.h"

namespace {

using namespace RecordViewMessages;

constexpr const char* kCaptions[] = {"题录编辑", "格式化显示", "笔记", "全文和附件"};
constexpr int kTabCount = 4;

// The window a tab's WM_TAB_ACTIVATED goes to.
constexpr int kTabWindow[] = {WindowNumbers::LIFrameWnd, WindowNumbers::LIFrameWnd, WindowNumbers::NoteWnd,
                              WindowNumbers::AdjunctWnd};

}  // namespace

CLowRightTabsView::CLowRightTabsView(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::LowRightTabsView, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  tabs_ = new wxNotebook(this, wxID_ANY);
  for (const char* caption : kCaptions) tabs_->AddPage(new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxSize(-1, 0)), wxString::FromUTF8(caption));
  frame_ = new CLIFrameWnd(this, wxID_ANY);
  notes_ = new CNoteWnd(this, wxID_ANY, false, std::make_unique<CNoteEditorLink>(frame_));
  attachments_ = new CAdjunctWnd(this, wxID_ANY);
  notes_->Hide();
  attachments_->Hide();

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tabs_, 0, wxEXPAND);
  sizer->Add(frame_, 1, wxEXPAND);
  sizer->Add(notes_, 1, wxEXPAND);
  sizer->Add(attachments_, 1, wxEXPAND);
  SetSizer(sizer);
  tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CLowRightTabsView::OnPageChanging, this);
  Select(0);
}

int CLowRightTabsView::GetCurSel() const { return tabs_->GetSelection(); }

LRESULT CLowRightTabsView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LibraryMessages::WM_RECORD_CHANGED:
      if (wParam) OnRecordChanged(*reinterpret_cast<const RecordChangeRequest*>(wParam), lParam);
      return 0;
    case WM_SELECT_DETAIL_TAB:
      OnSelectDetailTab(static_cast<int>(wParam), lParam != 0);
      return 0;
    case TCM_GETCURSEL:
      return GetCurSel();
    case WM_THEME_CHANGED:
      Refresh();
      return 0;
    default:
      return 0;
  }
}

void CLowRightTabsView::OnPageChanging(wxBookCtrlEvent& event) {
  // The notebook only draws the strip: the click is decided here.
  event.Veto();
  const int tab = event.GetSelection();
  CallAfter([this, tab] { OnTabClick(tab); });
}

void CLowRightTabsView::OnTabClick(int tab) {
  const int previous = GetCurSel();
  const TabClickDecision decision = DecideTabClick(
      previous, tab, [this] { return EditorRecordId(); },
      [] { SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), WM_TAB_ACTIVATED, 0); });
  // 取消 in the note's question, or a note save that did not store, keeps
  // the notes tab.
  if (decision.leaveNotes &&
      SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), WM_CAN_LEAVE_RECORD) == 0)
    return;
  if (!decision.accepted) {
    Select(0);
    CUseHabit::Instance().RecordTabUse(0);
    ShowMessageBox({}, "请选择或新建题录", {}, this, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
    return;
  }
  Select(tab);
  SendMessage(GetRegisteredWindow(kTabWindow[tab]), WM_TAB_ACTIVATED, static_cast<WPARAM>(tab));
  CUseHabit::Instance().RecordTabUse(tab);
}

void CLowRightTabsView::OnRecordChanged(const RecordChangeRequest& request, LPARAM lParam) {
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), LibraryMessages::WM_RECORD_CHANGED,
              reinterpret_cast<WPARAM>(&request), lParam);
  const std::optional<std::int32_t> id = RecordIdOfRequest(request);
  if (!id) return;
  const auto record = static_cast<WPARAM>(static_cast<std::intptr_t>(*id));
  SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), LibraryMessages::WM_RECORD_CHANGED, record, lParam);
  SendMessage(GetRegisteredWindow(WindowNumbers::AdjunctWnd), LibraryMessages::WM_RECORD_CHANGED, record, lParam);
}

void CLowRightTabsView::OnSelectDetailTab(int tab, bool notify) {
  if (tab < 0 || tab >= kTabCount) return;
  Select(tab);
  if (!notify) return;
  if (tab == 2) SendMessage(GetRegisteredWindow(WindowNumbers::NoteWnd), LibraryMessages::WM_RECORD_CHANGED, 0);
  if (tab == 3) SendMessage(GetRegisteredWindow(WindowNumbers::AdjunctWnd), LibraryMessages::WM_RECORD_CHANGED, 0);
}

void CLowRightTabsView::Select(int tab) {
  if (tab < static_cast<int>(tabs_->GetPageCount())) tabs_->ChangeSelection(static_cast<size_t>(tab));
  ShowContent(tab);
}

void CLowRightTabsView::ShowContent(int tab) {
  frame_->Show(tab <= 1);
  notes_->Show(tab == 2);
  attachments_->Show(tab == 3);
  Layout();
}

void CLowRightTabsView::RestoreTabs() {
  if (tabs_->GetPageCount() >= kTabCount) return;
  tabs_->SetPageText(0, wxString::FromUTF8(kCaptions[0]));
  for (size_t i = tabs_->GetPageCount(); i < kTabCount; ++i)
    if (!tabs_->AddPage(new wxPanel(tabs_, wxID_ANY), wxString::FromUTF8(kCaptions[i]))) return;
  Select(0);
}

std::int32_t CLowRightTabsView::EditorRecordId() const {
  if (HWND editor = GetRegisteredWindow(WindowNumbers::EditHtmView))
    return static_cast<std::int32_t>(SendMessage(editor, WM_GET_SHOWN_RECORD_ID));
  // Without the editor, the stored record the page frame shows.
  return std::max(frame_->GetCurrentRecordId(), 0);
}
