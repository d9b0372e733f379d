// "SwiftleafConfig.xml" and a subscription URL from a database's Sysinfo,
// both from outside: the first line is the URL, the rest the file. The
// subscription queries quote the URL and the edition key; whatever they
// hold, a query stays one valid XPath query.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Platform/ComError.h"
#include "SRC/DomDocument.h"
#include "SRC/XmlHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line = input.find('\n');
  const std::string url(input.substr(0, line));
  CDomDocument config;
  // A URL no XML file can hold is listed nowhere: the program asks no query.
  if (line == std::string_view::npos || !IsXmlText(url) || !config.LoadXml(input.substr(line + 1))) return 0;
  const std::string edition = "/config/versionList/version[@versionMd5=" + XPathLiteral(url) + "]";
  try {
    config.SelectSingleNode(edition + "/swiftleaf[@folderUrl=" + XPathLiteral(url) + "]");
    const CDomNodeList offered =
        config.SelectNodes("/config/versionList/version[@versionMd5=" + XPathLiteral(url) + " and @append='true']/swiftleaf");
    for (long i = 0; i < offered.GetLength(); ++i) offered.GetItem(i).GetAttribute("folderUrl").GetWideText();
  } catch (const CComError&) {
    std::abort();  // a quoted value made the query invalid
  }
  return 0;
}
