#include "Folivex/ui/ProgramFileLookup.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "Platform/ProgramFolder.h"

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::vector<std::string> SplitName(std::string_view relative) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : relative) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// The entries of a folder come in no fixed order; the first match in name
// order keeps the choice the same from run to run.
std::optional<fs::path> FindEntry(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name) && (!found || entry < found->filename().string())) found = it->path();
  }
  return found;
}

}  // namespace

fs::path FindFileIgnoringCase(const fs::path& folder, std::string_view relative) {
  const std::vector<std::string> parts = SplitName(relative);
  fs::path written = folder;
  for (const std::string& part : parts) written /= part;
  std::error_code ec;
  if (fs::exists(written, ec)) return written;

  fs::path current = folder;
  for (const std::string& part : parts) {
    if (fs::exists(current / part, ec)) {
      current /= part;
      continue;
    }
    std::optional<fs::path> match = FindEntry(current, part);
    if (!match) return written;
    current = *match;
  }
  return current;
}

fs::path FindProgramFile(std::string_view relative) {
  return FindFileIgnoringCase(Platform::GetProgramFolder(), relative);
}

bool IsProgramFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path file = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path relative = file.lexically_relative(base);
  return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}
