#pragma once
// Reading a value out of an address's query, and writing a form value into
// one.
//
//   GetUrlQueryValue("brief.aspx?dbPrefix=SCDB&x=1", "DBPREFIX");  // "SCDB"
//   UrlEncodeFormValue("肺癌 & copd");  // "%E8%82%BA%E7%99%8C+%26+copd"

#include <string>
#include <string_view>

// The value of the first segment of the query (after the first "?", segments cut
// at "&", empty ones skipped) whose name, the text before its first "=",
// equals `name` without regard to ASCII case; as it stands, not decoded.
// Empty when the address has no "?" or no such segment.
std::string GetUrlQueryValue(std::string_view url, std::string_view name);

// A form value for a query: ASCII letters, digits and "-._~" stay, white
// space (blank, tab, line feed, vertical tab, form feed, carriage return)
// becomes "+", every other byte "%XX" in upper case.
std::string UrlEncodeFormValue(std::string_view bytes);
