#pragma once
// The first-run guide: a borderless window of 811 x 593 pixels, shaped by the
// picture "image\guide\framewnd.bmp" (magenta is see-through) when it exists,
// that shows the page "XSLT\guide\html.html" of the program folder. The page
// closes it by calling window.external.closeguide().
//
//   CGuideDlg guide(frame);
//   guide.ShowModal();

#include <wx/dialog.h>

class CGuideHtmlView;

class CGuideDlg : public wxDialog {
 public:
  static constexpr int kWidth = 811;
  static constexpr int kHeight = 593;

  explicit CGuideDlg(wxWindow* parent);

  // 0 at once, showing nothing, when the page is missing; wxID_OK when the
  // page closes the guide.
  int ShowModal() override;

 private:
  CGuideHtmlView* view_ = nullptr;
};
