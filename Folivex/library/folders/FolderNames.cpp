#include "Folivex/library/folders/FolderNames.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace {

constexpr int kNewFolderTries = 99999;
constexpr int kCopyTries = 100000;
constexpr int kUniqueTries = 100000;
constexpr const char* kNewFolderBase = "新分类";
constexpr const char* kCopyPrefix = "复件";

// The first candidate (0, 1, ... `last`) that no name takes.
std::optional<std::string> FirstFree(const std::vector<std::string>& names, int last,
                                     const std::function<std::string(int)>& candidate) {
  const std::unordered_set<std::string> taken(names.begin(), names.end());
  for (int i = 0; i <= last; ++i)
    if (std::string name = candidate(i); !taken.contains(name)) return name;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> MakeNewFolderName(const std::vector<std::string>& siblings) {
  return FirstFree(siblings, kNewFolderTries, [](int i) {
    return i == 0 ? std::string(kNewFolderBase) : kNewFolderBase + std::to_string(i);
  });
}

std::optional<std::string> MakeCopyName(const std::vector<std::string>& siblings, const std::string& name) {
  // One more than the tries: the name itself comes first.
  return FirstFree(siblings, kCopyTries, [&](int i) {
    if (i == 0) return name;
    if (i == 1) return std::string(kCopyPrefix) + " " + name;
    return kCopyPrefix + std::to_string(i - 1) + name;
  });
}

std::optional<std::string> MakeUniqueName(const std::string& base, const std::vector<std::string>& names) {
  return FirstFree(names, kUniqueTries, [&](int i) { return i == 0 ? base : base + std::to_string(i); });
}

std::string TrimFolderName(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}
