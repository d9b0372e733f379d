#include "Folivex/shell/startup/GuideDlg.h"

#include <system_error>

#include <wx/sizer.h>
#include <wx/webview.h>

#include "Folivex/shell/startup/GuideHtmlView.h"
#include "Folivex/ui/BitmapHandling.h"
#include "Folivex/ui/ProgramFileLookup.h"

CGuideDlg::CGuideDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFRAME_SHAPED) {}

int CGuideDlg::ShowModal() {
  const std::filesystem::path page = FindProgramFile("XSLT\\guide\\html.html");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(page, ec)) return 0;

  if (!view_) {
    view_ = new CGuideHtmlView(this, [this] {
      // Not inside the page's call: the view must not go while it runs.
      CallAfter([this] {
        if (IsModal()) EndModal(wxID_OK);
      });
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
  }
  SetSize(0, 0, kWidth, kHeight);
  const wxImage frame = LoadPicture(FindProgramFile("image\\guide\\framewnd.bmp"));
  if (frame.IsOk()) SetShape(CBitmapHandling::BitmapToRegion(frame, wxColour(255, 0, 255)));
  CentreOnScreen();
  view_->Navigate(page);
  // Enter starts, as 开始使用 does, wherever the focus is in the page.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& key) {
    if ((key.GetKeyCode() == WXK_RETURN || key.GetKeyCode() == WXK_NUMPAD_ENTER) && IsModal())
      EndModal(wxID_OK);
    else
      key.Skip();
  });
  CallAfter([this] {
    if (view_ && view_->GetWebView()) view_->GetWebView()->SetFocus();
  });
  return wxDialog::ShowModal();
}
