/*
 * Maps page addresses to the four sites and back, working on text alone and keeping no state.
 * ReadAddresses gathers the configured addresses into an Addresses value, which the caller hands
 * to StartPage, SiteOfPage, BridgePlaces and PubmedSearchAddress. Site matching rests on OriginOf,
 * whose lower-case result OnOrigin compares with the front of a URL. An unset address gives an
 * empty origin, which OnOrigin refuses, so a site left out of the settings matches no page.
 */
#include "Folivex/onlinesearch/search/BrowserSites.h"

#include <cctype>

#include "SRC/ServiceAddress.h"
#include "SRC/UrlQuery.h"

namespace BrowserSites {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes from 0x80 up, as in UTF-8 text, from reaching tolower as
  // negative values, which is undefined behaviour.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte tells the length: "谷" starts with 0xE8 and takes 3 bytes. A stray continuation
    // byte (0x80 to 0xBF) counts as one character, so the loop always moves on.
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A character cut off by the end of the text keeps just the bytes that are there.
    if (at + length > text.size()) length = text.size() - at;
    out.push_back(text.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace

const char* FolderKeyOf(int site) {
  switch (site) {
    case kPubMed: return "IMPORTPATH_PUBMEDBS";
    case kCnki: return "IMPORTPATH_CNKIBS";
    case kGoogleScholar: return "IMPORTPATH_GSBS";
    case kWebOfScience: return "IMPORTPATH_WOSBS";
    default: return nullptr;
  }
}

const char* CaptionOf(int site) {
  switch (site) {
    case kPubMed: return "PubMed";
    case kCnki: return "Cnki";
    case kGoogleScholar: return "谷歌学术";
    case kWebOfScience: return "Web of Science";
    default: return "";
  }
}

Addresses ReadAddresses() {
  // The values fill Addresses by position, so their order must stay that of the struct's fields;
  // all are strings, and a swap would still compile.
  return {GetServiceAddress("BrowserPubmed"),        GetServiceAddress("BrowserCnki"),
          GetServiceAddress("BrowserCnkiResult"),    GetServiceAddress("BrowserGoogleScholar"),
          GetServiceAddress("BrowserWebOfScience"),  GetServiceAddress("BrowserWebOfScienceApp"),
          GetServiceAddress("BrowserWebOfScienceExport")};
}

std::string OriginOf(std::string_view address) {
  const std::string lower = Lower(address);
  std::size_t hostStart;
  if (lower.starts_with("http://"))
    hostStart = 7;
  else if (lower.starts_with("https://"))
    hostStart = 8;
  else
    return {};
  const std::size_t end = std::min(lower.find_first_of("/?#", hostStart), lower.size());
  const std::string_view host = std::string_view(lower).substr(hostStart, end - hostStart);
  // No user name in front of a host: "http://site@elsewhere" is elsewhere.
  if (host.empty() || host.find('@') != std::string_view::npos || host.find('\\') != std::string_view::npos) return {};
  return lower.substr(0, end);
}

// The origin must already be in lower case, as OriginOf returns it; only the front of the URL is
// lowered here.
bool OnOrigin(std::string_view url, std::string_view origin) {
  if (origin.empty() || url.size() < origin.size()) return false;
  if (Lower(url.substr(0, origin.size())) != origin) return false;
  return url.size() == origin.size() || url[origin.size()] == '/' || url[origin.size()] == '?' ||
         url[origin.size()] == '#';
}

std::string StartPage(int site, const Addresses& addresses) {
  switch (site) {
    case kPubMed: {
      std::string site = addresses.pubmed;
      // Tested before the path is added, since an unset address would otherwise become "/pubmed/"
      // and no longer look empty to callers.
      if (site.empty()) return {};
      while (site.ends_with('/')) site.pop_back();
      return site + "/pubmed/";
    }
    case kCnki: return addresses.cnki;
    case kGoogleScholar: return addresses.google;
    case kWebOfScience: return addresses.webOfScience;
    default: return {};
  }
}

int SiteOfPage(std::string_view url, bool titleHasError, const Addresses& addresses) {
  // A PubMed page with an error title still goes through the tests below. Where two settings share
  // an origin, the earlier test wins.
  if (!titleHasError && OnOrigin(url, OriginOf(addresses.pubmed))) return kPubMed;
  if (OnOrigin(url, OriginOf(addresses.cnkiResult))) return kCnki;
  if (OnOrigin(url, OriginOf(addresses.google))) return kGoogleScholar;
  if (OnOrigin(url, OriginOf(addresses.webOfScienceApp))) return kWebOfScience;
  return kNoSite;
}

std::vector<std::string> BridgePlaces(const Addresses& addresses) {
  std::vector<std::string> places;
  for (const std::string* address : {&addresses.pubmed, &addresses.cnki, &addresses.cnkiResult, &addresses.google,
                                     &addresses.webOfScience, &addresses.webOfScienceApp,
                                     &addresses.webOfScienceExport}) {
    const std::string origin = OriginOf(*address);
    // Unset addresses are left out; two settings on one host give the same origin twice.
    if (!origin.empty()) places.push_back(origin);
  }
  return places;
}

std::string PubmedSearchAddress(const Addresses& addresses, std::string_view term) {
  const std::string start = StartPage(kPubMed, addresses);
  // StartPage ends in "/pubmed/" here, so the query can follow directly.
  return start.empty() ? std::string() : start + "?term=" + UrlEncodeFormValue(term);
}

std::string AddressOfTyped(std::string_view typed) {
  std::size_t start = 0, end = typed.size();
  while (start < end && std::isspace(static_cast<unsigned char>(typed[start]))) ++start;
  while (end > start && std::isspace(static_cast<unsigned char>(typed[end - 1]))) --end;
  const std::string_view text = typed.substr(start, end - start);
  if (text.empty()) return {};
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == ' ') return {};
  if (Lower(text) == "about:blank") return "about:blank";
  if (!OriginOf(text).empty()) return std::string(text);
  // A host without a scheme ("www.ncbi.nlm.nih.gov/pubmed") is a web
  // address; anything naming another scheme is not.
  const std::size_t colon = text.find(':'), slash = text.find('/');
  const std::size_t dot = text.find('.');
  // The dot must lie in the host part: "a.org/b" goes on, while "localhost" and "docs/a.txt" are
  // refused.
  if (dot == std::string_view::npos || dot == 0 || (slash != std::string_view::npos && dot > slash)) return {};
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    // Only a port may follow the host.
    const std::size_t portEnd = slash == std::string_view::npos ? text.size() : slash;
    if (colon + 1 == portEnd) return {};
    for (std::size_t i = colon + 1; i < portEnd; ++i)
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return {};
  }
  const std::string address = "http://" + std::string(text);
  return OriginOf(address).empty() ? std::string() : address;
}

std::string PageCaption(std::string_view title) {
  std::vector<std::string_view> characters = Characters(title);
  // Only the views are pointed at a blank; the title's own bytes stay untouched.
  for (std::string_view& c : characters)
    if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x20) c = " ";
  constexpr std::size_t kWhole = 30, kBlankFrom = 20, kCut = 27;
  std::size_t keep = characters.size();
  if (characters.size() > kWhole) {
    keep = kCut;
    // Positions count characters, not bytes. A title of 40 with its first blank from 20 on at 24
    // keeps 24; without a blank from 20 to 30 it keeps 27, which makes 30 with the dots.
    for (std::size_t at = kBlankFrom; at <= kWhole && at < characters.size(); ++at)
      if (characters[at] == " ") {
        keep = at;
        break;
      }
  }
  std::string caption;
  for (std::size_t i = 0; i < keep; ++i) caption += characters[i];
  if (keep < characters.size()) caption += "...";
  return caption;
}

}  // namespace BrowserSites
