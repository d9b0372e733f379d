// A literature-alert run's import result as the popup reads it: the lines
// come out bounded, whatever the document holds, and their targets are
// judged by the link rules without a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FolAtUpd/NoticeLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto lines = NoticeLayout::FolderLines(text);
  if (!lines) return 0;
  if (lines->size() > NoticeLayout::kMaxFolderLines) std::abort();
  for (const NoticeLayout::FolderLine& line : *lines) {
    NoticeLayout::FolderId(line.target);
    NoticeLayout::IsIdList(line.target);
    NoticeLayout::TitleSuffix(line.text);
  }
  NoticeLayout::FolderPopupHeight(lines->size());
  return 0;
}
