/*
 * Collects the latest header block of a reply from single lines. AddLine strips the line end, lets
 * a status line reset everything, and hands later lines with a name before a colon to AddField,
 * which keeps the few fields that have a getter. status_ and complete_ together tell whether a
 * block is open.
 */
#include "SRC/ReplyHeaders.h"

#include <charconv>
#include <strings.h>

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Reads "HTTP/x[.y] nnn ..." and returns nnn, or 0 when the line is no status line.
int ParseStatusLine(std::string_view line) {
  if (line.size() < 5 || line.substr(0, 5) != "HTTP/")
    return 0;
  const auto space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4)
    return 0;
  const std::string_view code = line.substr(space + 1, 3);
  // The code must end after three digits: "HTTP/1.1 200" passes without a reason text, while in
  // "HTTP/1.1 2000" the fourth digit stands where a blank is required.
  if (line.size() > space + 4 && line[space + 4] != ' ')
    return 0;
  int status = 0;
  for (const char c : code) {
    if (c < '0' || c > '9')
      return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

}  // namespace

void CReplyHeaders::Clear() {
  *this = CReplyHeaders{};
}

void CReplyHeaders::AddLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  if (const int status = ParseStatusLine(line); status != 0) {
    // Clear also resets status_ and complete_, so it has to run before the new block's values are
    // stored.
    Clear();
    status_ = status;
    raw_.assign(line).append("\r\n");
    return;
  }
  if (status_ == 0 || complete_)
    return;  // no block open: stray lines (a body mistaken for headers) are not headers
  if (line.empty()) {
    complete_ = true;
    return;
  }
  raw_.append(line).append("\r\n");
  const auto colon = line.find(':');
  if (colon != std::string_view::npos && colon != 0)
    AddField(line.substr(0, colon), TrimBlanks(line.substr(colon + 1)));
}

void CReplyHeaders::AddField(std::string_view name, std::string_view value) {
  if (EqualNoCase(name, "Content-Length")) {
    long long length = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // from_chars stops at the first character that is no digit, so "12abc" would read as 12
    // without the end test; an overflowing number sets error and also gives -1.
    contentLength_ = (error == std::errc{} && end == value.data() + value.size() && length >= 0) ? length : -1;
  } else if (EqualNoCase(name, "Content-Type")) {
    charset_.clear();
    std::string lower(value);
    for (char& c : lower)
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto at = lower.find("charset=");
    if (at != std::string::npos) {
      // Lowering keeps every byte in its place, so the offset found in the lowered copy also fits
      // value, whose own case is kept.
      std::string_view rest = value.substr(at + 8);
      const auto first = rest.find_first_not_of("'\" \t");
      if (first != std::string_view::npos) {
        rest = rest.substr(first, rest.find_last_not_of("'\" \t") - first + 1);
        charset_.assign(rest);
      }
    }
  } else if (EqualNoCase(name, "Content-Disposition")) {
    disposition_.assign(value);
  } else if (EqualNoCase(name, "Content-Encoding")) {
    encoding_.assign(value);
  } else if (EqualNoCase(name, "Location")) {
    location_.assign(value);
  }
}
