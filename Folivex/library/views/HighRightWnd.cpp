/*
 * Keeps two lists in the same client area and shows one at a time. Both are made in the
 * constructor; ShowAppealList swaps their visibility and then notifies the visible one, and OnSize
 * sizes both, so the hidden one already fits when it appears.
 */
#include "Folivex/library/views/HighRightWnd.h"

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/LibraryPage.h"
#include "Folivex/services/AppealWindowHooks.h"
#include "Folivex/ui/ContainView.h"
#include "Folivex/ui/PlaceholderPage.h"

CHighRightWnd::CHighRightWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::HighRightWnd, {}) {
  listView_ = new CContainView(this, kListViewId, [](wxWindow* view, wxWindowID childId) {
    return CreateLiteratureList(view, childId, AppProfile());
  });
  // The hook is optional: without it a placeholder page takes the second place.
  if (const auto& make = GetAppealWindowHooks().makeAppealList)
    appealList_ = make(this, kAppealListId);
  else
    appealList_ = new CPlaceholderPage(this, kAppealListId, "全文求助列表", false);
  Bind(wxEVT_SIZE, &CHighRightWnd::OnSize, this);
}

wxWindow* CHighRightWnd::GetListView() const { return listView_; }

void CHighRightWnd::ShowAppealList(bool show) {
  listView_->Show(!show);
  appealList_->Show(show);
  // The container view is only a frame around the literature list, so the message goes to its
  // child.
  wxWindow* shown = show ? appealList_ : listView_->GetChild();
  SendMessage(Platform::MessageWindow::FromWindow(shown), WM_ACTIVATE_PAGE);
}

void CHighRightWnd::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize size = GetClientSize();
  listView_->SetSize(size);
  appealList_->SetSize(size);
}
