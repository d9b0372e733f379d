#pragma once
// Reads single values of an INI file, such as the service addresses in
// "folivexcfg.ini" [Quillet]. Objects are short-lived; the file is read anew
// on every call, so an edited file counts from the next read on. Each read
// has a buffer of its own, so reads on several threads do not mix values.

#include <filesystem>
#include <string>
#include <string_view>

class CIniFile {
 public:
  // `fileName` is joined to the program folder unless `absolute`; an empty
  // `defaultSection` leaves the default section empty.
  CIniFile(std::string_view fileName, bool absolute, std::string_view defaultSection = {});

  // An empty name leaves the path as it is. With `absolute` the name is the
  // path; otherwise the program folder followed by the name ("\" may
  // separate its folders).
  void SetPath(std::string_view name, bool absolute);

  // Reads one value of at most 1023 characters (a longer one is cut) into
  // `text` and returns its length in characters. Returns 0 and leaves `text`
  // as it was when the section or key is empty, there is no path, or the
  // file, section or key is missing or the value empty.
  int ReadString(std::string_view section, std::string_view key, std::string& text) const;

  const std::filesystem::path& GetPath() const { return path_; }
  const std::string& GetDefaultSection() const { return defaultSection_; }

 private:
  std::filesystem::path path_;
  std::string defaultSection_;
};
