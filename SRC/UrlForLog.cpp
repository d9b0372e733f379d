/*
 * Takes an address apart with libcurl's URL parser and glues it back from the parts it asks for,
 * so a fragment is dropped too.
 */
#include "SRC/UrlForLog.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string Part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text)
    return {};
  std::string part = text;
  curl_free(text);
  return part;
}

}  // namespace

std::string UrlForLog(const std::string& url) {
  const std::unique_ptr<CURLU, UrlDeleter> parts(curl_url());
  // Schemes unknown to libcurl are accepted, but text without a scheme gets the fallback.
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return "(无法识别的地址)";
  std::string text = Part(parts.get(), CURLUPART_SCHEME) + "://" + Part(parts.get(), CURLUPART_HOST);
  // Set only when the address spells a port out.
  if (const std::string port = Part(parts.get(), CURLUPART_PORT); !port.empty())
    text += ":" + port;
  return text + Part(parts.get(), CURLUPART_PATH);
}
