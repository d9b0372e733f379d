/*
 * Splits an address into its parts and its query into decoded name and value pairs, which handlers
 * then look up by name. Parse works on views into the caller's text and checks every part before
 * it assigns the first member, so a rejected address leaves the previous contents as they were. It
 * then clears the parameters and lets ParseQuery append the new ones. Both public lookups go
 * through FindParam, so they agree on which of several equal names answers.
 */
#include "Folivex/recordview/pages/DisposalRequest.h"

#include <cctype>
#include <climits>

#include "Folivex/recordview/pages/UrlText.h"

namespace {

// A letter may stand anywhere, while digits, "+", "-" and "." are refused in first place. The
// casts matter because the ctype functions are undefined for negative char values.
bool IsSchemeChar(char c, bool first) {
  if (std::isalpha(static_cast<unsigned char>(c))) return true;
  return !first && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
}

// No port and an empty one ("host:") both give 0. On failure `port` is left untouched.
bool ParsePort(std::string_view text, std::uint16_t& port) {
  if (text.empty()) {
    port = 0;
    return true;
  }
  // Five digits reach 99999 at most, so the sum cannot overflow and the range check below catches
  // 65536 and up. Leading zeros count: "00080" passes, "000080" does not.
  if (text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

bool CDisposalRequest::Parse(std::string_view url) {
  if (url.empty()) return false;
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > kMaxScheme) return false;
  for (size_t i = 0; i < colon; ++i)
    if (!IsSchemeChar(url[i], i == 0)) return false;

  std::string_view rest = url.substr(colon + 1);
  std::string_view authority;
  // Without "//" there is no host part, and what follows the scheme goes to the path, up to a "?"
  // or "#".
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t end = rest.find_first_of("/?#");
    authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  const size_t extra = rest.find_first_of("?#");
  const std::string_view path = rest.substr(0, extra);
  const std::string_view extraInfo = extra == std::string_view::npos ? std::string_view() : rest.substr(extra);

  std::string_view user, password, host = authority, port;
  // The last "@" separates the host and the first ":" the password, so a password may contain
  // both: "u:p@q:r@h" gives user "u", password "p@q:r" and host "h".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userInfo = authority.substr(0, at);
    host = authority.substr(at + 1);
    const size_t split = userInfo.find(':');
    user = userInfo.substr(0, split);
    if (split != std::string_view::npos) password = userInfo.substr(split + 1);
  }
  // Done after the user part is cut off, so that a colon in a password is not taken for the start
  // of the port.
  if (const size_t split = host.rfind(':'); split != std::string_view::npos) {
    port = host.substr(split + 1);
    host = host.substr(0, split);
  }
  std::uint16_t portNumber = 0;
  if (host.size() > kMaxHostName || user.size() > kMaxUserName || password.size() > kMaxPassword ||
      path.size() > kMaxUrlPath || extraInfo.size() > kMaxExtraInfo || !ParsePort(port, portNumber))
    return false;

  Url.assign(url);
  Scheme.assign(url.substr(0, colon));
  HostName.assign(host);
  UserName.assign(user);
  Password.assign(password);
  Port = portNumber;
  UrlPath.assign(path);
  ExtraInfo.assign(extraInfo);
  Params.clear();

  std::string_view query = ExtraInfo;
  while (!query.empty() && (query.front() == ' ' || query.front() == '?')) query.remove_prefix(1);
  // An extra part that starts with "#" still has it here, and ParseQuery returns at once without
  // adding anything.
  ParseQuery(query);
  return true;
}

// Each turn removes at least one character, so the loop ends. "a=1&b#c=2" adds a with "1" and b
// with an empty value, then stops at the "#". An empty piece, as between the "&" signs of
// "a=1&&b", adds a parameter without a name.
void CDisposalRequest::ParseQuery(std::string_view query) {
  while (!query.empty()) {
    if (query.front() == '#') return;
    const size_t nameEnd = query.find_first_of("=&#");
    DisposalParam param;
    // The text is cut before it is decoded, so an escaped "&" or "=" (%26, %3D) stays inside its
    // name or value.
    param.name = DecodeUrlText(query.substr(0, nameEnd), true);
    if (nameEnd == std::string_view::npos) {
      query = {};
    } else if (query[nameEnd] == '=') {
      query.remove_prefix(nameEnd + 1);
      // A further "=" belongs to the value: "a=b=c" gives "b=c".
      const size_t valueEnd = query.find_first_of("&#");
      param.value = DecodeUrlText(query.substr(0, valueEnd), true);
      query = valueEnd == std::string_view::npos ? std::string_view() : query.substr(valueEnd);
      if (!query.empty() && query.front() == '&') query.remove_prefix(1);
    } else if (query[nameEnd] == '&') {
      query.remove_prefix(nameEnd + 1);
    } else {
      query = query.substr(nameEnd);  // "#": the pair is the last one
    }
    Params.push_back(std::move(param));
  }
}

// The pointer goes into Params and is valid until that vector changes.
const DisposalParam* CDisposalRequest::FindParam(std::string_view name) const {
  for (const DisposalParam& param : Params)
    if (EqualsNoCase(param.name, name)) return &param;
  return nullptr;
}

std::string CDisposalRequest::GetParam(std::string_view name, std::string_view defaultValue) const {
  const DisposalParam* param = FindParam(name);
  // A parameter that is present with an empty value returns the empty text, not the default.
  return param ? param->value : std::string(defaultValue);
}

int CDisposalRequest::GetParamInt(std::string_view name, int defaultValue) const {
  const DisposalParam* param = FindParam(name);
  if (!param) return defaultValue;
  std::string_view text = param->value;
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  long long value = 0;
  // Stops at the first character that is no digit, so "12px" gives 12.
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    // Leaving the loop early keeps `value` from overflowing on a long run of digits. The bound is
    // one above INT_MAX so that "-2147483648" is still read exactly; without the sign that number
    // is clamped below.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
