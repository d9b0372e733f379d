#pragma once
// The four literature sites of the browser search: their codes, captions
// and remembered-folder keys, their addresses (installation settings of
// "folivexcfg.ini" [Quillet], none built in), how a page address names a
// site, and the caption a loaded page gives its tab. Window-free.
//
// Keys: BrowserPubmed (the PubMed site address; its search page is
// "/pubmed/"), BrowserCnki (CNKI's start page), BrowserCnkiResult (the host
// of CNKI's result pages), BrowserGoogleScholar, BrowserWebOfScience (the
// start page), BrowserWebOfScienceApp (the web application host),
// BrowserWebOfScienceExport (the export host).

#include <string>
#include <string_view>
#include <vector>

namespace BrowserSites {

enum Code : int { kNoSite = 0, kPubMed = 31, kCnki = 32, kGoogleScholar = 33, kWebOfScience = 34 };
inline bool IsSite(int code) { return code >= kPubMed && code <= kWebOfScience; }

// "IMPORTPATH_PUBMEDBS" ...; null for other codes.
const char* FolderKeyOf(int site);
// "PubMed", "Cnki", "谷歌学术", "Web of Science"; empty for other codes.
const char* CaptionOf(int site);

struct Addresses {
  std::string pubmed, cnki, cnkiResult, google, webOfScience, webOfScienceApp, webOfScienceExport;
};
Addresses ReadAddresses();

// "scheme://host[:port]" of an http(s) address, scheme and host in lower
// case; empty for anything else.
std::string OriginOf(std::string_view address);
// The address lies on that origin (not on a longer host or port).
bool OnOrigin(std::string_view url, std::string_view origin);

// Where a site's page opens; empty when the installation names none.
std::string StartPage(int site, const Addresses& addresses);
// The site whose pages the address shows, tested in order: PubMed (not
// when the title holds "Error"), CNKI's result host, Google Scholar, Web
// of Science's application host. kNoSite for none.
int SiteOfPage(std::string_view url, bool titleHasError, const Addresses& addresses);
// The origins whose top pages may call the view's methods.
std::vector<std::string> BridgePlaces(const Addresses& addresses);
// PubMed's search for a term, the term encoded as a form value.
std::string PubmedSearchAddress(const Addresses& addresses, std::string_view term);

// What the user typed into the address box as an address the view may
// open: an http(s) address or "about:blank" as typed, a host without a
// scheme with "http://" in front; empty for anything else ("file:",
// "javascript:", "folivex:", words).
std::string AddressOfTyped(std::string_view typed);

// A page title as its tab's caption: up to 30 characters whole; a longer
// one is cut at its first blank from character 20 on when that lies at 30
// or before, else after 27 characters, and gets "...". Line breaks and
// control characters become blanks.
std::string PageCaption(std::string_view title);

}  // namespace BrowserSites
