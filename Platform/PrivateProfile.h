#pragma once
// INI files with the rules of the Windows private-profile functions, which the
// program's settings files ("folivexcfg.ini", "Private\fvxbanner.ini",
// "Serial.ini", "DawnLeaflet.ini") were written for and are still read by
// other programs:
// - section and key names are compared without regard to ASCII case; the first
//   section and the first key of a name count;
// - a value is trimmed of blanks and tabs, and one pair of matching single or
//   double quotes around it is dropped;
// - a missing file, section or key gives the default; a key with an empty
//   value gives the empty text, except for the integer read, where it counts
//   as missing;
// - lines starting with ';' are comments; a line that is neither a section
//   header nor "key=value" is skipped, as is a line whose bytes fit no
//   encoding;
// - files in UTF-8, GBK and UTF-16 (with a byte-order mark) are read, and a
//   write keeps the file's encoding, line ends, comments and order. A GBK file
//   that must take a character GBK lacks is rewritten as UTF-8 with a mark.
//   A file is read in one encoding, all its lines alike: one that is neither
//   UTF-8 nor GBK as a whole is taken as whichever reads more of its lines.
// All text is UTF-8. Every write replaces the file in one step.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The value, or `defaultValue` (without its trailing blanks) when the file,
// section or key is missing. Callers that read into a buffer of `size`
// characters get at most size - 1 characters (0 for a size of 0), counted in
// characters, never splitting one.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t size,
                                    const std::filesystem::path& file);
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::filesystem::path& file);

// The decimal value: an optional sign and the digits that follow it (text
// without digits gives 0). A missing or empty value gives `defaultValue`.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file);

// The section's keys and their values, in file order (values trimmed, quotes
// kept). Empty for a missing file or section.
std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::filesystem::path& file);

// Sets the value of a key: replaces the first line of that key in the first
// section of that name, or adds the key after the section's last key, or adds
// the section at the end. A missing file is created; its folder must exist.
// False, with the file unchanged, when it cannot be read or written, or when
// the section, key or value could not be read back as written (an empty
// section or key, a line break, '=' in the key, ']' in the section), or when
// the written file would not read back with this value and every other key
// as it was (a damaged file whose bytes would shift the new line).
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& file);
