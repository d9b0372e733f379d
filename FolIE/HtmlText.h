#pragma once
// The texts the packer writes: escaping of text runs and attribute values,
// and the conversion of the written page into the page's own charset.

#include <string>
#include <string_view>

// A text run: "&" to "&amp;", no-break space to "&nbsp;", "<" and ">";
// quotes stay.
std::string EscapeHtmlRun(std::string_view text);
// An attribute value for double quotes: "&", "<", ">" and the double quote.
std::string EscapeHtmlAttribute(std::string_view value);

// CPackEncoding: the encoding a page is stored in. UTF-8 and UTF-16 get a
// byte-order mark in a page entry; any other charset none. A charset that
// the converter does not know, or one in which the markup's own characters
// are not plain ASCII (UTF-7, EBCDIC ...), is stored as UTF-8: the packer's
// escaping only holds where "<" stays "<".
class CPackEncoding {
 public:
  explicit CPackEncoding(std::string_view charset);

  // The bytes a page entry starts with.
  std::string ByteOrderMark() const;
  // `utf8` in the encoding. A character it cannot hold becomes a numeric
  // character reference in a page, a CSS escape in a style sheet.
  std::string Encode(std::string_view utf8, bool styleSheet) const;

 private:
  enum class Kind { Utf8, Utf16, Other };
  Kind kind_ = Kind::Utf8;
  std::string name_;
};
