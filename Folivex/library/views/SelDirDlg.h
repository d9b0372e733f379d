#pragma once
// CSelDirDlg ("选择目录"): picks the favourites folder or one below it for
// the list's favourite command. The tree shows folder 5 at the root with its
// subfolders in the engine's order, depth first; 确定 takes the selected
// folder (nothing selected: the dialog stays open), so an OK never comes
// without a folder.

#include "FolIO/ILIFolder.h"
#include "Platform/ComPtr.h"

#include <wx/dialog.h>

#include <memory>
#include <vector>

class wxImageList;
class wxTreeCtrl;
class wxTreeItemId;

class CSelDirDlg : public wxDialog {
 public:
  static constexpr int kTreeId = 1004;
  static constexpr int kSelectId = 1022;

  explicit CSelDirDlg(wxWindow* parent);
  ~CSelDirDlg() override;

  // The chosen folder after wxID_OK; null otherwise.
  CComPtr<ILIFolder> GetSelectedFolder() const { return result_; }
  wxTreeCtrl* GetTree() const { return tree_; }

  struct SelDirNodeData {
    std::int32_t parentId = 0;
    CComPtr<ILIFolder> folder;
  };

 private:
  void OnInitDialog();
  void OnSelect(wxCommandEvent& event);
  void AddFolderTree(ILIFolder* folder);
  void InsertFolderItem(ILIFolder* folder);
  wxTreeItemId FindItemByFolderId(std::int32_t id, const wxTreeItemId& item) const;

  wxTreeCtrl* tree_ = nullptr;
  std::unique_ptr<wxImageList> images_;
  std::vector<std::unique_ptr<SelDirNodeData>> nodes_;
  CComPtr<ILIFolder> result_;
};
