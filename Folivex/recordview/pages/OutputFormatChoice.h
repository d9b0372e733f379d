#pragma once
// The output formats of the literature page's format box: the formats
// offered (ListedFormats), the formats the user picked through
// "选择其他著录格式" during this run (PickedFormats), and the current format,
// which the shared settings keep across runs as "_CurCitFormat_" (a brace
// GUID text another program of the system may read too).
//
//   COutputFormatChoice formats;
//   formats.LoadCurrentFormat();
//   if (formats.ReloadFormatList(citManager)) box.Set(formats.BoxEntries());
//   box.Select(formats.ShowCurrentFormat(box.Entries()));
//
// The three built-in formats are always offered, first; the entry
// "选择其他著录格式" closes the box and is no format.

#include <map>
#include <string>
#include <vector>

#include "Platform/ComBase.h"

struct ICitManager;

class COutputFormatChoice {
 public:
  // Names ordered as UTF-16 code units, as the format box lists them.
  struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using FormatMap = std::map<std::string, GUID, NameOrder>;

  static constexpr const char* kChooseOther = "选择其他著录格式";
  static constexpr const char* kSettingName = "_CurCitFormat_";

  // ListedFormats from the citation manager's listed formats, the current
  // one and the picked ones. False, changing nothing, when the manager (or
  // one of its formats) fails.
  bool ReloadFormatList(ICitManager* manager);

  // The format box's texts: the three built-in names, the other listed
  // names in map order, then "选择其他著录格式".
  std::vector<std::string> BoxEntries() const;
  // The entry to select: the first whose listed GUID is the current
  // format; 0 when none is (or the box is empty).
  int ShowCurrentFormat(const std::vector<std::string>& entries) const;

  // A format picked elsewhere: the index of the box entry of that name
  // (case-insensitive; a longer name that begins with it is another
  // format), or -1 when the caller inserts the name
  // before the last entry (then it is listed and picked). It becomes the
  // current format either way.
  int SelectOutputFormat(const std::vector<std::string>& entries, const std::string& name, const GUID& id);
  // The listed GUID of the name becomes current; an unknown name is listed
  // with the null GUID, which becomes current.
  void SetCurrentFormatByName(const std::string& name);
  // The listed GUID of a name; an unknown name is listed with the null GUID.
  GUID FormatIdOf(const std::string& name);

  const GUID& CurrentFormat() const { return current_; }
  void SetCurrentFormat(const GUID& id) { current_ = id; }
  const FormatMap& ListedFormats() const { return listed_; }
  const FormatMap& PickedFormats() const { return picked_; }

  // "_CurCitFormat_" through the shared settings: anything that is not a
  // GUID text leaves the null GUID; without the settings object nothing is
  // read or written.
  void LoadCurrentFormat();
  void SaveCurrentFormat() const;

 private:
  FormatMap listed_;
  FormatMap picked_;
  GUID current_ = GUID_NULL;
};
