/*
 * Gives page tests a private XSLT folder, a way to fetch a page by address as result, type and
 * text, and a writer for zip packs. The sheet folder and the sheet cache are global state, so
 * PageFolder has to live as long as pages are being served.
 */
#include "Folivex/recordview/pages/tests/PageTestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/XsltFileCache.h"

namespace Folivex::Test {

PageFolder::PageFolder(bool shippedSheets) {
  std::filesystem::create_directories(Xslt());
  if (shippedSheets)
    for (const char* sheet : {"ShowError.xslt", "rss.xslt", "ExportData.xslt"})
      std::filesystem::copy_file(BuildProgramFolder() / "Xslt" / sheet, Xslt() / sheet);
  SetXsltFolder(Xslt());
  // Drops sheets cached from an earlier folder, which would otherwise be used again.
  CXsltFileCache::Free();
}

PageFolder::~PageFolder() {
  CXsltFileCache::Free();
  SetXsltFolder({});
}

std::string StreamText(IStream* stream) {
  std::string text;
  if (!stream) return text;
  // Back to the start, since a writer leaves the position at the end.
  stream->Seek(0, STREAM_SEEK_SET, nullptr);
  char block[4096];
  ULONG read = 0;
  while (SUCCEEDED(stream->Read(block, sizeof block, &read)) && read > 0) text.append(block, read);
  return text;
}

Served Serve(const std::string& url) {
  Served served;
  CComPtr<IStream> page;
  served.result = StartDisposal(url, page, served.mimeType);
  served.text = StreamText(page);
  return served;
}

void WritePack(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, bytes] : entries) {
    // libzip reads the buffer at close: keep a copy alive until then.
    void* copy = malloc(bytes.size() ? bytes.size() : 1);
    memcpy(copy, bytes.data(), bytes.size());
    // The final 1 hands the buffer to libzip, which frees it.
    zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

}  // namespace Folivex::Test
