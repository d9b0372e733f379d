/*
 * Builds the page addresses by joining the base URL with a path and a query, and holds the style
 * sheet folder in one static path. Objects travel in an address as the decimal token their
 * registration returns, so building such an address also changes the live-object table.
 */
#include "Folivex/recordview/pages/RecordViewUrls.h"

#include <cctype>

#include "Folivex/recordview/pages/LiveObjectTable.h"

namespace {

std::filesystem::path& XsltFolder() {
  // Created on first use, so the order in which statics start up does not matter.
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void SetXsltFolder(const std::filesystem::path& folder) { XsltFolder() = folder; }

const std::filesystem::path& GetXsltFolder() { return XsltFolder(); }

std::string EscapeUrlComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : text) {
    // isalnum needs a value without a sign: bytes from 0x80 up may be negative as char.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~' || c == '{' || c == '}') {
      escaped += c;
    } else {
      escaped += '%';
      // High half first: '/' is 0x2F and becomes "%2F".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

std::string BuildEditRecordUrl(IUnknown* document) {
  return std::string(kBaseUrl) + "/Literature?EdRecord=" +
         std::to_string(CLiveObjectTable::Instance().Register(document));
}

std::string BuildFormatRecordUrl(IUnknown* record, std::string_view formatGuid) {
  return std::string(kBaseUrl) + "/Literature?LTRecord=" +
         std::to_string(CLiveObjectTable::Instance().Register(record)) + "&Format=" + EscapeUrlComponent(formatGuid);
}

std::string BuildRssItemUrl(std::uint32_t itemId) {
  return std::string(kBaseUrl) + "/Rss?ID=" + std::to_string(itemId);
}

std::string BuildLocalUrl(std::string_view relativePath) {
  return std::string(kBaseUrl) + "/" + std::string(relativePath);
}
