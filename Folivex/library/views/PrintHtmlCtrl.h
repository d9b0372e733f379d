#pragma once
// CPrintHtmlCtrl: the literature list's hidden page for printing records.
// The list loads the page of the chosen output format into it; Print hands
// it to the system's print dialog, PrintPreview shows it in a modal window
// with 打印 and 关闭. Pages run with scripts switched off: a record's text
// may carry markup, and printing must not run it.

#include <wx/dialog.h>

#include <string>

class wxWebView;

class CPrintHtmlCtrl {
 public:
  // The page lives hidden under `parent`.
  explicit CPrintHtmlCtrl(wxWindow* parent);
  ~CPrintHtmlCtrl();
  CPrintHtmlCtrl(const CPrintHtmlCtrl&) = delete;
  CPrintHtmlCtrl& operator=(const CPrintHtmlCtrl&) = delete;

  void LoadHtml(const std::string& html);
  const std::string& GetHtml() const { return html_; }
  // The system's print dialog for the page.
  void Print();
  void PrintPreview();
  // The preview window while it is open, for the tests' screenshots.
  static wxDialog* GetOpenPreview();

  // The hidden page itself.
  wxWebView* GetView() const { return view_; }

 private:
  wxWindow* parent_;
  wxWebView* view_ = nullptr;
  std::string html_;
};

// A page whose scripts cannot run, with its page loaded.
wxWebView* MakeScriptlessView(wxWindow* parent, const std::string& html);
// Hands a page to the system's print dialog of its window.
void RunPrintDialog(wxWebView* view);
