/*
 * Looks up one INI value per call and hands it over only when it is not empty, so a caller can
 * preset `text` with a default.
 */
#include "SRC/IniFile.h"

#include "Platform/PrivateProfile.h"
#include "Platform/ProgramFolder.h"

namespace {

// Values were read into a buffer of 1024 characters; the addresses in the
// file were written within that limit.
constexpr std::size_t kValueBuffer = 1024;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é1" is three bytes long and
// gives 2.
int CountCharacters(std::string_view utf8) {
  int count = 0;
  for (char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

CIniFile::CIniFile(std::string_view fileName, bool absolute, std::string_view defaultSection) {
  SetPath(fileName, absolute);
  if (!defaultSection.empty()) defaultSection_ = defaultSection;
}

void CIniFile::SetPath(std::string_view name, bool absolute) {
  if (name.empty()) return;
  path_ = absolute ? std::filesystem::path(name) : Platform::ProgramPath(name);
}

int CIniFile::ReadString(std::string_view section, std::string_view key, std::string& text) const {
  if (section.empty() || key.empty() || path_.empty()) return 0;
  std::string value = GetPrivateProfileString(section, key, "", kValueBuffer, path_);
  const int length = CountCharacters(value);
  // A missing key reads as the empty default and so looks the same as an empty value.
  if (length == 0) return 0;
  text = std::move(value);
  return length;
}
