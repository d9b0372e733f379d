#pragma once
// The compiled style sheets of the Xslt folder, one process-wide cache: a
// sheet is read and compiled at its first use and kept until exit, so a
// sheet edited on disk takes effect at the next start. Names compare
// ignoring case.
//
//   CComPtr<IStream> page;
//   std::string mimeType;
//   if (FAILED(CXsltFileCache::Instance().Transform("rss.xslt", xml, page, &mimeType)))
//     message = CXsltFileCache::Instance().GetLastErrorText();
//
// Sheets run with the extension functions of CXsltExternal and
// msxsl:node-set, may not write files or reach the network, and read the
// input document with the safe parse of XmlHelper.h. Used on the
// user-interface thread only.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <libxslt/xsltInternals.h>

#include "Platform/ComPtr.h"
#include "Platform/IStream.h"

class CXsltFileCache {
 public:
  // Parameters of one transformation: each value is passed as a string,
  // whatever it holds.
  using Params = std::vector<std::pair<std::string, std::string>>;

  static CXsltFileCache& Instance();
  // Frees the cache and its sheets; the next Instance starts empty. The
  // application does it at exit.
  static void Free();

  ~CXsltFileCache();
  CXsltFileCache(const CXsltFileCache&) = delete;
  CXsltFileCache& operator=(const CXsltFileCache&) = delete;

  // The compiled sheet, or null with the reason in GetLastErrorText. Owned
  // by the cache.
  xsltStylesheetPtr LoadTemplate(std::string_view name);

  // Transforms the XML read from the stream's position to its end. S_OK with
  // the page in `response` and, when asked for, its MIME type from the
  // sheet's xsl:output ("text/html; charset=utf-8"); E_FAIL otherwise.
  HRESULT Transform(std::string_view name, IStream* xml, CComPtr<IStream>& response,
                    std::string* mimeType = nullptr, const Params& params = {});

  const std::string& GetLastErrorText() const { return lastError_; }

 private:
  CXsltFileCache();

  std::string lastError_;
  std::map<std::string, xsltStylesheetPtr> templates_;
};
