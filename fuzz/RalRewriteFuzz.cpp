// The service's RAL records of the chosen articles, numbered for the
// import: a reply with N records always comes out with IDs 1..N and the
// path that puts all of them into the chosen folder, and reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Folivex/onlinesearch/journal/RalRewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const RalRewriteResult result = RewriteRalRecords(std::string_view(reinterpret_cast<const char*>(data), size));
  if (result.status != RalRewriteResult::Status::kDone) return 0;
  if (result.count <= 0) std::abort();
  std::string path = "pathstring=\"Count=" + std::to_string(result.count) + ";\\:";
  if (result.xml.find(path) == std::string::npos) std::abort();
  const RalRewriteResult again = RewriteRalRecords(result.xml);
  if (again.status != RalRewriteResult::Status::kDone || again.count != result.count) std::abort();
  return 0;
}
