#pragma once
// CHighRightWnd: the upper part of the literature panel. It holds the
// literature list (in its container view) and the full-text request list
// and shows one of them; the literature panel switches between them.

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class CContainView;

class CHighRightWnd : public wxPanel {
 public:
  static constexpr wxWindowID kListViewId = 1101;
  static constexpr wxWindowID kAppealListId = 1102;

  CHighRightWnd(wxWindow* parent, wxWindowID id);

  // The literature panel's upper pane (CLiteratureDlg::UpperPane).
  static wxWindow* Create(wxWindow* parent, wxWindowID id) { return new CHighRightWnd(parent, id); }
  static void ShowAppealListIn(wxWindow* pane, bool show) {
    if (auto* upper = dynamic_cast<CHighRightWnd*>(pane)) upper->ShowAppealList(show);
  }

  // True shows the full-text request list, false the literature list; the
  // list that becomes visible is told so (WM_ACTIVATE_PAGE).
  void ShowAppealList(bool show);

  wxWindow* GetListView() const;
  wxWindow* GetAppealList() const { return appealList_; }

 private:
  void OnSize(wxSizeEvent& event);

  CContainView* listView_ = nullptr;
  wxWindow* appealList_ = nullptr;
  Platform::MessageWindow messages_;
};
