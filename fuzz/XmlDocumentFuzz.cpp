// CXmlDocument over any bytes, as text (LoadXml) and as a file (Load): a
// document it accepts is walked, saved, and the saved file must load again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "SRC/XmlDocument.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-xmldoc-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  return folder;
}

void Walk(CElement element, int depth) {
  for (; element && depth < 64; element = element.GetNextSibling()) {
    element.GetName();
    element.GetText();
    element.GetAttribute("name");
    int value = 0;
    element.QueryIntAttribute("id", &value);
    Walk(element.GetFirstChild(), depth + 1);
  }
}

void SaveAndReload(const CXmlDocument& doc) {
  if (!doc.GetRoot()) return;
  const auto saved = Folder() / "saved.xml";
  if (!doc.SaveAs(saved)) std::abort();
  CXmlDocument again;
  if (!again.Load(saved)) std::abort();  // a saved document must load again
  if (again.GetRoot().GetName() != doc.GetRoot().GetName()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    CXmlDocument doc;
    if (doc.LoadXml(bytes)) {
      Walk(doc.GetRoot(), 0);
      doc.SelectElement("TipWnd/TAB_LI/Item[name='OpenDB']");
      SaveAndReload(doc);
    }
  }
  {
    const auto file = Folder() / "input.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    CXmlDocument doc;
    if (doc.Load(file)) {
      Walk(doc.GetRoot(), 0);
      doc.GetOrCreateElement("UseHabit/A/B");
      SaveAndReload(doc);
    }
  }
  return 0;
}
