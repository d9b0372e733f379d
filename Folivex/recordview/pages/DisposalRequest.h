#pragma once
// A request to one of the program's own pages ("folivex://local/Rss?ID=7"),
// split into its parts and its query parameters. Handlers look parameters up
// by name, ignoring case; a repeated name keeps every value in order and the
// first one answers.
//
//   CDisposalRequest request;
//   if (request.Parse(url)) id = request.GetParamInt("ID", -1);
//
// The address comes from whatever page the browser shows, so each part has
// a length limit and escapes decode to valid UTF-8 (see UrlText.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DisposalParam {
  std::string name;
  std::string value;
};

class CDisposalRequest {
 public:
  // Part limits in characters: a longer part makes the whole address invalid.
  static constexpr size_t kMaxScheme = 32;
  static constexpr size_t kMaxHostName = 256;
  static constexpr size_t kMaxUserName = 128;
  static constexpr size_t kMaxPassword = 128;
  static constexpr size_t kMaxUrlPath = 2048;
  static constexpr size_t kMaxExtraInfo = 2048;

  // Splits "scheme://[user[:password]@]host[:port]/path?query#fragment"
  // without decoding escapes, then parses the query. False for an empty
  // address, one without a scheme, a bad port or a part over its limit.
  bool Parse(std::string_view url);

  // Appends the parameters of "a=1&b&c=x+y%41"; a "#" ends the query.
  void ParseQuery(std::string_view query);

  // The first value whose name equals `name` ignoring case, else `defaultValue`.
  std::string GetParam(std::string_view name, std::string_view defaultValue = {}) const;
  // That value read as a decimal integer (blanks, sign, digits; no digit
  // gives 0, values beyond int are clamped), else `defaultValue`.
  int GetParamInt(std::string_view name, int defaultValue) const;

  std::string Url;
  std::string Scheme;
  std::string HostName;
  std::string UserName;
  std::string Password;
  std::uint16_t Port = 0;
  // From the slash after the host up to the "?" or "#", escapes kept.
  std::string UrlPath;
  // The "?" (or "#") and everything after it.
  std::string ExtraInfo;
  std::vector<DisposalParam> Params;

 private:
  const DisposalParam* FindParam(std::string_view name) const;
};
