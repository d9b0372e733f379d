/*
 * Keeps two sets of resolved paths, single files and whole folders, and answers whether a path is
 * in the first or below one of the second.
 */
#include "Folivex/recordview/pages/ServedFiles.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

fs::path Resolved(const fs::path& path) {
  // The path need not exist. The error code keeps a file system failure from throwing; it becomes
  // an empty path, which is neither stored nor matched.
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  return error || !resolved.is_absolute() ? fs::path() : resolved;
}

}  // namespace

CServedFiles& CServedFiles::Instance() {
  static CServedFiles files;
  return files;
}

void CServedFiles::AllowFile(const fs::path& file) {
  if (fs::path resolved = Resolved(file); !resolved.empty()) files_.insert(std::move(resolved));
}

void CServedFiles::AllowFolder(const fs::path& folder) {
  if (fs::path resolved = Resolved(folder); !resolved.empty()) folders_.insert(std::move(resolved));
}

void CServedFiles::Forget(const fs::path& fileOrFolder) {
  const fs::path resolved = Resolved(fileOrFolder);
  files_.erase(resolved);
  folders_.erase(resolved);
}

bool CServedFiles::Contains(const fs::path& file) const {
  const fs::path resolved = Resolved(file);
  if (resolved.empty()) return false;
  if (files_.contains(resolved)) return true;
  return std::any_of(folders_.begin(), folders_.end(), [&resolved](const fs::path& folder) {
    // Compares whole components: /a/b holds /a/b/c.png but neither /a/bc/c.png nor /a/b itself,
    // for which rest is already at the end.
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
    return end == folder.end() && rest != resolved.end();
  });
}
