#pragma once
// CLeftView: the navigation pane of the main window. It shows the tree of
// the current ribbon tab above the banner: the online-search tree (tab 12),
// the literature folder tree with its toolbar (tabs 11 and 13), the
// statistics tree (14), the feed tree (17) and the journal tree (16). Tab 15
// has no tree: the frame hides the whole pane then.

#include <array>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class CAdWnd;

class CLeftView : public wxPanel {
 public:
  static constexpr wxWindowID kBannerId = 1001;
  enum Pane { kSearchTree, kFolderTreeHost, kAnalyzeTree, kFeedTree, kJournalTree, kPaneCount };

  explicit CLeftView(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Shows the tree of the ribbon tab (11-17); the tree that becomes visible
  // is told so (WM_ACTIVATE_PAGE).
  void SwitchPage(int tabId);

  wxWindow* GetPane(Pane pane) const { return panes_[pane]; }
  wxWindow* GetCurrentPane() const { return current_; }
  CAdWnd* GetBanner() const { return banner_; }

 private:
  wxWindow* CreateSearchTree();
  void CreateBanner();
  void OnSize(wxSizeEvent& event);

  std::array<wxWindow*, kPaneCount> panes_{};
  wxWindow* current_ = nullptr;
  CAdWnd* banner_ = nullptr;
  Platform::MessageWindow messages_;
};
