#pragma once
// CLowRightWnd: the lower pane of the literature panel, which holds the
// record detail tabs (CLowRightTabsView) over its whole area. Registered as
// window 11.

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class CLowRightTabsView;

class CLowRightWnd : public wxPanel {
 public:
  static constexpr wxWindowID kTabsViewId = 1000;

  CLowRightWnd(wxWindow* parent, wxWindowID id);

  CLowRightTabsView* GetTabsView() const { return tabsView_; }

 private:
  CLowRightTabsView* tabsView_ = nullptr;
  Platform::MessageWindow messages_;
};
