/*
 * Writes the tags of a page being saved, attribute by attribute, so that the copy refers to saved
 * resources and carries no script attributes. Create picks a class by tag, and the derived classes
 * change the values that matter to them before passing them to CHtmlElementBase::DisposeAttrib,
 * which filters, escapes and appends to text_. A false result means that the attribute was not
 * written. Flush hands the collected text to the snapshot, so it has to come after the attributes.
 * Saving files, combining addresses and rewriting style text are left to the owning CHtmlSnapshot.
 */
#include "FolIE/HtmlElements.h"

#include "FolIE/HtmlSnapshot.h"
#include "FolIE/HtmlText.h"
#include "FolIE/SaveHelpers.h"
#include "SRC/TraceLog.h"

#include <algorithm>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Attribute names as markup can carry them; anything else would break the
// tag it is written into.
bool IsAttributeName(std::string_view name) {
  return !name.empty() && name.size() <= 256 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':' || c == '.';
  });
}

}  // namespace

bool IsScriptAddress(std::string_view value, bool orData) {
  // Browsers skip blanks and control characters before the scheme and
  // drop tabs and line breaks inside it.
  std::string scheme;
  // Collects the lower-case scheme up to the first colon. " Java\nScript:x" gives "javascript",
  // while a space inside the word stays and prevents a match.
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 && scheme.empty()) continue;
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == ':') break;
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The longest scheme looked for has 10 letters, so a longer one cannot match and a long
    // address need not be read to its end.
    if (scheme.size() > 16) return false;
  }
  // data: counts only when the caller asks for it, as frames, links, objects and embeds do below.
  // The base class does not ask, so an image with a data: address passes its check.
  return scheme == "javascript" || scheme == "vbscript" || (orData && scheme == "data");
}

std::unique_ptr<CHtmlElementBase> CHtmlElementBase::Create(CHtmlSnapshot& owner, const HtmlNode& element, int tag) {
  switch (tag) {
    case kTagA: return std::make_unique<CHtmlAnchorElement>(owner, element);
    case kTagEmbed: return std::make_unique<CHtmlEmbedElement>(owner, element);
    case kTagForm: return std::make_unique<CHtmlFormElement>(owner, element);
    case kTagIFrame: return std::make_unique<CHtmlFrameElement>(owner, element);
    case kTagImg: return std::make_unique<CHtmlImgElement>(owner, element);
    case kTagInput: return std::make_unique<CHtmlInputElement>(owner, element);
    case kTagLink: return std::make_unique<CHtmlLinkElement>(owner, element);
    case kTagParam: return std::make_unique<CHtmlParamElement>(owner, element);
    case kTagObject: return std::make_unique<CHtmlObjectElement>(owner, element);
    default: return std::make_unique<CHtmlElementBase>(owner, element);
  }
}

bool CHtmlElementBase::DisposeAttrib(const std::string& name, const std::string& value) {
  // Names beginning with "on" are event handlers and srcdoc holds a whole document, so these are
  // dropped whatever their value is.
  if (!IsAttributeName(name) || StartsWithNoCase(name, "on") || EqualsNoCase(name, "srcdoc")) return false;
  if (IsScriptAddress(value)) return false;
  std::string written = value;
  if (EqualsNoCase(name, "background")) {
    std::string reference;
    // When the background image cannot be saved, written keeps the value from the page.
    if (owner_.SaveResource(owner_.CombineUrl(value), reference, true)) written = reference;
  } else if (EqualsNoCase(name, "style")) {
    written = owner_.RewriteCssUrls(value);
  }
  // Escaping comes last, after the rewriting, so that a quote in a replaced value cannot end the
  // attribute early.
  text_ += " " + name + "=\"" + EscapeHtmlAttribute(written) + "\"";
  return true;
}

void CHtmlElementBase::Flush() { owner_.WriteOutput(text_); }

bool CHtmlImgElement::DisposeAttrib(const std::string& name, const std::string& value) {
  if (EqualsNoCase(name, "src")) return CHtmlElementBase::DisposeAttrib(name, owner_.ReplaceUrlAttribute(value));
  return CHtmlElementBase::DisposeAttrib(name, value);
}

