/*
 * Repairs and completes XML settings files from default texts, two of which are compiled in and
 * found by ShippedDefaults. RestoreIfDamaged replaces an existing file that does not parse, once
 * KeepCopy has set a copy aside. LayOrMergeDefaults writes a missing file whole, or has
 * MergeDefaults add to an existing one the attributes and elements it lacks; what the user already
 * has is not overwritten by the merge.
 */
#include "SRC/SettingsRescue.h"

#include <ctime>
#include <map>
#include <string>
#include <system_error>
#include <tuple>

#include "Platform/FileBytes.h"
#include "SRC/XmlHelper.h"

namespace SettingsRescue {

namespace {

// Made by the build from the program folder's shipped files.
constexpr unsigned char kConfigDefaults[] = {
#include "ShippedConfig.inc"
};
constexpr unsigned char kUserConfigDefaults[] = {
#include "ShippedUserConfig.inc"
};

std::string TimeStamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Copies without overwriting, so that an earlier kept file stays.
std::optional<std::filesystem::path> KeepCopy(const std::filesystem::path& file, const std::string& stamp) {
  const std::string base = file.filename().string() + ".damaged-" + stamp;
  // The stamp counts whole seconds, so a second copy within the same second finds the name taken
  // and gets "-2"; after 99 taken names the function gives up.
  for (int n = 1; n < 100; ++n) {
    const std::filesystem::path kept = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    std::error_code error;
    if (std::filesystem::copy_file(file, kept, std::filesystem::copy_options::none, error)) return kept;
    // Only a taken name is worth another try; any other error would meet the next name as well.
    if (error != std::errc::file_exists) return std::nullopt;
  }
  return std::nullopt;
}

template <std::size_t N>
std::string_view Text(const unsigned char (&bytes)[N]) {
  return {reinterpret_cast<const char*>(bytes), N};
}

// An element's place among its parent's children: its name, its "NAME" (or
// "name") attribute, and how many such came before it.
using ChildKey = std::tuple<std::string, std::string, int>;

std::string NameAttribute(xmlNodePtr node) {
  for (const char* attribute : {"NAME", "name"})
    if (xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute))) {
      std::string text(reinterpret_cast<const char*>(value));
      // xmlGetProp returns an allocated copy that the caller must free, so the text is taken over
      // first.
      xmlFree(value);
      return text;
    }
  return {};
}

std::map<ChildKey, xmlNodePtr> ElementChildren(xmlNodePtr parent) {
  std::map<ChildKey, xmlNodePtr> children;
  std::map<std::pair<std::string, std::string>, int> seen;
  for (xmlNodePtr child = parent->children; child; child = child->next) {
    // Text and comment nodes are passed over, so the merge leaves the text of an element found on
    // both sides as the user has it.
    if (child->type != XML_ELEMENT_NODE) continue;
    std::pair<std::string, std::string> name{reinterpret_cast<const char*>(child->name), NameAttribute(child)};
    // Three Item children named "a", "b" and "a" get the orders 0, 0 and 1, which keeps repeated
    // elements apart and pairs them by position.
    const int order = seen[name]++;
    children.emplace(ChildKey{name.first, name.second, order}, child);
  }
  return children;
}

// Adds to `user` what `defaults` has below it; true when anything was added.
bool MergeElement(xmlNodePtr user, xmlNodePtr defaults) {
  bool changed = false;
  for (xmlAttrPtr attribute = defaults->properties; attribute; attribute = attribute->next) {
    // An attribute that is present wins even when its value is empty.
    if (xmlHasProp(user, attribute->name)) continue;
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
    xmlSetProp(user, attribute->name, value);
    xmlFree(value);
    changed = true;
  }
  // Taken before anything is added, so the copies appended below take no part in the matching.
  const std::map<ChildKey, xmlNodePtr> userChildren = ElementChildren(user);
  for (const auto& [key, child] : ElementChildren(defaults)) {
    if (const auto found = userChildren.find(key); found != userChildren.end()) {
      // The recursive call stands left of the ||; on the right it would be skipped as soon as
      // changed is true, and later children would not be merged.
      changed = MergeElement(found->second, child) || changed;
      continue;
    }
    // The default document still owns child and frees it at the end, so a deep copy made for the
    // user's document is linked in instead.
    if (xmlNodePtr copy = xmlDocCopyNode(child, user->doc, 1)) {
      xmlAddChild(user, copy);
      changed = true;
    }
  }
  return changed;
}

}  // namespace

std::string_view ShippedDefaults(std::string_view fileName) {
  if (fileName == "Config.xml") return Text(kConfigDefaults);
  if (fileName == "userconfig.xml") return Text(kUserConfigDefaults);
  return {};
}

std::optional<std::filesystem::path> RestoreIfDamaged(const std::filesystem::path& file, std::string_view defaults,
                                                      std::chrono::system_clock::time_point now) {
  std::error_code error;
  // A missing file, one that still parses, or empty defaults leave nothing to do here.
  if (defaults.empty() || !std::filesystem::is_regular_file(file, error) || ReadXmlFile(file)) return std::nullopt;
  const auto kept = KeepCopy(file, TimeStamp(now));
  if (!kept) return std::nullopt;
  if (!WriteXmlFile(file, defaults)) {
    std::filesystem::remove(*kept, error);
    return std::nullopt;
  }
  return kept;
}

std::optional<std::string> MergeDefaults(std::string_view user, std::string_view defaults) {
  const XmlDocPtr userDocument = ReadXmlText(user);
  const XmlDocPtr defaultDocument = ReadXmlText(defaults);
  if (!userDocument || !defaultDocument) return std::nullopt;
  xmlNodePtr userRoot = xmlDocGetRootElement(userDocument.get());
  xmlNodePtr defaultRoot = xmlDocGetRootElement(defaultDocument.get());
  if (!userRoot || !defaultRoot || xmlStrcmp(userRoot->name, defaultRoot->name) != 0) return std::nullopt;
  // No value stands both for documents that cannot be merged and for a merge that added nothing,
  // so a caller cannot tell the two apart.
  if (!MergeElement(userRoot, defaultRoot)) return std::nullopt;
  return DumpXmlDocument(userDocument.get());
}

bool LayOrMergeDefaults(const std::filesystem::path& file, std::string_view defaults) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    std::filesystem::create_directories(file.parent_path(), error);
    return WriteXmlFile(file, defaults);
  }
  const std::optional<std::string> bytes = Platform::ReadFileBytes(file);
  if (!bytes) return false;
  const std::optional<std::string> merged = MergeDefaults(*bytes, defaults);
  // Without a merged text the file stays untouched and the result is still true; false means that
  // reading or writing failed.
  return !merged || WriteXmlFile(file, *merged);
}

}  // namespace SettingsRescue
