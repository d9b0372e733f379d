#include "Folivex/ui/controls/FileEditRules.h"

#include <fnmatch.h>

#include <algorithm>
#include <system_error>

namespace FileEditRules {
namespace {

using namespace FileEditFlags;

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::vector<std::string> Parts(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(';', at), text.size());
    if (std::string part = Trim(text.substr(at, end - at)); !part.empty()) parts.push_back(std::move(part));
    at = end + 1;
  }
  return parts;
}

std::string Absolute(const std::string& name, const std::string& folder) {
  if (!name.empty() && name.front() == '/') return name;
  return folder + name;
}

// Symbolic links are the shortcuts here: a name that is one becomes its
// target when that resolves; otherwise it stays.
std::string Resolved(const std::string& path, std::uint32_t flags) {
  if (!(flags & kFileOpen) || (flags & kNoResolve)) return path;
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target.string();
}

void AddName(Names& result, std::string name, std::uint32_t flags) {
  name = Resolved(Absolute(name, result.folder), flags);
  if (!result.folder.empty() && name.starts_with(result.folder)) name.erase(0, result.folder.size());
  result.names.push_back(std::move(name));
}

void AddExpanded(Names& result, const std::string& name, std::uint32_t flags) {
  if (!(flags & kWildcards) || name.find_first_of("*?") == std::string::npos) {
    AddName(result, name, flags);
    return;
  }
  const std::filesystem::path full = Absolute(name, result.folder);
  std::error_code error;
  std::vector<std::string> matches;
  for (const auto& entry : std::filesystem::directory_iterator(full.parent_path(), error)) {
    if (entry.is_directory(error)) continue;
    if (fnmatch(full.filename().c_str(), entry.path().filename().c_str(), 0) == 0)
      matches.push_back(entry.path().string());
  }
  std::sort(matches.begin(), matches.end());
  if (!(flags & kMultiple) && matches.size() > 1) matches.resize(1);
  for (const std::string& match : matches) AddName(result, match, flags);
}

}  // namespace

bool AreFlagsValid(std::uint32_t flags) {
  const int modes = !!(flags & kFileOpen) + !!(flags & kFileSave) + !!(flags & kFolder);
  return modes == 1;
}

int ButtonWidth(int setWidth, int clientHeight) { return setWidth == -1 ? clientHeight * 8 / 10 : setWidth; }

Names ParseNames(std::string_view text, std::uint32_t flags) {
  Names result;
  const std::vector<std::string> parts = Parts(text);
  if (parts.empty()) return result;
  if (flags & kFolder) {
    std::string folder = std::filesystem::absolute(parts.front()).lexically_normal().string();
    if (flags & kTrailingSlash) {
      if (folder.back() != '/') folder += '/';
    } else if (folder.size() > 1 && folder.back() == '/') {
      folder.pop_back();
    }
    result.names.push_back(folder);
    return result;
  }
  const std::filesystem::path first = std::filesystem::absolute(parts.front());
  result.folder = first.parent_path().string();
  if (result.folder.back() != '/') result.folder += '/';
  const std::size_t count = (flags & kMultiple) ? parts.size() : 1;
  for (std::size_t i = 0; i < count; ++i) AddExpanded(result, i == 0 ? first.string() : parts[i], flags);
  return result;
}

std::string FullName(const Names& names, std::size_t index) {
  const std::string& entry = names.names.at(index);
  if (entry.empty()) return names.folder;
  return Absolute(entry, names.folder);
}

std::string JoinDropped(const std::vector<std::string>& files, std::uint32_t flags) {
  std::size_t count = files.size();
  if ((flags & kFolder) || ((flags & kFileOpen) && !(flags & kMultiple))) count = std::min<std::size_t>(count, 1);
  std::string text, firstFolder;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = Resolved(files[i], flags);
    if (i == 0) {
      firstFolder = name.substr(0, name.rfind('/') + 1);
    } else {
      if (!firstFolder.empty() && name.starts_with(firstFolder)) name.erase(0, firstFolder.size());
      text += "; ";
    }
    text += name;
  }
  return text;
}

}  // namespace FileEditRules
