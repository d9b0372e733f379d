#pragma once
// The first-run guide's page view. The page was written to call the program
// through its window's external object, window.external.closeguide(); the
// view gives the page that object, and each call arrives as a script message
// that the view hands to its owner. The page gets no context menu, and links
// it opens in a new window go to the user's browser.

#include <filesystem>
#include <functional>

#include <wx/panel.h>

class wxWebView;
class wxWebViewEvent;

class CGuideHtmlView : public wxPanel {
 public:
  static constexpr int kId = 100;

  CGuideHtmlView(wxWindow* parent, std::function<void()> onCloseGuide);

  void Navigate(const std::filesystem::path& page);
  wxWebView* GetWebView() const { return view_; }

 private:
  void OnScriptMessage(wxWebViewEvent& event);
  void OnNewWindow(wxWebViewEvent& event);

  wxWebView* view_ = nullptr;
  std::function<void()> onCloseGuide_;
};
