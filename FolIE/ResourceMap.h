#pragma once
// ResourceMap: the resources one capture stored, as (URL, entry name)
// pairs in the order they were stored. URLs and names compare without
// regard to case, so that one resource is stored once and two names never
// differ in case only. A frame's capture uses the map of the capture that
// found the frame.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ResourceMap {
 public:
  // The entry name of a stored URL.
  std::optional<std::string> FindUrl(std::string_view url) const;
  bool HasName(std::string_view name) const;
  // A free name for a resource whose file name is `fileName`: "%" turns to
  // "_" in the base name, and a taken name gets a counter, "logo[1].gif".
  std::string UniqueName(std::string_view fileName) const;
  void Add(std::string url, std::string name);
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string url;
    std::string name;
  };
  std::vector<Entry> entries_;
};

// An entry name made from a URL's last path segment: a plain name with no
// "/", "\\", "..", NUL or control character, no leading dot, at most 100
// characters; "file" when nothing is left.
std::string SanitizeEntryName(std::string_view name);
// The last segment of a URL's path, without query or fragment; empty when
// the path ends with "/".
std::string LastPathSegment(std::string_view url);
