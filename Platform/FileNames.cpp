/*
 * Tells files apart either by normalised path text or by the device and inode that stat reports.
 */
#include "Platform/FileNames.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace Platform {

std::string NormalFileName(const std::string& name) {
  if (name.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  // When no absolute path can be made, the name is only tidied as text and may stay relative.
  if (error) return std::filesystem::path(name).lexically_normal().string();
  const std::filesystem::path normal = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : normal).string();
}

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  struct stat status {};
  if (name.empty() || stat(name.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

bool SameFileName(const std::string& a, const std::string& b) {
  // Two empty names do not count as the same file.
  return !a.empty() && NormalFileName(a) == NormalFileName(b);
}

}  // namespace Platform
