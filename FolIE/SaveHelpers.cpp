#include "FolIE/SaveHelpers.h"

#include "Platform/Profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

int IndexOfNoCase(const char* text, const char* const* list) {
  if (!text || !list) return -1;
  for (int i = 0; list[i]; ++i)
    if (EqualsNoCase(text, list[i])) return i;
  return -1;
}

std::string MakeSaveFileName(std::string_view title) {
  constexpr std::string_view kDropped = "\\/?*|:\"<>.";
  constexpr std::size_t kMaxCharacters = 100;
  std::string name;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < title.size();) {
    // One character at a time, its UTF-8 bytes together.
    const auto lead = static_cast<unsigned char>(title[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = std::min(length, title.size() - i);
    const std::string_view character = title.substr(i, length);
    i += length;
    if (length == 1 && kDropped.find(character[0]) != std::string_view::npos) continue;
    if (characters == kMaxCharacters) break;
    ++characters;
    for (const char c : character) name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name;
}

int ReadSaveTempSetting(const char* name) {
  static std::once_flag once;
  static int value = 0;
  std::call_once(once, [&] {
    const Platform::Profile profile("Brambly", "Folivex 4.0");
    value = profile.GetProfileInt("SaveTemp", name && *name ? name : "Default", 0);
  });
  return value;
}

std::string FormatLastErrorText(int number) {
  if (number == -1) number = errno;
  char buffer[256];
  // The GNU strerror_r: the text may be in the buffer or a static one.
  const char* text = strerror_r(number, buffer, sizeof buffer);
  char unknown[64];
  std::snprintf(unknown, sizeof unknown, "Unknown error %d", number);
  if (text && *text && std::strcmp(text, unknown) != 0) return text;
  std::snprintf(buffer, sizeof buffer, "未知的错误：0x%08X", static_cast<unsigned>(number));
  return buffer;
}

int IntOfVariant(const Variant& value) {
  switch (value.Type()) {
    case VT_I1: return static_cast<std::int8_t>(value.IntValue());
    case VT_UI1: return static_cast<std::uint8_t>(value.UIntValue());
    case VT_I2: return static_cast<std::int16_t>(value.IntValue());
    case VT_UI2: return static_cast<std::uint16_t>(value.UIntValue());
    case VT_I4:
    case VT_I8:
    case VT_INT: return static_cast<int>(static_cast<std::uint32_t>(value.IntValue()));
    case VT_UI4:
    case VT_UI8:
    case VT_UINT: return static_cast<int>(static_cast<std::uint32_t>(value.UIntValue()));
    default: return 0;
  }
}

bool IsIntegerVariant(VARTYPE type) { return type == VT_I2 || type == VT_I4 || (type >= VT_I1 && type <= VT_UINT); }

std::string ResourceUrlKey(std::string_view url) {
  std::string key(url);
  const std::size_t scheme = key.find("://");
  if (scheme == std::string::npos) return key;
  const std::size_t authorityEnd = std::min(key.find_first_of("/?#", scheme + 3), key.size());
  const std::size_t at = key.rfind('@', authorityEnd);
  const std::size_t hostStart = at != std::string::npos && at > scheme ? at + 1 : scheme + 3;
  const auto lower = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (key[i] >= 'A' && key[i] <= 'Z') key[i] = static_cast<char>(key[i] - 'A' + 'a');
  };
  lower(0, scheme);
  lower(hostStart, authorityEnd);
  return key;
}
