#pragma once
// FolderProvider: the check a dialog hands to the folder chooser so that the
// user cannot add a folder its folder list already holds. The dialog fills
// the ids of its list's lines, passes the object to
// IFolderChooser::SetCallback and drops it when the chooser returns.
//
//   CComPtr<FolderProvider> provider = MakeComObject<FolderProvider>();
//   for (each line of the list) provider->AddFolder(id);
//   chooser->SetCallback(provider);
//
// Only equal ids are refused: a folder below a listed one is accepted.
// User-interface thread only (the chooser calls it while its dialog runs).

#include <cstdint>
#include <vector>

#include "FolIO/ui/IFolderChooser.h"
#include "Platform/ComObject.h"

class FolderProvider final : public CComObjectRoot<ISelectLIFolderCB> {
 public:
  FolderProvider() = default;

  void AddFolder(std::int32_t folderId) { folders_.push_back(folderId); }

  // S_FALSE after telling the user "您已经添加了此目录。" in a message owned by
  // the chooser when the id is listed; S_OK otherwise.
  HRESULT CheckFolder(std::int32_t folderId, HWND chooser) override;

  // Whether the id is one of the listed folders.
  bool IsListed(std::int32_t folderId) const;

 private:
  std::vector<std::int32_t> folders_;
};
