#include "Folivex/onlinesearch/search/BridgeGate.h"

#include <cstdio>
#include <strings.h>

#include "Folivex/onlinesearch/search/BrowserSites.h"
#include "SRC/RandomToken.h"

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

const std::string& OneTimeMark::Issue() {
  char mark[40];
  std::snprintf(mark, sizeof mark, "%016llx%016llx", static_cast<unsigned long long>(RandomToken64()),
                static_cast<unsigned long long>(RandomToken64()));
  mark_ = mark;
  return mark_;
}

bool OneTimeMark::Take(std::string_view mark) {
  if (mark_.empty() || mark != mark_) return false;
  mark_.clear();
  return true;
}

int BridgeGate::SiteOfMethod(std::string_view method) {
  static constexpr struct {
    const char* method;
    int site;
  } kMethods[] = {{"ImportPubmedResult", BrowserSites::kPubMed},
                  {"PubmedOnSearch", BrowserSites::kPubMed},
                  {"ImportCnkiResult", BrowserSites::kCnki},
                  {"ImportGoogleResult", BrowserSites::kGoogleScholar},
                  {"ImportWebOfScienceResult", BrowserSites::kWebOfScience}};
  for (const auto& entry : kMethods)
    if (SameName(method, entry.method)) return entry.site;
  return BrowserSites::kNoSite;
}

std::string BridgeGate::MarkButtons() {
  // A click may be open meanwhile: its call may still be on the way.
  OneTimeMark mark;
  return *buttons_.insert(mark.Issue()).first;
}

bool BridgeGate::ClickStarted(std::string_view mark, std::string_view method) {
  ClickEnded();
  const auto open = buttons_.find(std::string(mark));
  if (open == buttons_.end()) return false;
  buttons_.erase(open);
  if (SiteOfMethod(method) == BrowserSites::kNoSite) return false;
  clickMethod_ = std::string(method);
  return true;
}

void BridgeGate::ClickEnded() { clickMethod_.clear(); }

void BridgeGate::Close() {
  ClickEnded();
  buttons_.clear();
}

bool BridgeGate::Admit(std::string_view method, int siteOfPage, std::string* refusal) {
  const char* why = nullptr;
  const int site = SiteOfMethod(method);
  if (site == BrowserSites::kNoSite)
    why = "no site's method";
  else if (site != siteOfPage)
    why = "the page is not of the method's site";
  else if (clickMethod_.empty())
    why = "no click of the user on the program's button";
  else if (!SameName(clickMethod_, method))
    why = "the click was on another button";
  if (refusal) *refusal = why ? why : "";
  // One click, one call, whatever the call's fate.
  ClickEnded();
  return !why;
}