bool CHtmlFormElement::DisposeAttrib(const std::string& name, const std::string& value) {
  // The action is written as an empty attribute, not dropped, so the saved form no longer names
  // its target.
  return CHtmlElementBase::DisposeAttrib(name, EqualsNoCase(name, "action") ? std::string() : value);
}

bool CHtmlFrameElement::DisposeAttrib(const std::string& name, const std::string& value) {
  if (!EqualsNoCase(name, "src")) return CHtmlElementBase::DisposeAttrib(name, value);
  // A frame that runs script or brings its own document is left out.
  if (IsScriptAddress(value, true)) return false;
  // about:blank has no page to fetch, so it is written as it stands and nothing is saved.
  if (EqualsNoCase(value, "about:blank")) return CHtmlElementBase::DisposeAttrib(name, value);
  const std::string url = owner_.CombineUrl(value);
  // A frame whose page cannot be had keeps its address; the log says which.
  const auto unsaved = [&] {
    TraceLogPrintf(TraceLogLocation{__FILE__, __LINE__, "CHtmlFrameElement::DisposeAttrib", TraceLevel::Error},
                   "无法保存文件：%s", url.c_str());
    return CHtmlElementBase::DisposeAttrib(name, value);
  };
  std::string reference;
  // For a page the snapshot already has, only its reference is needed; taking the frame a second
  // time is avoided.
  if (owner_.FindResource(url)) {
    if (!owner_.SaveResource(url, reference, false)) return unsaved();
    return CHtmlElementBase::DisposeAttrib(name, reference);
  }
  if (!owner_.SaveResource(url, reference, false)) return unsaved();
  // The reference was obtained before SnapshotFrame runs, but it is written only if that succeeds.
  // Otherwise src becomes empty.
  return CHtmlElementBase::DisposeAttrib(name, owner_.SnapshotFrame(element_, url) ? reference : std::string());
}

CHtmlParamElement::CHtmlParamElement(CHtmlSnapshot& owner, const HtmlNode& element) : CHtmlElementBase(owner, element) {
  // A param has meaning only through its parent, so the class id is read from the enclosing
  // OBJECT. Just the Flash player's movie and src params set nameIndex_; other params keep their
  // value as plain text.
  const HtmlNode* parent = owner.Page().Parent(element);
  const std::string* classId = parent && parent->tag == "OBJECT" ? parent->Attribute("classid") : nullptr;
  if (!classId || !EqualsNoCase(*classId, "clsid:D27CDB6E-AE6D-11cf-96B8-444553540000")) return;
  if (const std::string* paramName = element.Attribute("name")) {
    if (EqualsNoCase(*paramName, "movie")) nameIndex_ = 0;
    if (EqualsNoCase(*paramName, "src")) nameIndex_ = 1;
  }
}

bool CHtmlParamElement::DisposeAttrib(const std::string& name, const std::string& value) {
  // The address of a Flash movie stands in the param's value attribute, so that is the one to
  // replace; name and the rest go through unchanged.
  if (nameIndex_ >= 0 && EqualsNoCase(name, "value"))
    return CHtmlElementBase::DisposeAttrib(name, owner_.ReplaceUrlAttribute(value));
  return CHtmlElementBase::DisposeAttrib(name, value);
}

CHtmlInputElement::CHtmlInputElement(CHtmlSnapshot& owner, const HtmlNode& element) : CHtmlElementBase(owner, element) {
  if (const std::string* type = element.Attribute("type")) {
    if (EqualsNoCase(*type, "image")) typeIndex_ = 0;
    if (EqualsNoCase(*type, "submit")) typeIndex_ = 1;
  }
}

bool CHtmlInputElement::DisposeAttrib(const std::string& name, const std::string& value) {
  if (typeIndex_ == 0 && EqualsNoCase(name, "src"))
    return CHtmlElementBase::DisposeAttrib(name, owner_.ReplaceUrlAttribute(value));
  if (typeIndex_ == 1 && EqualsNoCase(name, "value")) {
    // For a submit button the first value written wins. A repeated one is refused, because two
    // value attributes in a tag would conflict.
    if (valueWritten_) return false;
    valueWritten_ = CHtmlElementBase::DisposeAttrib(name, value);
    return valueWritten_;
  }
  return CHtmlElementBase::DisposeAttrib(name, value);
}

