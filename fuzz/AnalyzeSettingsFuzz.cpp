// Bytes the statistics page reads from outside: "userconfig.xml" (any
// program or hand may have written it) through its settings element, and a
// record's field text as the counting splits it and a tree node's text as
// it is read back. A file that loads is written and read again: what was
// read once must then come back the same; a file that does not load must be
// left byte for byte.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Folivex/tools/statistics/AnalyzeCounter.h"
#include "Folivex/tools/statistics/AnalyzeSettingsFile.h"
#include "Folivex/tools/statistics/AnalyzeTreeRules.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::filesystem::path& File() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("analyze-fuzz-" + std::to_string(getpid()) + ".xml");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  for (const std::string_view part : Analyze::SplitParts(bytes)) {
    Check(!part.empty() && part.find(';') == std::string_view::npos);
    Check(Analyze::HasPart(bytes, part));
  }
  if (const auto node = Analyze::ParseValueNode(bytes)) {
    const auto again = Analyze::ParseValueNode(Analyze::ValueNodeText(node->value, node->count));
    Check(again && again->value == node->value && again->count == node->count);
  }

  { std::ofstream(File(), std::ios::binary | std::ios::trunc) << bytes; }
  Analyze::AnalyzeSettingsFile file;
  if (!file.Load(File())) {
    Check(ReadBytes(File()) == bytes);
    return 0;
  }
  file.Write(file.Read());
  if (!file.Save()) return 0;
  Analyze::AnalyzeSettingsFile second;
  Check(second.Load(File()));
  const Analyze::StoredAnalyzeSettings once = second.Read();
  Check(second.Save());
  Analyze::AnalyzeSettingsFile third;
  Check(third.Load(File()));
  Check(third.Read() == once);
  return 0;
}
