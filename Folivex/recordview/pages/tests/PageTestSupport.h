#pragma once
// Shared by the page tests: a program folder whose Xslt folder the pages
// read, and the text of a response.

#include <filesystem>
#include <string>

#include "Platform/ComPtr.h"
#include "Platform/IStream.h"
#include "tests/support/TempProgramFolder.h"

namespace Folivex::Test {

// A fresh program folder with an empty "Xslt" folder set as the pages'
// folder; with `shippedSheets` the program's own style sheets are copied in.
class PageFolder {
 public:
  explicit PageFolder(bool shippedSheets = true);
  ~PageFolder();

  const std::filesystem::path& Root() const { return folder_.Path(); }
  std::filesystem::path Xslt() const { return folder_.Path() / "Xslt"; }
  std::filesystem::path Write(const std::string& relative, std::string_view bytes) const {
    return folder_.WriteFile(relative, bytes);
  }

 private:
  TempProgramFolder folder_;
};

std::string StreamText(IStream* stream);

// Runs one request: the result, and the page's text and MIME type.
struct Served {
  HRESULT result = E_FAIL;
  std::string text;
  std::string mimeType;
};
Served Serve(const std::string& url);

// A zip file with the given entries, made with libzip.
void WritePack(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace Folivex::Test
