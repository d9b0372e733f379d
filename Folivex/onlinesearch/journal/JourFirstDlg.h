#pragma once
// CJourFirstDlg: the journal page's right pane (window 27). A 30-pixel band
// with the list's publication date, "全选" and "更多" above the article list,
// an HTML view that shows the journal's newest articles with tick boxes.
// The list is rendered in process (ArticleListPage.h); the page runs only
// the program's script, has no window.external, and opens web links in the
// desktop's browser.
//
// Command 1334 (SaveToLiter) fetches the ticked articles as RAL records and
// imports them into a folder the user picks, under the wait box with a
// "取消" button; it says how many records were imported.

#include <string>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class CDHTMLCtrl;
class wxButton;
class wxCheckBox;
class wxStaticText;

class CJourFirstDlg : public wxPanel {
 public:
  static constexpr int kViewId = 1221;
  static constexpr int kDateId = 1237;
  static constexpr int kCheckAllId = 1119;
  static constexpr int kMoreId = 1415;
  static constexpr int kBandHeight = 30;

  explicit CJourFirstDlg(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Prepares the page: false, with a trace record, when the style sheet is
  // missing.
  bool OnInitDialog();
  // Shows the article list (the service's reply); false when it is none,
  // and the page then says so in place of the list.
  bool Reload(const std::string& xml);
  // Empties the page and shows the text in place of a list.
  void ShowNotice(const std::string& text);
  // Imports the ticked articles.
  void SaveToLiter();

  CDHTMLCtrl* GetView() const { return view_; }
  const std::string& GetQuilletUrl() const { return quilletUrl_; }
  // Opens the journal's page on the service when it is a web address.
  void OpenMore();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSize(wxSizeEvent& event);
  void SetQuilletUrl(const std::string& url);

  CDHTMLCtrl* view_ = nullptr;
  wxStaticText* date_ = nullptr;
  wxCheckBox* checkAll_ = nullptr;
  wxButton* more_ = nullptr;
  std::string quilletUrl_;
  bool ready_ = false;
  // Whether the page shows a list of articles (not a notice).
  bool hasArticles_ = false;
  Platform::MessageWindow messages_;
};
