#pragma once
// CLIBrowserSearchFrmWnd (window 38): one page of the browser search, a
// toolbar (back, forward, stop, refresh, the address box and, for pages
// opened for a site, the target folder of the imports) above the page's
// browser view. The folder is remembered per site in the database; pages
// the browser opens for a new window have no site and no folder controls.

#include <optional>
#include <string>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class wxButton;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;
class wxToolBar;
class CLIBrowserSearchView;

class CLIBrowserSearchFrmWnd : public wxPanel {
 public:
  enum : int {
    kStop = 33071,
    kRefresh = 33072,
    kForward = 33073,
    kBack = 33074,
    kAddressBox = 1179,
    kViewId = 1206,
    kFolderLabel = 1433,
    kFolderEdit = 1434,
    kFolderButton = 1435,
  };

  explicit CLIBrowserSearchFrmWnd(wxWindow* parent);
  ~CLIBrowserSearchFrmWnd() override;

  int m_nSiteCode = 0;
  int m_nTargetFolderId = 0;
  int m_nToolBarHeight = 0;
  bool m_bFolderControlsAdded = false;

  CLIBrowserSearchView* GetView() const { return view_; }
  wxComboBox* GetAddressBox() const { return address_; }
  wxTextCtrl* GetFolderEdit() const { return folderEdit_; }
  // The target-folder box in screen coordinates; empty without it.
  wxRect GetToolControlScreenRect() const;
  // The caption of this page's tab; an empty text changes nothing.
  void SetPageCaption(const std::string& caption);
  // The label, the read-only folder box and "..."; the site's remembered
  // folder, else folder 2. Once only.
  void AddTargetFolderControls();
  // "...": the folder chooser; the choice is remembered for the site (this
  // page only for a page without site).
  void OnChooseTargetFolder();
  // Commands go to the view first while it can take them; "..." always to
  // the frame. True when handled.
  bool OnCmdMsg(int commandId);

 private:
  void OnCreate();
  void OnSize(wxSizeEvent& event);
  void ShowFolder();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  wxPanel* band_ = nullptr;
  wxToolBar* tools_ = nullptr;
  wxComboBox* address_ = nullptr;
  wxStaticText* folderLabel_ = nullptr;
  wxTextCtrl* folderEdit_ = nullptr;
  wxButton* folderButton_ = nullptr;
  CLIBrowserSearchView* view_ = nullptr;
  Platform::MessageWindow messages_;
};
