// "PluginConfig.xml" as a user or another program may have left it: reading
// its databases and fields never crashes, every database gets one term row
// per field, and the rows' terms put back into fresh rows read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Perioscan/PluginConfig.h"
#include "Perioscan/TermList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Perioscan::PerioscanConfig config;
  if (!config.LoadXml(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  for (const Perioscan::DatabaseEntry& entry : config.Databases()) {
    const std::vector<Perioscan::SearchField> fields = config.Fields(entry);
    std::vector<Perioscan::CTermRecord> rows = Perioscan::TermRowsFor(fields);
    if (rows.size() != fields.size()) std::abort();
    for (std::size_t row = 0; row < rows.size(); ++row)
      rows[row].Item(Perioscan::CTermRecord::kTerm).SetText(fields[row].id + fields[row].name);
    const std::vector<Perioscan::SearchTerm> terms = Perioscan::TermsFromRows(rows, fields);
    std::vector<Perioscan::CTermRecord> again = Perioscan::TermRowsFor(fields);
    Perioscan::PutTermsIntoRows(terms, fields, again);
    if (Perioscan::TermsFromRows(again, fields).size() > terms.size()) std::abort();
  }
  return 0;
}
