#pragma once
// The per-user profile of an application: what the registry holds under
// HKEY_CURRENT_USER "Software\<company>\<application>" on Windows (window
// placement, the last database, the colour theme, selected folders). Here it
// is one UTF-8 file per application, "<company>/<application>.ini" in the
// user's configuration folder (BaseFolder: $XDG_CONFIG_HOME when it is
// absolute, else ~/.config), or in the
// folder FOLIVEX_PROFILE_DIR names.
//
// Sections and entries are the registry's keys and values: names are
// compared without regard to case, an entry with an empty value is there (and
// is not its default), every change is in the file when the call returns,
// and another Profile object or another process sees it on its next read.
// Names may not contain '/' (an entry name such as a database's id comes from
// outside and must not reach another section).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Profile {
 public:
  Profile(std::string company, std::string application);

  // Where the file is; follows the environment of the moment.
  std::filesystem::path GetPath() const;

  std::string GetProfileString(std::string_view section, std::string_view entry,
                               std::string_view defaultValue = {}) const;
  // The entry's decimal value; the default when the entry is missing or is
  // not a whole number.
  int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
  // The entry names of a section, in the order they were first written.
  std::vector<std::string> GetProfileEntries(std::string_view section) const;

  // Each returns false, leaving the file as it was, when it cannot be read or
  // written or a name is not allowed.
  bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);
  bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
  // Deleting what is not there succeeds.
  bool DeleteProfileEntry(std::string_view section, std::string_view entry);
  bool DeleteProfileSection(std::string_view section);

 private:
  std::string company_;
  std::string application_;
};

}  // namespace Platform
