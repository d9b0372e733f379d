#include "SRC/ParseURL.h"

#include <cctype>

#include <curl/curl.h>

#include <memory>

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text)
    return {};
  std::string result(text);
  curl_free(text);
  return result;
}

}  // namespace

bool CParseURL::Parse(const std::string& url) {
  *this = CParseURL{};
  UrlHandle handle(curl_url());
  // Other schemes are parsed too (so they can be named and refused), but a
  // text without one is not guessed into a URL.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return false;
  const std::string scheme = Part(handle.get(), CURLUPART_SCHEME);
  service_ = scheme == "http" ? Service::Http : scheme == "https" ? Service::Https : Service::Other;
  server_ = Part(handle.get(), CURLUPART_HOST);
  const std::string port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  port_ = port.empty() ? 0 : std::atoi(port.c_str());
  object_ = Part(handle.get(), CURLUPART_PATH);
  if (object_.empty())
    object_.push_back('/');
  if (const std::string query = Part(handle.get(), CURLUPART_QUERY); !query.empty())
    object_ += "?" + query;
  userName_ = Part(handle.get(), CURLUPART_USER, CURLU_URLDECODE);
  password_ = Part(handle.get(), CURLUPART_PASSWORD, CURLU_URLDECODE);
  url_ = Part(handle.get(), CURLUPART_URL);
  return true;
}

std::string CParseURL::Resolve(const std::string& base, const std::string& reference) {
  UrlHandle handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return {};
  return Part(handle.get(), CURLUPART_URL);
}

bool IsWebAddress(std::string_view text) {
  const auto startsWith = [text](std::string_view scheme) {
    if (text.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}
