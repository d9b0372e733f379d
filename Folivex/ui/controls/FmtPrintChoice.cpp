#include "Folivex/ui/controls/FmtPrintChoice.h"

#include <algorithm>

#include "Platform/ComError.h"
#include "Platform/ComPtr.h"

namespace FmtPrintChoice {
namespace {

void Check(HRESULT hr) {
  if (FAILED(hr)) throw CComError(hr);
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

std::vector<std::string> FormatEntries(ICitManager& manager) {
  std::vector<std::string> entries = {"简洁输出格式", "详细输出格式", "RIS格式"};
  CComPtr<ICitFormats> formats;
  Check(manager.GetFormats(&formats));
  if (!formats) throw CComError(E_POINTER);
  for (std::int32_t i = 0;; ++i) {
    std::int32_t count = 0;
    Check(formats->get_Count(&count));
    if (i >= count) break;
    CComPtr<ICitFormat> format;
    Check(formats->get_Item(i, &format));
    if (!format) throw CComError(E_POINTER);
    VARIANT_BOOL listed = VARIANT_FALSE;
    Check(format->IsListed(&listed));
    if (listed == VARIANT_FALSE) continue;
    std::string name;
    Check(format->GetName(&name));
    entries.push_back(std::move(name));
  }
  return entries;
}

int FindEntry(const std::vector<std::string>& entries, const std::string& name) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (SameIgnoringAsciiCase(entries[i], name)) return static_cast<int>(i);
  return -1;
}

GUID FormatIdOf(ICitManager& manager, int position, const std::string& text) {
  switch (position) {
    case 0: return kConciseFormatId;
    case 1: return kDetailedFormatId;
    case 2: return kRisFormatId;
    default: break;
  }
  CComPtr<ICitFormat> format;
  Check(manager.GetFormatByName(text, &format));
  GUID id = kConciseFormatId;
  if (format) Check(format->GetGuid(&id));
  return id;
}

}  // namespace FmtPrintChoice
