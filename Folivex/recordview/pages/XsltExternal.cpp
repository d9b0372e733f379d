/*
 * Connects style sheets to program code through three XPath extension functions. RegisterFunctions
 * attaches the bindings to a transformation context; each binding checks its argument count, pops
 * its arguments from the XPath stack, calls the matching CXsltExternal method and pushes one
 * result. GetFont combines the configured font with the shared screen resolution, which
 * SetScreenPixelsPerInch stores beforehand.
 */
#include "Folivex/recordview/pages/XsltExternal.h"
#include "Folivex/recordview/pages/UrlText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>

#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/xsltutils.h>

#include "Folivex/core/OperateConfig.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"

namespace {

std::atomic<int> screenPpi{96};

// Works in double so the product cannot overflow an int, and rounds to the nearest: 10 * 96 / 72
// is 13.33 and gives 13, while 9 * 100 / 72 is 12.5 and gives 13.
int MulDiv(int number, int numerator, int denominator) {
  return static_cast<int>(std::lround(static_cast<double>(number) * numerator / denominator));
}

// --- XPath bindings -------------------------------------------------------

void Fail(xmlXPathParserContextPtr ctxt, const std::string& text) {
  // Reports the error to libxslt and stops the transformation. An empty string is still pushed,
  // because the XPath evaluator expects a result from the function.
  xsltTransformContextPtr transform = xsltXPathGetTransformContext(ctxt);
  xsltTransformError(transform, nullptr, nullptr, "%s\n", text.c_str());
  if (transform) transform->state = XSLT_STATE_STOPPED;
  xmlXPathReturnEmptyString(ctxt);
}

std::string PopString(xmlXPathParserContextPtr ctxt) {
  // The popped string belongs to the caller and is released with xmlFree once it has been copied.
  // A null result becomes an empty text.
  xmlChar* value = xmlXPathPopString(ctxt);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

void ReturnText(xmlXPathParserContextPtr ctxt, const std::optional<std::string>& text) {
  // xmlXPathReturnString takes ownership and frees the text later, so it needs a copy from
  // libxml's own allocator. Nullopt becomes an empty string.
  xmlXPathReturnString(ctxt, xmlStrdup(reinterpret_cast<const xmlChar*>(text ? text->c_str() : "")));
}

void XmlEscapingFunction(xmlXPathParserContextPtr ctxt, int nargs) {
  if (nargs != 1) {
    xmlXPathSetArityError(ctxt);
    return;
  }
  ReturnText(ctxt, CXsltExternal::XmlEscaping(PopString(ctxt)));
}

void TransformFunction(xmlXPathParserContextPtr ctxt, int nargs) {
  if (nargs != 2) {
    xmlXPathSetArityError(ctxt);
    return;
  }
  // Arguments come off the stack in reverse: for Transform(., ..) the node set ".." is on top and
  // the text lies below it.
  xmlNodeSetPtr nodes = xmlXPathPopNodeSet(ctxt);
  if (xmlXPathCheckError(ctxt)) {
    xmlXPathFreeNodeSet(nodes);
    return;
  }
  const std::string text = PopString(ctxt);
  xmlNodePtr field = nodes && nodes->nodeNr > 0 ? nodes->nodeTab[0] : nullptr;
  // Freeing the set does not free an element it listed; that belongs to its document, so `field`
  // can still be used below.
  xmlXPathFreeNodeSet(nodes);
  // The caller is C code, which an exception must not unwind through, so failures become a stopped
  // transformation.
  try {
    ReturnText(ctxt, CXsltExternal::Transform(text, field));
  } catch (const CComError& error) {
    Fail(ctxt, FormatComErrorText(error));
  } catch (const std::exception& error) {
    Fail(ctxt, FormatStdExceptionMessage(error));
  }
}

void GetFontFunction(xmlXPathParserContextPtr ctxt, int nargs) {
  if (nargs != 1) {
    xmlXPathSetArityError(ctxt);
    return;
  }
  try {
    const Variant value = CXsltExternal::GetFont(PopString(ctxt));
    // The size goes back as an XPath number, the other properties as strings, and an unknown name
    // as an empty string.
    if (value.Type() == VT_INT)
      xmlXPathReturnNumber(ctxt, static_cast<double>(value.IntValue()));
    else if (value.Type() == VT_BSTR)
      ReturnText(ctxt, value.StringValue());
    else
      xmlXPathReturnEmptyString(ctxt);
  } catch (const std::exception& error) {
    Fail(ctxt, FormatStdExceptionMessage(error));
  }
}

}  // namespace

Variant CXsltExternal::GetFont(std::string_view name) {
  tagFontInfo font;
  GetOperateConfig().GetFontInfo("CONTENT", font);
  if (EqualsNoCase(name, "Name")) return Variant(font.Name);
  // Converts points, 72 to the inch, to pixels: size 12 at 96 pixels per inch gives 16.
  if (EqualsNoCase(name, "Size")) return Variant::Integer(VT_INT, MulDiv(font.Size, screenPpi.load(), 72));
  if (EqualsNoCase(name, "Bold")) return Variant(std::string(font.Bold ? "bold" : "normal"));
  if (EqualsNoCase(name, "Italic")) return Variant(std::string(font.Italic ? "italic" : "normal"));
  if (EqualsNoCase(name, "Underline")) return Variant(std::string(font.Underline ? "underline" : "none"));
  return Variant();
}

// A zero or negative value falls back to 96, so GetFont does not compute a size of nothing from
// it.
void CXsltExternal::SetScreenPixelsPerInch(int ppi) { screenPpi = ppi > 0 ? ppi : 96; }

// The registration holds for this context alone, so each new transformation needs the call before
// it runs.
void CXsltExternal::RegisterFunctions(xsltTransformContextPtr context) {
  const auto* uri = reinterpret_cast<const xmlChar*>(kNamespaceUri);
  xsltRegisterExtFunction(context, reinterpret_cast<const xmlChar*>("XmlEscaping"), uri, XmlEscapingFunction);
  xsltRegisterExtFunction(context, reinterpret_cast<const xmlChar*>("Transform"), uri, TransformFunction);
  xsltRegisterExtFunction(context, reinterpret_cast<const xmlChar*>("GetFont"), uri, GetFontFunction);
}
