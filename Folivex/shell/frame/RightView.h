#pragma once
// CRightView: the work pane of the main window. It holds one work window
// per kind of ribbon tab and shows the one of the current tab: the online
// search (tab 12), the statistics splitter with the chart beside the
// literature panel (tabs 11, 13, 14, 15: the chart only on 14), the journal
// articles (16) and the feed page (17).
//
// Its own WM_ACTIVATE_PAGE chooses the work window by a selector (1 online
// search, 2 and 3 the statistics splitter with the literature panel in
// layout 1 or 2, or 3, 4 journal articles, 5 feed page).

#include <array>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class CLiteratureDlg;
class ST_SplitterWnd;

class CRightView : public wxPanel {
 public:
  enum Child { kOnlineSearch, kAnalyzeSplitter, kJournalArticles, kFeedPage, kChildCount };

  explicit CRightView(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Shows the work window of the ribbon tab (11-17).
  void SwitchPage(int tabId);
  // Selector 1-5; lParam 14 asks selector 2 for layout 2. Returns 0.
  LRESULT OnActivatePage(WPARAM selector, LPARAM lParam);

  wxWindow* GetChild(Child child) const { return children_[child]; }
  wxWindow* GetCurrentChild() const { return current_; }
  ST_SplitterWnd* GetAnalyzeSplitter() const { return analyzeSplitter_; }
  // The layout (1-3) the literature panel was last given; 0 before.
  int GetLiteratureLayout() const { return literatureLayout_; }
  CLiteratureDlg* GetLiteraturePanel() const { return literature_; }

 private:
  wxWindow* CreateOnlineSearchPage();
  void ShowChild(wxWindow* child);
  void ShowChart(bool show);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSize(wxSizeEvent& event);

  std::array<wxWindow*, kChildCount> children_{};
  ST_SplitterWnd* analyzeSplitter_ = nullptr;
  wxWindow* current_ = nullptr;
  int literatureLayout_ = 0;
  CLiteratureDlg* literature_ = nullptr;
  Platform::MessageWindow messages_;
};
