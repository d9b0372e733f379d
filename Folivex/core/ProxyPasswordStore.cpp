#include "Folivex/core/ProxyPasswordStore.h"

#include <system_error>

#include "Platform/AtomicFile.h"
#include "Platform/FileBytes.h"
#include "Platform/Profile.h"

std::filesystem::path CProxyPasswordStore::GetPath() {
  std::filesystem::path path = Platform::Profile("Brambly", "Folivex 4.0").GetPath();
  path.replace_extension(".proxy");
  return path;
}

std::optional<std::string> CProxyPasswordStore::Read() const {
  return Platform::ReadFileBytes(GetPath());
}

bool CProxyPasswordStore::Write(std::string_view password) const { return WriteUserOnlyFile(GetPath(), password); }

bool WriteUserOnlyFile(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  if (bytes.empty()) {
    std::filesystem::remove(path, ec);
    return !ec;
  }
  std::filesystem::create_directories(path.parent_path(), ec);
  // The bytes go into a temporary only the user may read, which replaces the
  // old file whole: the secret is never readable by others nor left half
  // written.
  return !ec && Platform::ReplaceFileAtomically(path, bytes, Platform::kUserOnlyFileMode);
}
