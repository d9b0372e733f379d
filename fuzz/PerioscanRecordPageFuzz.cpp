// A record page of the periodical site as the record update downloads it:
// whatever the bytes, reading gives nothing or a title with the authors and
// their address cut from it, and the detail table read by the engine's
// record-page filter keeps the import filters' promises.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FolIO/import/PeriodicalTextReader.h"
#include "Perioscan/RecordPage.h"
#include "fuzz/import/ImportFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::optional<Perioscan::RecordPageParts> parts = Perioscan::ParseRecordPage(page);
  if (!parts) return 0;
  ImportFuzz::Check(!parts->title.empty(), "a page read has a title");
  ImportFuzz::Check(parts->authors.find("\xC2\xA0\xC2\xA0") == std::string::npos,
                    "the authors end before the two no-break spaces");
  ImportFuzz::Check(parts->authors != "无", "the author text 无 stands for none");

  // The filter splits the table's text before every field caption, so its
  // lines are at most the text's lines and one per caption.
  std::string bound = parts->detail;
  std::size_t captions = 0;
  for (std::size_t at = bound.find("【"); at != std::string::npos; at = bound.find("【", at + 1)) ++captions;
  bound.append(captions, '\n');
  ImportFuzz::CheckResult(FolIO::PeriodicalRecordPageReader().ReadText(parts->detail), bound,
                          Platform::IsValidUtf8(parts->detail));
  return 0;
}
