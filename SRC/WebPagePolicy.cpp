#include "SRC/WebPagePolicy.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kProgramScheme = "folivex:";

// Nothing of either kind may post, re-base or embed, nor frame anything but
// the places `frames` names.
std::string Closed(const std::string& frames) {
  const std::string framed = frames.empty() ? std::string("'none'") : frames;
  return "object-src 'none'; frame-src " + framed + "; child-src " + framed +
         "; base-uri 'none'; form-action 'none'";
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

}  // namespace

CWebPagePolicy CWebPagePolicy::ProgramPages() { return CWebPagePolicy(Kind::kProgram, false); }

CWebPagePolicy CWebPagePolicy::OutsidePages(bool showPictures) { return CWebPagePolicy(Kind::kOutside, showPictures); }

CWebPagePolicy CWebPagePolicy::WebSites() {
  CWebPagePolicy policy(Kind::kWeb, true);
  policy.followWebLinks_ = true;
  return policy;
}

bool CWebPagePolicy::InPlace(const std::string& url) const {
  for (const std::string& place : places_) {
    if (!url.starts_with(place)) continue;
    if (place.ends_with('/') || url.size() == place.size()) return true;
    const char next = url[place.size()];
    // A place without a path is a whole origin; one with a path ends at
    // the segment's end.
    if (next == '/' || next == '?' || next == '#') return true;
  }
  return false;
}

CWebPagePolicy& CWebPagePolicy::AllowPlace(const std::string& prefix) {
  if (!prefix.empty()) places_.push_back(prefix);
  return *this;
}

bool CWebPagePolicy::MayNavigate(const std::string& url) const {
  if (url == "about:blank") return true;
  if (kind_ == Kind::kWeb) return OpensOutside(url);
  return StartsWithNoCase(url, kProgramScheme) || InPlace(url);
}

bool CWebPagePolicy::BridgeAnswers(const std::string& mainFrameUrl) const {
  if (kind_ == Kind::kOutside || !bridge_) return false;
  if (kind_ == Kind::kProgram && StartsWithNoCase(mainFrameUrl, kProgramScheme)) return true;
  return InPlace(mainFrameUrl);
}

std::vector<std::string> CWebPagePolicy::BridgePatterns() const {
  if (kind_ == Kind::kOutside || !bridge_) return {};
  std::vector<std::string> patterns;
  if (kind_ == Kind::kProgram) patterns.push_back("folivex://*/*");
  for (const std::string& place : places_) {
    // WebKit's patterns name no port (the bridge's own check does) and need
    // a path.
    const size_t hostStart = place.find("://");
    if (hostStart == std::string::npos) continue;
    const size_t pathStart = std::min(place.find('/', hostStart + 3), place.size());
    std::string host = place.substr(hostStart + 3, pathStart - hostStart - 3);
    if (const size_t colon = host.rfind(':'); colon != std::string::npos && host.find(']', colon) == std::string::npos)
      host.erase(colon);
    const std::string path = pathStart < place.size() ? place.substr(pathStart) : "/";
    patterns.push_back(place.substr(0, hostStart + 3) + host + path + "*");
  }
  return patterns;
}

std::string CWebPagePolicy::ContentSecurityPolicy() const {
  // A web site's own policy stands; the program writes none into it.
  if (kind_ == Kind::kWeb) return std::string();
  if (kind_ == Kind::kProgram)
    return std::string("default-src 'self' folivex: data:; script-src 'self' 'unsafe-eval'; "
                       "style-src 'self' folivex: 'unsafe-inline'; img-src 'self' folivex: data:; ") +
           Closed(frames_);
  return std::string("default-src 'none'; script-src 'none'; style-src 'self' folivex: 'unsafe-inline'; "
                     "font-src 'self' folivex: data:; img-src 'self' folivex: data:") +
         (showPictures_ ? " http: https:" : "") + "; " + Closed(frames_);
}

bool CWebPagePolicy::OpensOutside(const std::string& url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

void InsertContentPolicy(std::string& html, const std::string& policy) {
  size_t pos = html.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (;;) {
    while (pos < html.size() && std::isspace(static_cast<unsigned char>(html[pos]))) ++pos;
    if (html.compare(pos, 4, "<!--") == 0) {
      const size_t end = html.find("-->", pos + 4);
      if (end == std::string::npos) break;
      pos = end + 3;
    } else if (pos + 1 < html.size() && html[pos] == '<' && (html[pos + 1] == '!' || html[pos + 1] == '?')) {
      const size_t end = html.find('>', pos);
      if (end == std::string::npos) break;
      pos = end + 1;
    } else {
      break;
    }
  }
  // An unclosed comment or declaration swallows what follows: the policy
  // then goes first of all.
  if (pos > html.size() || (pos < html.size() && html.compare(pos, 4, "<!--") == 0) ||
      (pos + 1 < html.size() && html[pos] == '<' && (html[pos + 1] == '!' || html[pos + 1] == '?')))
    pos = html.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">";
  html.insert(pos, meta);
}
