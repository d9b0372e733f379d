// A document package as any file may hold it: opened, its fields listed,
// every add-in field rewritten (the simple ones made complex) and every
// other one deleted, saved, and read again. An input whose first byte is odd
// is the main story itself, packed here, so that the field reader is reached
// without the fuzzer having to keep a zip's checksums right.
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "CiteUpgradeTool/DocxDocument.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("fuzz-docx-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto in = Folder() / "in.docx";
  const auto out = Folder() / "out.docx";
  if (size > 0 && (data[0] & 1)) {
    int error = 0;
    zip_t* archive = zip_open(in.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return 0;
    zip_source_t* story = zip_source_buffer(archive, data + 1, size - 1, 0);
    zip_file_add(archive, "word/document.xml", story, 0);
    if (zip_close(archive) != 0) {
      zip_discard(archive);
      return 0;
    }
  } else {
    std::ofstream(in, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CDocxDocument document;
  if (document.Open(in) != CDocxDocument::OpenResult::kOk) return 0;
  long kept = 0;
  for (long i = 1; i <= document.Count();) {
    auto field = document.Item(i);
    (void)field->GetCodeText();
    if (field->Type() == kFieldAddin) {
      field->SetCodeText(" ADDIN BmFolivex2008REF:REF");
      field->SetData("<BmFvNotes/>");
      ++kept;
      ++i;
    } else {
      field->Delete();
    }
  }
  if (!document.SaveAs(out)) return 0;
  CDocxDocument again;
  if (again.Open(out) != CDocxDocument::OpenResult::kOk) __builtin_trap();
  // Every rewritten field is still an add-in field.
  long addins = 0;
  for (long i = 1; i <= again.Count(); ++i) addins += again.Item(i)->Type() == kFieldAddin ? 1 : 0;
  if (addins < kept) __builtin_trap();
  return 0;
}
