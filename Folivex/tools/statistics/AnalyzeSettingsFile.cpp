/*
 * Keeps the statistics settings as one element of the user configuration and answers look-ups in
 * the filter word list. Load has to succeed first, since it sets the element that Read, Write and
 * AddFilterWords work on. Write and AddFilterWords change the document in memory, and Save puts it
 * on disk. ToAnalyzeSettings turns the stored form into the one the tree uses.
 */
#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"

#include <charconv>
#include <system_error>

#include "Platform/UserFolders.h"

namespace Analyze {
namespace {

constexpr const char* kElementPath = "SETUP/ANALYZE";
constexpr const char* kWordElement = "FILTER_VACABULARY";

const char* Flag(bool value) { return value ? "TRUE" : "FALSE"; }

}  // namespace

AnalyzeSettings ToAnalyzeSettings(const StoredAnalyzeSettings& stored) {
  AnalyzeSettings settings;
  settings.includeChildFolders = stored.includeChildFolders;
  settings.pinyinOrder = stored.pinyinOrder;
  settings.displayChoice = stored.displayNumber;
  settings.useFilter = stored.useFilter;
  for (const std::string& word : stored.words) settings.filterWords.push_back(LowerCase(word));
  return settings;
}

std::filesystem::path AnalyzeSettingsFile::DefaultPath() { return Platform::SettingsPath("userconfig.xml"); }

bool AnalyzeSettingsFile::Load(const std::filesystem::path& path) {
  std::error_code error;
  // Asked before the load, to tell a missing file, which gets a new root, from one that is there
  // but cannot be loaded, which is refused.
  const bool exists = std::filesystem::exists(path, error);
  if (!document_.Load(path)) {
    if (exists) return false;
    document_.CreateRoot("userconfig");
  }
  element_ = document_.SelectElement(kElementPath);
  if (element_) return true;
  // This path starts with the root's name, while the one given to SelectElement starts below the
  // root.
  element_ = document_.GetOrCreateElement(std::string(document_.GetRoot().GetName()) + "/" + kElementPath);
  if (!element_) return false;
  Write(StoredAnalyzeSettings{});
  // A failed save does not stop the load: the defaults are already in the element, so Read works.
  Save();
  return true;
}

StoredAnalyzeSettings AnalyzeSettingsFile::Read() const {
  StoredAnalyzeSettings settings;
  settings.includeChildFolders = element_.GetAttribute("INCLUDE_CHILD_FOLDER") == "TRUE";
  settings.pinyinOrder = element_.GetAttribute("PINYIN_ORDER") == "TRUE";
  settings.useFilter = element_.GetAttribute("USEFILTER") == "TRUE";
  int number = 0;
  // When the query reports an error the number becomes 0, which DisplayLimit turns into 20 nodes.
  if (element_.QueryIntAttribute("DISPLAYNUM", &number) != 0) number = 0;
  settings.displayNumber = number;
  // Element names are not checked: the text of every child counts as a filter word.
  for (CElement child = element_.GetFirstChild(); child; child = child.GetNextSibling())
    settings.words.push_back(child.GetText());
  return settings;
}

void AnalyzeSettingsFile::Write(const StoredAnalyzeSettings& settings) {
  element_.SetAttribute("INCLUDE_CHILD_FOLDER", Flag(settings.includeChildFolders));
  element_.SetAttribute("PINYIN_ORDER", Flag(settings.pinyinOrder));
  element_.SetAttribute("DISPLAYNUM", std::to_string(settings.displayNumber));
  element_.SetAttribute("USEFILTER", Flag(settings.useFilter));
  element_.RemoveAllChildren();
  for (const std::string& word : settings.words) element_.AddChild(kWordElement).SetText(word);
}

int AnalyzeSettingsFile::AddFilterWords(const std::vector<std::string>& names) {
  int added = 0;
  for (const std::string& name : names) {
    bool present = false;
    // Words appended earlier in this call are compared too: on an empty list, "Cell", "Cell",
    // "cell" add two words, "Cell" and "cell".
    for (CElement child = element_.GetFirstChild(); child && !present; child = child.GetNextSibling())
      present = child.GetText() == name;
    if (present) continue;
    element_.AddChild(kWordElement).SetText(name);
    ++added;
  }
  return added;
}

bool AnalyzeSettingsFile::Save() const { return document_.Save(); }

int FindFilterWord(const std::vector<std::string>& words, const std::string& text) {
  // An empty text is a prefix of everything, so it finds index 0 in a non-empty list. With the
  // words "Gene" and "Cell", the text "ce" gives 1.
  const std::string wanted = LowerCase(text);
  for (std::size_t i = 0; i < words.size(); ++i)
    if (LowerCase(words[i]).starts_with(wanted)) return static_cast<int>(i);
  return -1;
}

bool ContainsFilterWord(const std::vector<std::string>& words, const std::string& text) {
  const std::string wanted = LowerCase(text);
  for (const std::string& word : words)
    if (LowerCase(word) == wanted) return true;
  return false;
}

}  // namespace Analyze
