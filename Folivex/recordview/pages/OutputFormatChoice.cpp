/*
 * Keeps the choice of output format and the list offered for it. ReloadFormatList fills listed_
 * from the built-in formats, the citation manager and the formats picked by hand; BoxEntries turns
 * it into box lines, and the positions returned by ShowCurrentFormat and SelectOutputFormat refer
 * to the entries passed in. LoadCurrentFormat belongs before a reload, because an unlisted format
 * is kept only if it is already current.
 */
#include "Folivex/recordview/pages/OutputFormatChoice.h"

#include <algorithm>
#include <cctype>

#include "FolIO/ICitManager.h"
#include "FolIO/ISharedSettings.h"
#include "Folivex/recordview/pages/UrlText.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComPtr.h"
#include "Platform/Guid.h"
#include "SRC/VariantToString.h"

namespace {

struct BuiltIn {
  const char* name;
  GUID id;
};
constexpr BuiltIn kBuiltIn[] = {
    {"简洁输出格式", kConciseFormatId},
    {"详细输出格式", kDetailedFormatId},
    {"RIS格式", kRisFormatId},
};

// Code points of UTF-8 text as UTF-16 code units (bad bytes stand for
// themselves, so no text is lost from the order).
std::u16string Utf16Units(const std::string& text) {
  std::u16string units;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    // A stray continuation byte or a sequence cut off by the end of the text is taken as one unit,
    // and decoding resumes at the next byte.
    if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
      units.push_back(lead);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For E4 B8 AD the length is 3 and the mask 0x0F,
    // giving 4, then 0x138, then 0x4E2D.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: 0x1F600 leaves 0xF600, which gives D83D and DE00.
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
    i += static_cast<size_t>(length);
  }
  return units;
}

CComPtr<ISharedSettings> SharedSettings() {
  CComPtr<ISharedSettings> settings;
  if (FAILED(CreateInstance(CLSID_SharedSettings, &settings))) return {};
  return settings;
}

}  // namespace

// UTF-16 order differs from byte order above U+FFFF: surrogates sort before U+E000 to U+FFFF.
bool COutputFormatChoice::NameOrder::operator()(const std::string& a, const std::string& b) const {
  return Utf16Units(a) < Utf16Units(b);
}

bool COutputFormatChoice::ReloadFormatList(ICitManager* manager) {
  if (!manager) return false;
  CComPtr<ICitFormats> formats;
  if (FAILED(manager->GetFormats(&formats)) || !formats) return false;
  std::int32_t count = 0;
  if (FAILED(formats->get_Count(&count))) return false;
  // Built aside and moved in at the end, so a failure on the way leaves the old list intact.
  FormatMap listed;
  for (const BuiltIn& format : kBuiltIn) listed[format.name] = format.id;
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ICitFormat> format;
    if (FAILED(formats->get_Item(i, &format)) || !format) return false;
    std::string name;
    GUID id{};
    VARIANT_BOOL shown = VARIANT_FALSE;
    if (FAILED(format->GetName(&name)) || FAILED(format->GetGuid(&id)) || FAILED(format->IsListed(&shown))) return false;
    if (shown || id == current_) listed[name] = id;
  }
  // Picked formats are put back unless their id is already listed under some name, which would
  // show the format twice.
  for (const auto& picked : picked_) {
    const bool held =
        std::any_of(listed.begin(), listed.end(), [&](const auto& entry) { return entry.second == picked.second; });
    if (!held) listed[picked.first] = picked.second;
  }
  listed_ = std::move(listed);
  return true;
}

// Built-in formats lead in their fixed order, and the line for choosing another format is last.
std::vector<std::string> COutputFormatChoice::BoxEntries() const {
  std::vector<std::string> entries;
  for (const BuiltIn& format : kBuiltIn) entries.emplace_back(format.name);
  for (const auto& [name, id] : listed_)
    if (std::find(entries.begin(), entries.end(), name) == entries.end()) entries.push_back(name);
  entries.emplace_back(kChooseOther);
  return entries;
}

int COutputFormatChoice::ShowCurrentFormat(const std::vector<std::string>& entries) const {
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto it = listed_.find(entries[i]);
    if (it != listed_.end() && it->second == current_) return static_cast<int>(i);
  }
  // No match falls back to the first line; current_ itself stays as it was.
  return 0;
}

int COutputFormatChoice::SelectOutputFormat(const std::vector<std::string>& entries, const std::string& name,
                                            const GUID& id) {
  current_ = id;
  for (size_t i = 0; i < entries.size(); ++i)
    if (EqualsNoCase(entries[i], name)) return static_cast<int>(i);
  // Entered in both maps so that the pick survives the next reload; -1 tells the caller that the
  // name is not among the entries.
  listed_[name] = id;
  picked_[name] = id;
  return -1;
}

GUID COutputFormatChoice::FormatIdOf(const std::string& name) {
  // An existing id is left alone; an unknown name is added with GUID_NULL, so this lookup can
  // change listed_.
  return listed_.try_emplace(name, GUID_NULL).first->second;
}

void COutputFormatChoice::SetCurrentFormatByName(const std::string& name) { current_ = FormatIdOf(name); }

void COutputFormatChoice::LoadCurrentFormat() {
  // Stays in force when the settings are unavailable, the value cannot be read or its text is no
  // GUID.
  current_ = GUID_NULL;
  CComPtr<ISharedSettings> settings = SharedSettings();
  if (!settings) return;
  Variant value;
  if (FAILED(settings->GetValue(kSettingName, &value))) return;
  current_ = TryParseGuid(VariantToString(value)).value_or(GUID_NULL);
}

void COutputFormatChoice::SaveCurrentFormat() const {
  CComPtr<ISharedSettings> settings = SharedSettings();
  if (settings) settings->SetValue(kSettingName, Variant(FormatGuid(current_)));
}
