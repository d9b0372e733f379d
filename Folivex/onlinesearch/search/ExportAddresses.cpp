/*
 * Judges whether an address leads to the export and whether the top page may go there. Split
 * brings an address into one form, and Normalised, OriginOf and TargetOf read from it, so a page's
 * address and the configured ones are compared in the same spelling. TopNavigationAllowed asks
 * TargetOf first and looks at the sender only for an export address. Text that Split refuses has
 * an empty origin and the target kNone.
 */
#include "Folivex/onlinesearch/search/ExportAddresses.h"

#include <cctype>
#include <optional>

namespace ExportAddresses {

namespace {

// Must stay in lower case, because TargetOf compares it with a lowered path.
constexpr std::string_view kStartPath = "/outboundservice.do";

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

struct Parts {
  std::string origin, path, query;
};

std::optional<Parts> Split(std::string_view url) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  const std::string scheme = Lower(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const std::size_t hostStart = schemeEnd + 3;
  const std::size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
  std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string host = Lower(authority);
  if (host.empty() || host.find('\\') != std::string::npos) return std::nullopt;
  const std::string defaultPort = scheme == "http" ? ":80" : ":443";
  if (host.ends_with(defaultPort)) host.resize(host.size() - defaultPort.size());
  Parts parts;
  parts.origin = scheme + "://" + host;
  std::string_view rest = url.substr(hostEnd);
  rest = rest.substr(0, rest.find('#'));
  const std::size_t query = rest.find('?');
  const std::string_view path = rest.substr(0, query);
  if (query != std::string_view::npos) parts.query = std::string(rest.substr(query));
  for (std::size_t at = 0; at < path.size(); ++at) {
    char c = path[at];
    if (c == '%' && at + 2 < path.size()) {
      const int high = HexValue(path[at + 1]), low = HexValue(path[at + 2]);
      // Escapes of other characters stay, so "%2F" does not become a path separator. Decoding runs
      // once: "%2541" stays as it is.
      if (high >= 0 && low >= 0 && Unreserved(static_cast<unsigned char>(high * 16 + low))) {
        c = static_cast<char>(high * 16 + low);
        at += 2;
      }
    }
    // Looks at the path built so far, so a run of any length shrinks to one slash.
    if (c == '/' && parts.path.ends_with('/')) continue;
    parts.path += c;
  }
  if (parts.path.empty() || parts.path.front() != '/') parts.path.insert(0, "/");
  return parts;
}

}  // namespace

std::string Normalised(std::string_view url) {
  const std::optional<Parts> parts = Split(url);
  return parts ? parts->origin + parts->path + parts->query : std::string();
}

std::string OriginOf(std::string_view url) {
  const std::optional<Parts> parts = Split(url);
  return parts ? parts->origin : std::string();
}

Target TargetOf(std::string_view url, const BrowserSites::Addresses& addresses) {
  const std::optional<Parts> parts = Split(url);
  if (!parts) return Target::kNone;
  const std::string exportHost = OriginOf(addresses.webOfScienceExport);
  // Tested before the start path: if both settings name one host, everything on it is kExportHost.
  if (!exportHost.empty() && parts->origin == exportHost) return Target::kExportHost;
  const std::string app = OriginOf(addresses.webOfScienceApp);
  // A server of Java's kind reads "/OutboundService.do;jsessionid=..." as
  // the same address.
  const std::string path = Lower(parts->path.substr(0, parts->path.find(';')));
  return !app.empty() && parts->origin == app && path == kStartPath ? Target::kStart : Target::kNone;
}

bool TopNavigationAllowed(const TopNavigation& navigation, const BrowserSites::Addresses& addresses) {
  if (TargetOf(navigation.url, addresses) == Target::kNone || navigation.programs) return true;
  if (Lower(navigation.method) != "post") return false;
  // A missing Origin header, or the "null" a browser sends for an opaque origin, leaves the sender
  // empty and the move is refused. A non-empty sender also cannot match an address that is not
  // configured.
  const std::string sender = OriginOf(navigation.origin);
  return !sender.empty() && sender == OriginOf(navigation.shown) &&
         (sender == OriginOf(addresses.webOfScienceApp) || sender == OriginOf(addresses.webOfScienceExport));
}

}  // namespace ExportAddresses
