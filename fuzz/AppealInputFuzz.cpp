// What the request input reads from text it did not write: a record link
// pasted from a web page (which site it belongs to), the record ids a
// search plug-in hands back, and the quick page's rows. The ids are always
// positive numbers, and rows that pass always offer at least the minimum.
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "Folivex/services/appeal/AppealInput.h"

namespace {

std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const AppealSiteHosts hosts{"cnki.test", "wanfang.test", "perio.test"};
  const std::string_view link = NextLine(text);
  if (const std::optional<AppealSource> site = SiteOfAppealLink(link, hosts))
    if (link.size() > kMaxAppealLinkLength || *site == AppealSource::PubMed) __builtin_trap();
  for (std::int32_t id : ParseRecordIds(NextLine(text)))
    if (id <= 0) __builtin_trap();
  const bool english = !text.empty() && text.front() == 'E';
  std::array<AppealFastRow, kAppealFastRows> rows;
  for (AppealFastRow& row : rows) {
    row.entry = NextLine(text);
    row.score = NextLine(text);
  }
  const auto checked = CheckAppealFastRows(english, rows);
  if (const auto* entries = std::get_if<AppealFastEntries>(&checked)) {
    long long total = 0;
    for (const auto& [entry, score] : entries->scores) {
      if (entry.empty() || score < (english ? kMinEnglishAppealScore : kMinChineseAppealScore)) __builtin_trap();
      total += score;
    }
    if (entries->scores.empty() || (total <= INT32_MAX && total != entries->total)) __builtin_trap();
  }
  return 0;
}
