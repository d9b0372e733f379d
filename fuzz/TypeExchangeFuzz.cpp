// Bytes a literature-type exchange file may hold (it comes from another
// installation), read as the types dialog reads one: the import's checks
// and, when they let the type in, the import into a small library whose
// collection is then written and read back; and the same bytes as the
// defaults file a built-in type is restored from.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "FolIO/ITemplates.h"
#include "Folivex/tools/types/LiteratureTypeEditor.h"
#include "Folivex/tools/types/LiteratureTypeExchange.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("fuzz-types-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

constexpr const char* kLibrary =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TEMPLATES>"
    "<TEMPLATE GUID=\"{041D4F77-279E-4405-0001-4388361B9CFF}\" NAME=\"通用\" BUILTIN=\"true\">"
    "<FIELD ID=\"Title\" NAME=\"标题\" SHOW=\"true\"/><FIELD ID=\"Author\" NAME=\"作者\" SHOW=\"true\"/>"
    "<FIELD ID=\"NOID\" NAME=\"笔记\" SHOW=\"true\"/></TEMPLATE>"
    "<TEMPLATE GUID=\"{041D4F77-279E-4405-0002-4388361B9CFF}\" NAME=\"期刊\" BUILTIN=\"true\">"
    "<FIELD ID=\"Title\" NAME=\"篇名\" SHOW=\"true\"/><FIELD ID=\"NOID\" NAME=\"笔记\" SHOW=\"true\"/></TEMPLATE>"
    "</TEMPLATES>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto library = Folder() / "Template.xml";
  const auto file = Folder() / "exchange.xml";
  std::ofstream(library, std::ios::binary | std::ios::trunc) << kLibrary;
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));

  CComPtr<ITemplates> templates;
  CComPtr<ITemplate> general;
  Check(SUCCEEDED(CreateInstance(CLSID_Templates, &templates)));
  Check(templates->Load(Variant(library.string())) == S_OK);
  Check(templates->GetTemplate(Variant("{041D4F77-279E-4405-0001-4388361B9CFF}"), &general) == S_OK);
  CLiteratureTypeEditor editor(templates, general, nullptr,
                               [&] { return SUCCEEDED(templates->Save(Variant(library.string()))); });

  try {
    const auto plan = LiteratureTypeExchange::ReadImport(editor, file);
    if (plan.refusal.empty()) {
      const std::string added = LiteratureTypeExchange::ApplyImport(editor, plan);
      Check(editor.FindByName(added));
      CComPtr<ITemplates> written;
      Check(SUCCEEDED(CreateInstance(CLSID_Templates, &written)));
      Check(written->Load(Variant(library.string())) == S_OK);
      std::int32_t inMemory = 0, onDisk = 0;
      templates->GetCount(&inMemory);
      written->GetCount(&onDisk);
      Check(inMemory == onDisk);
    }
  } catch (const CComError&) {
  }
  try {
    editor.DefaultRows(file, "期刊");
  } catch (const CComError&) {
  }
  return 0;
}
