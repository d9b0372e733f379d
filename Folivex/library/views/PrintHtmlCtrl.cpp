/*
 * Keeps one hidden web view for printing and builds a separate one for each preview. LoadHtml
 * stores the text and creates the hidden view on its first call; later calls reuse that view.
 * Print sends the hidden view to the print dialog, while PrintPreview makes its page from the
 * stored text and so does not need the hidden view.
 */
#include "Folivex/library/views/PrintHtmlCtrl.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include "SRC/WebDownloads.h"
#include "SRC/WebPagePolicy.h"

namespace {

wxDialog* openPreview = nullptr;

void SwitchScriptsOff(wxWebView* view) {
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  if (!native) return;
  WebKitSettings* settings = webkit_web_view_get_settings(native);
  webkit_settings_set_enable_javascript(settings, FALSE);
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
}

}  // namespace

wxWebView* MakeScriptlessView(wxWindow* parent, const std::string& html) {
  wxWebView* view = wxWebView::New(parent, wxID_ANY);
  KeepDownloads(view);
  // Comes before SetPage so that the settings already hold when the page is parsed.
  SwitchScriptsOff(view);
  // The records' text is outside text: it loads nothing from the network
  // and cannot move the view (a refresh, a link).
  view->Bind(wxEVT_WEBVIEW_NAVIGATING, [](wxWebViewEvent& event) {
    // SetPage below is given about:blank as its address, so that one has to pass.
    if (event.GetURL() != "about:blank") event.Veto();
  });
  std::string page = html;
  // The policy is written into the page's own text, hence the copy of html.
  InsertContentPolicy(page, CWebPagePolicy::OutsidePages().ContentSecurityPolicy());
  view->SetPage(wxString::FromUTF8(page), "about:blank");
  return view;
}

void RunPrintDialog(wxWebView* view) {
  auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
  if (!native) return;
  WebKitPrintOperation* operation = webkit_print_operation_new(native);
  // The topmost widget is a window only when the view sits in one; otherwise the dialog runs
  // without a parent.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(native));
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  // Gives back the reference that webkit_print_operation_new returned.
  g_object_unref(operation);
}

CPrintHtmlCtrl::CPrintHtmlCtrl(wxWindow* parent) : parent_(parent) {}

CPrintHtmlCtrl::~CPrintHtmlCtrl() {
  if (view_) view_->Destroy();
}

void CPrintHtmlCtrl::LoadHtml(const std::string& html) {
  html_ = html;
  if (!view_) {
    view_ = MakeScriptlessView(parent_, html);
    view_->Hide();
    return;
  }
  view_->SetPage(wxString::FromUTF8(html), "about:blank");
}

void CPrintHtmlCtrl::Print() {
  // Before the first LoadHtml there is no view, and the call does nothing.
  if (view_) RunPrintDialog(view_);
}

wxDialog* CPrintHtmlCtrl::GetOpenPreview() { return openPreview; }

void CPrintHtmlCtrl::PrintPreview() {
  wxDialog dialog(wxGetTopLevelParent(parent_), wxID_ANY, wxString::FromUTF8("打印预览"), wxDefaultPosition,
                  wxSize(760, 620), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  // The view is a child of the local dialog, as the print button is, so the pointer its handler
  // captures stays valid while the button can be clicked.
  wxWebView* page = MakeScriptlessView(&dialog, html_);
  auto* print = new wxButton(&dialog, wxID_PRINT, wxString::FromUTF8("打印"));
  auto* close = new wxButton(&dialog, wxID_CANCEL, wxString::FromUTF8("关闭"));
  print->Bind(wxEVT_BUTTON, [page](wxCommandEvent&) { RunPrintDialog(page); });
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(print, 0, wxRIGHT, 8);
  buttons->Add(close);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(buttons, 0, wxALL, 8);
  sizer->Add(page, 1, wxEXPAND);
  dialog.SetSizer(sizer);
  dialog.Layout();
  openPreview = &dialog;
  dialog.ShowModal();
  // Cleared before the local dialog goes out of scope, or GetOpenPreview would return a dangling
  // pointer.
  openPreview = nullptr;
}
