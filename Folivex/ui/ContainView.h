#pragma once
// CContainView: a view that holds one child window and lets it fill the
// view: the literature list, the auto-update history list and the feed item
// list sit in one each. The child gets the focus the view gets.

#include <functional>

#include <wx/panel.h>

class CContainView : public wxPanel {
 public:
  using ChildFactory = std::function<wxWindow*(wxWindow* parent, wxWindowID id)>;

  CContainView(wxWindow* parent, wxWindowID id, const ChildFactory& makeChild, bool shown = true);

  wxWindow* GetChild() const { return child_; }

 private:
  void OnSize(wxSizeEvent& event);
  void OnFocus(wxFocusEvent& event);

  wxWindow* child_ = nullptr;
};