void CHtmlInputElement::Flush() {
  // The value a user typed goes last, after the attribute it replaced.
  if (!valueWritten_) {
    // A submit button with no value gets an explicit empty one, since browsers otherwise show a
    // default caption. Other input types get nothing when the current value is empty.
    const std::string current = element_.value.value_or(std::string());
    if (!current.empty())
      text_ += " value=\"" + EscapeHtmlAttribute(current) + "\"";
    else if (typeIndex_ == 1)
      text_ += " value=\"\"";
  }
  CHtmlElementBase::Flush();
}

CHtmlLinkElement::CHtmlLinkElement(CHtmlSnapshot& owner, const HtmlNode& element) : CHtmlElementBase(owner, element) {
  // A style sheet link without a type is text/css, as browsers read it.
  const std::string* type = element.Attribute("type");
  const std::string* rel = element.Attribute("rel");
  if ((type && EqualsNoCase(*type, "text/css")) || (!type && rel && EqualsNoCase(*rel, "stylesheet"))) css_ = 0;
}

// Only a style sheet's href takes the long way: get the text, rewrite the addresses in it, store
// it under the sheet's URL and write the reference. Other links just have their address replaced.
bool CHtmlLinkElement::DisposeAttrib(const std::string& name, const std::string& value) {
  if (!EqualsNoCase(name, "href")) return CHtmlElementBase::DisposeAttrib(name, value);
  if (IsScriptAddress(value, true)) return false;
  if (css_ != 0) return CHtmlElementBase::DisposeAttrib(name, owner_.ReplaceUrlAttribute(value));
  const std::string url = owner_.CombineUrl(value);
  // Without a parsed sheet on the element, a stand-alone one is made that carries nothing but the
  // address from the attribute.
  HtmlStyleSheet sheet = element_.sheet.value_or(HtmlStyleSheet{value, std::nullopt, std::nullopt});
  std::string text = owner_.StyleSheetText(sheet, url).value_or("Style={ } ");
  // The flag applies only while the addresses inside the sheet are rewritten. Push and pop must
  // stay paired, or the setting would carry over to the rest of the page.
  owner_.PushPrefixFlag(false);
  // Relative addresses in a style sheet count from the sheet, not from the page, so its URL goes
  // along as the base.
  text = owner_.RewriteCssUrls(text, url);
  owner_.PopPrefixFlag();
  // The rewritten text is stored under the URL before SaveResource is asked for that same URL; if
  // no reference results, href is written empty.
  owner_.SaveText(url, text);
  std::string reference;
  return CHtmlElementBase::DisposeAttrib(name, owner_.SaveResource(url, reference, false) ? reference : std::string());
}

bool CHtmlObjectElement::DisposeAttrib(const std::string& name, const std::string& value) {
  if (EqualsNoCase(name, "data") && IsScriptAddress(value, true)) return false;
  return CHtmlElementBase::DisposeAttrib(name, value);
}

// Passes the direct child elements to the snapshot's WriteTag in page order.
void CHtmlObjectElement::DisposeChildren() {
  for (const HtmlNode* child : owner_.Page().ChildElements(element_)) owner_.WriteTag(*child, HtmlEvent::NoScope);
}

CHtmlEmbedElement::CHtmlEmbedElement(CHtmlSnapshot& owner, const HtmlNode& element) : CHtmlElementBase(owner, element) {
  if (const std::string* type = element.Attribute("type"); type && EqualsNoCase(*type, "application/x-shockwave-flash"))
    flash_ = 0;
}

bool CHtmlEmbedElement::DisposeAttrib(const std::string& name, const std::string& value) {
  if (!EqualsNoCase(name, "src")) return CHtmlElementBase::DisposeAttrib(name, value);
  if (IsScriptAddress(value, true)) return false;
  // The address is replaced by a saved copy only for the Flash type; other embeds keep the address
  // the page gave.
  return CHtmlElementBase::DisposeAttrib(name, flash_ == 0 ? owner_.ReplaceUrlAttribute(value) : value);
}
