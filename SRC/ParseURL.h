#pragma once
// CParseURL: the parts of one URL for the HTTP client, split by libcurl's
// URL parser. Only http and https are services the client speaks; any
// other scheme (file:, ftp: ...) is kept as Other so that the caller can
// refuse it before anything is sent.

#include <string>
#include <string_view>

class CParseURL {
 public:
  enum class Service { None, Http, Https, Other };

  // False for a text that is no URL at all; the parts are then empty.
  bool Parse(const std::string& url);

  Service GetServiceType() const { return service_; }
  bool IsWebService() const { return service_ == Service::Http || service_ == Service::Https; }
  int GetPort() const { return port_; }
  const std::string& GetServer() const { return server_; }
  // The path with its query, "/" at least.
  const std::string& GetObject() const { return object_; }
  const std::string& GetUserName() const { return userName_; }
  const std::string& GetPassword() const { return password_; }
  // The whole URL as the parser normalised it.
  const std::string& GetUrl() const { return url_; }

  // `reference` read against `base` (a redirect's Location); empty when
  // either cannot be read.
  static std::string Resolve(const std::string& base, const std::string& reference);

 private:
  Service service_ = Service::None;
  int port_ = 0;
  std::string server_;
  std::string object_;
  std::string userName_;
  std::string password_;
  std::string url_;
};

// A text a user's click may hand to the web browser: "http://" or
// "https://" in any case, followed by something. Links in records come from
// other people's files; any other scheme (javascript:, file:, a program's
// path) stays text.
bool IsWebAddress(std::string_view text);
