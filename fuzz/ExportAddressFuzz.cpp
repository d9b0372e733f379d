// An address a page of the browser search sends, as the view judges it
// before the browser may go there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Folivex/onlinesearch/search/ExportAddresses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  BrowserSites::Addresses addresses;
  addresses.webOfScienceApp = "http://127.0.0.1:8006";
  addresses.webOfScienceExport = "http://localhost:8007";
  const std::string normalised = ExportAddresses::Normalised(url);
  const ExportAddresses::Target target = ExportAddresses::TargetOf(url, addresses);
  if (normalised.empty()) {
    if (target != ExportAddresses::Target::kNone) std::abort();
    return 0;
  }
  // An http(s) origin, then a path of single slashes, no fragment.
  const std::string origin = ExportAddresses::OriginOf(url);
  if (normalised.rfind(origin, 0) != 0 || (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0))
    std::abort();
  const std::string path = normalised.substr(origin.size(), normalised.find('?') - origin.size());
  if (path.empty() || path[0] != '/' || path.find("//") != std::string::npos) std::abort();
  if (normalised.substr(0, normalised.find('?')).find('#') != std::string::npos) std::abort();
  // A page's own GET never goes to the export addresses.
  ExportAddresses::TopNavigation navigation{url, "GET", "", "http://127.0.0.1:8006/summary"};
  if (target != ExportAddresses::Target::kNone && ExportAddresses::TopNavigationAllowed(navigation, addresses))
    std::abort();
  return 0;
}
