#pragma once
// CPrivateTempFolder: a folder only this user can enter, for one task's
// files (a capture's resources, a backup's upload), made under the user's
// one parent "folivex-<uid>" in the system's temporary folder and removed
// with the object. The folder's lock file stays locked while the object
// lives, so a folder left behind by a killed process is known by its free
// lock: SweepPrivateTempFolders removes those, and only those, at start.
//
//   CPrivateTempFolder folder("capture");
//   if (folder.Path().empty()) ...  // could not be made
//   WriteFile(folder.Path() / "1", bytes);

#include <filesystem>

class CPrivateTempFolder {
 public:
  explicit CPrivateTempFolder(const char* purpose);
  ~CPrivateTempFolder();
  CPrivateTempFolder(const CPrivateTempFolder&) = delete;
  CPrivateTempFolder& operator=(const CPrivateTempFolder&) = delete;

  // Empty when the folder could not be made (or the parent is not the
  // user's own, private folder).
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  int lock_ = -1;
};

// The parent of this user's private folders; empty when it cannot be made
// or is not a private folder of this user.
std::filesystem::path PrivateTempParent();

// Removes the folders under the parent whose lock no process holds (left
// by a process that ended without removing them); folders of running
// processes and anything that is not such a folder stay.
void SweepPrivateTempFolders();
