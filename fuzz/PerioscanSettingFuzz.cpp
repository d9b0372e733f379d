// A search setting as the search history file may hold it, hand-edited or
// damaged: loading it never crashes, and what it loaded saves and loads
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Perioscan/NSearchSetting.h"
#include "SRC/DomDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CDomDocument document;
  if (!document.LoadXml(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  Perioscan::SearchSettingData read;
  try {
    Perioscan::CNSearchSetting::LoadFrom(document.GetRoot(), read);
  } catch (const std::exception&) {
    return 0;
  }
  CDomDocument copy;
  copy.Create();
  Perioscan::CNSearchSetting::SaveTo(copy.CreateRoot("ROOT"), read);
  Perioscan::SearchSettingData again;
  again.beginYear = read.beginYear;
  Perioscan::CNSearchSetting::LoadFrom(copy.GetRoot(), again);
  if (again.terms != read.terms || again.name != read.name || again.resultCount != read.resultCount ||
      again.searchTime != read.searchTime || again.updateId != read.updateId)
    std::abort();
  return 0;
}
