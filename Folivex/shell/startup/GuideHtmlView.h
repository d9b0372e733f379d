#pragma once
// The first-run guide's page view. The page was written to call the program
// through its window's external object, window.external.closeguide(); the
// view gives the page that method, which hands the call to its owner. The
// page's pictures load as in any browser, it gets no context menu, and web
// links the user clicks go to the user's browser. The guide's folder is the
// owner's place: its pages reach the external object.

#include <filesystem>
#include <functional>

#include "SRC/DHTMLCtrl.h"

class CGuideHtmlView : public CDHTMLCtrl {
 public:
  static constexpr int kId = 100;

  CGuideHtmlView(wxWindow* parent, std::function<void()> onCloseGuide);

  void Navigate(const std::filesystem::path& page);

 private:
  std::function<void()> onCloseGuide_;
};
