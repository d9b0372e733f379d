#pragma once
// The page that stands where a window of a later part of the program will
// go: a plain panel that names that window. It takes the page messages the
// real window will take (WM_ACTIVATE_PAGE) and counts them, so the page
// switching around it behaves and can be checked as it will with the real
// window. It does not register under the real window's number: commands for
// that window stay disabled until the window itself is there.

#include <string>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class CPlaceholderPage : public wxPanel {
 public:
  // `name` says which page goes here, for example "文献文件夹树".
  CPlaceholderPage(wxWindow* parent, wxWindowID id, const std::string& name, bool shown = true);

  const std::string& GetPageName() const { return name_; }
  int GetActivationCount() const { return activations_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  std::string name_;
  int activations_ = 0;
  Platform::MessageWindow messages_;
};
