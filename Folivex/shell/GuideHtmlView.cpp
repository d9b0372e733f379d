/*
 * Shows the guide page in an embedded web view and lets its script close the guide. The injected
 * script turns a call to closeguide into a posted text, which OnScriptMessage compares before
 * calling the owner's function.
 */
#include "Folivex/shell/GuideHtmlView.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/webview.h>

namespace {

// The name under which the page's calls arrive; the page never sees it.
constexpr const char* kHandlerName = "folivexGuide";

// Defined before any of the page's own scripts run.
constexpr const char* kExternalObject = R"js(
(function () {
  var handler = window.webkit.messageHandlers.folivexGuide;
  var external = {
    closeguide: function () { handler.postMessage('closeguide'); }
  };
  try {
    Object.defineProperty(window, 'external', { value: external, configurable: true, writable: true });
  } catch (e) {
    window.external = external;
  }
})();
)js";

}  // namespace

CGuideHtmlView::CGuideHtmlView(wxWindow* parent, std::function<void()> onCloseGuide)
    : wxPanel(parent, kId), onCloseGuide_(std::move(onCloseGuide)) {
  view_ = wxWebView::New(this, wxID_ANY);
  view_->EnableContextMenu(false);
  // The injected script spells this handler name out itself, so the two must change together.
  view_->AddScriptMessageHandler(kHandlerName);
  // Added before Navigate can load a page, because a user script takes effect on later loads.
  view_->AddUserScript(kExternalObject);
  view_->Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &CGuideHtmlView::OnScriptMessage, this);
  view_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CGuideHtmlView::OnNewWindow, this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(view_, 1, wxEXPAND);
  SetSizer(sizer);
}

void CGuideHtmlView::Navigate(const std::filesystem::path& page) {
  view_->LoadURL(wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(page.string()))));
}

void CGuideHtmlView::OnScriptMessage(wxWebViewEvent& event) {
  // Other texts are ignored, and calling an empty std::function would throw.
  if (event.GetString() == "closeguide" && onCloseGuide_) onCloseGuide_();
}

void CGuideHtmlView::OnNewWindow(wxWebViewEvent& event) {
  const wxString url = event.GetURL();
  // Addresses of other kinds are dropped, so a page cannot have the desktop open a file or
  // program.
  if (url.StartsWith("http://") || url.StartsWith("https://")) wxLaunchDefaultBrowser(url);
}
