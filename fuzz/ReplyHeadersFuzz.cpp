// The reply-header reader of the HTTP client over header lines from the
// network, and the URL reader over the redirect targets they name.
#include "SRC/ParseURL.h"
#include "SRC/ReplyHeaders.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CReplyHeaders headers;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    headers.AddLine(text.substr(start, end - start + (end < text.size() ? 1 : 0)));
    start = end + 1;
  }
  if (!headers.Location().empty()) {
    const std::string target = CParseURL::Resolve("http://127.0.0.1/a/b?c", headers.Location());
    CParseURL parts;
    parts.Parse(target.empty() ? headers.Location() : target);
  }
  return 0;
}
