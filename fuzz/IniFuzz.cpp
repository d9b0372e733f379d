// The INI reader and writer over any file: every read stays in bounds, and a
// write either refuses and leaves the file byte for byte as it was, or reads
// back as written with every other key of the file unchanged.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/PrivateProfile.h"
#include "Platform/TextCodec.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::filesystem::path File() {
  static const std::filesystem::path file = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-ini-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data())) / "test.ini";
  }();
  return file;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Every "[name]" of the file, whatever its encoding: the bytes without their
// NULs (UTF-16 ASCII), and the decoded text when there is one.
std::set<std::string> SectionNames(std::string_view bytes) {
  std::string ascii;
  for (char c : bytes)
    if (c != '\0') ascii += c;
  std::set<std::string> names;
  auto scan = [&](std::string_view text) {
    size_t pos = 0;
    while ((pos = text.find('[', pos)) != std::string_view::npos) {
      const size_t close = text.find_first_of("]\r\n", pos + 1);
      if (close == std::string_view::npos) break;
      names.insert(std::string(Trim(text.substr(pos + 1, close - pos - 1))));
      pos = close;
    }
  };
  scan(ascii);
  if (auto text = Platform::DecodeTextFile(bytes)) scan(*text);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(24);
  const std::string key = input.ConsumeRandomLengthString(24);
  const std::string value = input.ConsumeRandomLengthString(48);
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  const auto file = File();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  std::set<std::string> names = SectionNames(bytes);
  names.insert(section);
  std::vector<Entries> before;
  for (const auto& name : names) before.push_back(GetPrivateProfileSection(name, file));
  GetPrivateProfileString(section, key, "default", 8, file);
  GetPrivateProfileInt(section, key, 7, file);

  if (!WritePrivateProfileString(section, key, value, file)) {
    if (ReadBytes(file) != bytes) std::abort();  // a refused write changed the file
    return 0;
  }
  const std::string expected(Trim(value));
  std::string unquoted = expected;
  if (unquoted.size() >= 2 && (unquoted.front() == '"' || unquoted.front() == '\'') && unquoted.back() == unquoted.front())
    unquoted = unquoted.substr(1, unquoted.size() - 2);
  if (GetPrivateProfileString(section, key, "\x01", file) != unquoted) std::abort();  // did not read back

  size_t index = 0;
  for (const auto& name : names) {
    Entries want = before[index++];
    if (SameName(Trim(name), Trim(section))) {
      bool replaced = false;
      for (auto& [k, v] : want)
        if (!replaced && SameName(k, Trim(key))) {
          v = expected;
          replaced = true;
        }
      if (!replaced) want.emplace_back(std::string(Trim(key)), expected);
    }
    if (GetPrivateProfileSection(name, file) != want) std::abort();  // another key changed
  }
  return 0;
}
