#pragma once
// What the style sheets call back into the program, as XPath extension
// functions under kNamespaceUri (the sheets bind their prefix to it):
//
//   <xsl:value-of disable-output-escaping="yes" select="fx:XmlEscaping(.)"/>
//   <xsl:value-of disable-output-escaping="yes" select="fx:Transform(., ..)"/>
//   font-size: <xsl:value-of select="fx:GetFont('Size')"/>px
//
// XmlEscaping and Transform return markup that the sheets copy unescaped,
// so what they let through is all a record field can put into a page.

#include <optional>
#include <string>
#include <string_view>

#include <libxml/tree.h>
#include <libxslt/xsltInternals.h>

#include "Platform/Variant.h"

class CXsltExternal {
 public:
  static constexpr const char* kNamespaceUri = "http://www.folivex.cn/exlst/folivex";

  // "<" "&lt;", ">" "&gt;", "&" "&amp;", each line break (CR, LF or CR LF)
  // "<br/>", a blank before another blank "&nbsp;". Nullopt for an empty text.
  static std::optional<std::string> XmlEscaping(std::string_view text);

  // As XmlEscaping, but "<sup>", "<sub>" and their end tags (any case) stay
  // tags, and an "<html>" ... "</html>" block keeps the formatting tags b, i,
  // u, em, strong, sup, sub and br (without attributes) while everything else
  // in it is escaped. `field` is the first node the sheet passes: an element
  // whose "ID" attribute is an integer, else CComError(E_INVALIDARG).
  // Nullopt for an empty text.
  static std::optional<std::string> Transform(std::string_view text, xmlNodePtr field);

  // The record pages' font ("CONTENT"): "Name" VT_BSTR, "Size" VT_INT in
  // screen pixels, "Bold" "bold"/"normal", "Italic" "italic"/"normal",
  // "Underline" "underline"/"none" (names ignore case); else VT_EMPTY.
  static Variant GetFont(std::string_view name);

  // The screen's vertical pixels per inch for GetFont("Size"); the window
  // layer sets it at start-up. 96 until then.
  static void SetScreenPixelsPerInch(int ppi);

  // Makes the three functions callable in one transformation.
  static void RegisterFunctions(xsltTransformContextPtr context);
};
