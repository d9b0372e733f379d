#pragma once
// The statistics settings in "userconfig.xml" beside the program, element
// SETUP/ANALYZE: attributes INCLUDE_CHILD_FOLDER, PINYIN_ORDER, USEFILTER
// ("TRUE" exactly is true) and DISPLAYNUM (0 = 20, 1 = 50, 2 = 100, 3 = no
// limit), and one FILTER_VACABULARY child per filter word.
//
// The tree reads the element at each basic analysis, the settings dialog
// when it opens and when it saves, the chart when it adds filter words.
// When the file or the element is missing, the element is made with child
// folders included: records are filed in the root's sub-folders, so an
// analysis of the root without them would find nothing. A file that does
// not parse is left as it is and nothing is read from it or saved over it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Folivex/tools/statistics/AnalyzeTypes.h"
#include "SRC/XmlDocument.h"

namespace Analyze {

// The element's values as stored: the words as typed, the display number
// whatever its value.
struct StoredAnalyzeSettings {
  bool includeChildFolders = true;
  bool pinyinOrder = false;
  int displayNumber = 0;
  bool useFilter = false;
  std::vector<std::string> words;
  friend bool operator==(const StoredAnalyzeSettings&, const StoredAnalyzeSettings&) = default;
};

// What the tree applies: the words made lower case.
AnalyzeSettings ToAnalyzeSettings(const StoredAnalyzeSettings& stored);

class AnalyzeSettingsFile {
 public:
  // "userconfig.xml" in the program folder.
  static std::filesystem::path DefaultPath();

  // Loads the file and finds the element, making (and saving) what is
  // missing. False when the file does not parse; a new element that cannot
  // be saved is still read.
  bool Load(const std::filesystem::path& path);

  StoredAnalyzeSettings Read() const;
  // Replaces the attributes and the words; Save writes them.
  void Write(const StoredAnalyzeSettings& settings);
  // Appends each name that no word equals (letter case counts); the
  // number appended.
  int AddFilterWords(const std::vector<std::string>& names);
  // False when the file could not be written (the old file stays whole).
  bool Save() const;

  const std::filesystem::path& GetPath() const { return document_.GetPath(); }

 private:
  CXmlDocument document_;
  CElement element_;
};

// The filter page's look-ups: the first word that begins with the text
// ignoring letter case (-1 none), and whether a word equals the text
// ignoring letter case.
int FindFilterWord(const std::vector<std::string>& words, const std::string& text);
bool ContainsFilterWord(const std::vector<std::string>& words, const std::string& text);

}  // namespace Analyze
