// The Content-Disposition of a delivered full text and its first bytes: the
// extension is always one of the known kinds, never a path or a program.
#include <cstdint>
#include <string>
#include <string_view>

#include "Folivex/services/appeal/AppealReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\n');
  const std::string_view disposition = text.substr(0, split);
  const std::string_view head = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  const std::string extension = AppealFileExtension(disposition, head);
  static constexpr std::string_view kKnown[] = {".pdf", ".caj", ".kdh", ".nh", ".doc", ".docx", ".rtf", ".txt", ".djvu", ".dat"};
  bool known = false;
  for (std::string_view k : kKnown) known = known || extension == k;
  if (!known) __builtin_trap();
  return 0;
}
