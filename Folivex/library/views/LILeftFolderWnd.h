#pragma once
// CLILeftFolderWnd: the folder-tree page of the left pane, a toolbar above
// the literature folder tree. Page messages go on to the tree; the toolbar's
// buttons (new folder, rename, delete, move up and down, refresh, import,
// export, properties) are the tree's commands, enabled as its menus are.

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class wxToolBar;

class CLILeftFolderWnd : public wxPanel {
 public:
  static constexpr wxWindowID kFolderTreeId = 1064;

  CLILeftFolderWnd(wxWindow* parent, wxWindowID id, bool shown);

  wxToolBar* GetToolBar() const { return toolBar_; }
  wxWindow* GetFolderTree() const { return folderTree_; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSize(wxSizeEvent& event);
  void AddTools();

  wxToolBar* toolBar_ = nullptr;
  wxWindow* folderTree_ = nullptr;
  Platform::MessageWindow messages_;
};
