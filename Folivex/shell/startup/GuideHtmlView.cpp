#include "Folivex/shell/startup/GuideHtmlView.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/utils.h>
#include <wx/webview.h>

CGuideHtmlView::CGuideHtmlView(wxWindow* parent, std::function<void()> onCloseGuide)
    : CDHTMLCtrl(parent, kId), onCloseGuide_(std::move(onCloseGuide)) {
  SetKeepDefaultDownload(true);
  AddExternalMethod("closeguide", [this](const std::vector<std::string>&) {
    if (onCloseGuide_) onCloseGuide_();
  });
  GetWebView()->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CGuideHtmlView::OnNewWindow, this);
}

void CGuideHtmlView::Navigate(const std::filesystem::path& page) {
  CDHTMLCtrl::Navigate(wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(page.string()))));
}

void CGuideHtmlView::OnNewWindow(wxWebViewEvent& event) {
  const wxString url = event.GetURL();
  if (url.StartsWith("http://") || url.StartsWith("https://")) wxLaunchDefaultBrowser(url);
}
