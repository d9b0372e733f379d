/*
 * Keeps the pairs of URL and entry name for a pack, and derives the names. LastPathSegment takes a
 * raw name from a URL, SanitizeEntryName strips what an entry name must not hold, and UniqueName
 * makes it differ from the names already added. UniqueName reserves nothing: a name counts as
 * taken only after Add.
 */
#include "FolIE/ResourceMap.h"

#include "FolIE/SaveHelpers.h"

#include <algorithm>

std::optional<std::string> ResourceMap::FindUrl(std::string_view url) const {
  const std::string key = ResourceUrlKey(url);
  // Both sides are compared by key, so different spellings with one key share an entry; the
  // earliest added wins.
  for (const Entry& entry : entries_)
    if (ResourceUrlKey(entry.url) == key) return entry.name;
  return std::nullopt;
}

bool ResourceMap::HasName(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) { return EqualsNoCase(entry.name, name); });
}

std::string ResourceMap::UniqueName(std::string_view fileName) const {
  const std::size_t dot = fileName.rfind('.');
  // A name without a dot, or whose only dot comes first, is all base and has no extension.
  std::string base(fileName.substr(0, dot == std::string_view::npos || dot == 0 ? fileName.size() : dot));
  const std::string extension(fileName.substr(base.size()));
  std::replace(base.begin(), base.end(), '%', '_');
  std::string name = base + extension;
  // The counter goes before the extension: if "pic.png" and "pic[1].png" are taken, the result is
  // "pic[2].png".
  for (int counter = 1; HasName(name); ++counter) name = base + "[" + std::to_string(counter) + "]" + extension;
  return name;
}

void ResourceMap::Add(std::string url, std::string name) { entries_.push_back({std::move(url), std::move(name)}); }

std::string SanitizeEntryName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Separators and control characters are dropped, not replaced: "../a..b.png" becomes
    // "a.b.png".
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) continue;
    // ".." never stays, and no name starts with a dot.
    if (c == '.' && (out.empty() || out.back() == '.')) continue;
    out += c;
  }
  // At most 100 characters; a long name loses the end of its base name,
  // not its extension.
  constexpr std::size_t kMaxCharacters = 100;
  const auto characters = [](std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
      // Counts the bytes that are not UTF-8 continuation bytes, so a Chinese character of three
      // bytes counts once.
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  };
  if (characters(out) > kMaxCharacters) {
    const std::size_t dot = out.rfind('.');
    // An ending longer than 10 bytes, dot included, is treated as part of the base. This also
    // keeps the subtraction below from wrapping.
    std::string extension = dot != std::string::npos && out.size() - dot <= 10 ? out.substr(dot) : std::string();
    std::string base = out.substr(0, out.size() - extension.size());
    const std::size_t keep = kMaxCharacters - characters(extension);
    std::size_t counted = 0;
    for (std::size_t i = 0; i < base.size(); ++i) {
      if ((static_cast<unsigned char>(base[i]) & 0xC0) == 0x80) continue;
      if (++counted > keep) {
        // Cuts at the first byte of a character, so none is split. For 120 letters and ".jpeg",
        // keep is 95 and the result has 100 characters.
        base.resize(i);
        break;
      }
    }
    out = base + extension;
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out.empty() ? "file" : out;
}

std::string LastPathSegment(std::string_view url) {
  // The query and fragment go first, so a slash inside them is not taken for a path separator.
  const std::size_t end = url.find_first_of("?#");
  std::string_view path = url.substr(0, end);
  const std::size_t scheme = path.find("://");
  if (scheme != std::string_view::npos) {
    const std::size_t slash = path.find('/', scheme + 3);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  const std::size_t last = path.rfind('/');
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}
