#pragma once
// The files of the user's disk that the page scheme may read for a page
// (thumbnails): those a view registered for the page it shows, and those
// inside the folders registered for the open database's attachments. A
// page address can name any path; anything else gets no page.
//
//   CServedFiles::Instance().AllowFolder(attachmentFolder);   // database opened
//   CServedFiles::Instance().AllowFile(picture);               // view shows it
//   if (!CServedFiles::Instance().Contains(path)) return false;
//
// Paths are compared after resolving "..", links and the like, so that a
// name inside an allowed folder cannot point out of it. User-interface
// thread only, as the scheme's requests.

#include <filesystem>
#include <set>

class CServedFiles {
 public:
  static CServedFiles& Instance();

  void AllowFile(const std::filesystem::path& file);
  void AllowFolder(const std::filesystem::path& folder);
  void Forget(const std::filesystem::path& fileOrFolder);
  bool Contains(const std::filesystem::path& file) const;

 private:
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> folders_;
};
