#pragma once
// CLiteratureDlg: the right-hand panel of the literature management page:
// five category tabs with their counts, the quick search box with its scope
// menu and its button, and under them the literature list over the record
// detail tabs in the splitter "LiteratureLayer". Registered as window 28.
//
// The right view chooses one of three layouts (SetLayoutType): 1 with the
// tab row and the search, 2 without them, 3 the full-text request list in
// place of the literature list. What the panel decides is in
// LiteraturePanelRules.

#include <array>
#include <functional>
#include <string>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class CFileEditCtrl;
class ST_SplitterWnd;
class wxBookCtrlEvent;
class wxButton;
class wxNotebook;

class CLiteratureDlg : public wxPanel {
 public:
  // The upper part of the splitter, the literature list (and the full-text
  // request list that layout 3 shows in its place), belongs to the library:
  // the panel's owner says how it is made and switched (CHighRightWnd).
  struct UpperPane {
    std::function<wxWindow*(wxWindow* parent, wxWindowID id)> make;
    std::function<void(wxWindow* pane, bool appealList)> showAppealList;
  };

  static constexpr wxWindowID kTabsId = 1159;
  static constexpr wxWindowID kSearchButtonId = 1001;
  static constexpr wxWindowID kSearchBoxId = 1073;

  CLiteratureDlg(wxWindow* parent, wxWindowID id, UpperPane upper);

  void SetLayoutType(int type);
  void SetSearchScope(int scope);
  int GetSearchScope() const { return scope_; }
  void OnSearch();

  ST_SplitterWnd* GetSplitter() const { return splitter_; }
  wxNotebook* GetCategoryTabs() const { return tabs_; }
  CFileEditCtrl* GetSearchBox() const { return searchBox_; }
  wxButton* GetSearchButton() const { return searchButton_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnTabChanging(wxBookCtrlEvent& event);
  void OnScopeMenu();
  void OnColorTheme(int theme);
  void OnSize(wxSizeEvent& event);
  void PlaceChildren();
  void OnSearchBoxClick(wxMouseEvent& event);

  UpperPane upper_;
  ST_SplitterWnd* splitter_ = nullptr;
  wxNotebook* tabs_ = nullptr;
  CFileEditCtrl* searchBox_ = nullptr;
  wxButton* searchButton_ = nullptr;
  bool compact_ = false;
  bool searchBarShown_ = true;
  int scope_;
  // When the search box was last double-clicked: a click soon after selects
  // the whole text.
  long lastDoubleClick_ = 0;
  Platform::MessageWindow messages_;
};
