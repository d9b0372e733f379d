#pragma once
// IHtmlPage: a web page as the capture reads it. The page is taken once, on
// the thread that shows it, and is plain data afterwards, so that fetching
// and packing run on a worker without touching the browser.
//
// The document is a tree of nodes in document order. A walk delivers it as
// events, the way the packer writes it: a run of text; an element's start
// and end, or one event for an element without content. TITLE, STYLE,
// SCRIPT, NOSCRIPT, OBJECT and IFRAME arrive as one start event whose
// content (title text, style sheet, OBJECT's child elements, the frame's
// document) hangs on the node instead of being walked.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IHtmlPage;

// A style sheet as the page holds it. A page read from bytes knows only the
// href: its text and imports are fetched by the packer.
struct HtmlStyleSheet {
  std::string href;
  std::optional<std::string> text;
  std::optional<std::vector<HtmlStyleSheet>> imports;
};

struct HtmlNode {
  enum class Kind : std::uint8_t { Element, Text, Comment, SelectionStart, SelectionEnd };
  Kind kind = Kind::Element;
  // Elements: the tag name in upper case, as browsers report it.
  std::string tag;
  // The element's specified attributes in document order; "style" as its
  // CSS text. Names in lower case.
  std::vector<std::pair<std::string, std::string>> attributes;
  // A text run, a comment's text, TITLE's text.
  std::string text;
  // INPUT: the current value, which a user may have typed over the
  // attribute's.
  std::optional<std::string> value;
  // STYLE: its sheet; LINK: the linked sheet when the page could read it.
  std::optional<HtmlStyleSheet> sheet;
  // IFRAME: its document when the page could read it.
  std::shared_ptr<const IHtmlPage> frame;

  // Tree links as indexes into the page's node list; -1 for none. A list
  // rather than nested objects: a page of any depth is walked and freed
  // without recursion.
  int parent = -1;
  int firstChild = -1;
  int lastChild = -1;
  int next = -1;

  const std::string* Attribute(std::string_view name) const;
};

enum class HtmlEvent { Enter, Exit, NoScope };

class IHtmlWalkSink {
 public:
  virtual ~IHtmlWalkSink() = default;
  virtual void OnText(std::string_view text) = 0;
  virtual void OnElement(const HtmlNode& element, HtmlEvent event) = 0;
};

class IHtmlPage {
 public:
  virtual ~IHtmlPage() = default;

  // The page's full address; its base for relative references.
  virtual const std::string& Location() const = 0;
  virtual const std::string& Title() const = 0;
  // The charset name as the page declares it; empty when unknown.
  virtual const std::string& Charset() const = 0;

  virtual void Walk(IHtmlWalkSink& sink) const = 0;
  // Everything before the body's content (the BODY start included), the
  // elements enclosing the selection's start (outermost first), the walk
  // between the selection's two ends, the elements enclosing its end
  // closed (innermost first), then the BODY end and what follows. False,
  // with nothing delivered, when there is no selection.
  virtual bool WalkSelection(IHtmlWalkSink& sink) const = 0;

  // Navigation over the nodes the walk delivered: the parent element
  // (null at the top) and the child elements, in order.
  virtual const HtmlNode* Parent(const HtmlNode& node) const = 0;
  virtual std::vector<const HtmlNode*> ChildElements(const HtmlNode& node) const = 0;

  // The selected text and the text of the whole page, as a user reads them.
  virtual const std::string& SelectionText() const = 0;
  virtual const std::string& InnerText() const = 0;
};

// The element ids the packer tells tags apart by, looked up by tag name;
// kOtherTag for any other well-formed name, kUnknownTag for an empty or
// malformed one, which is never written.
enum HtmlTagId : int {
  kOtherTag = 0,
  kUnknownTag = 1,
  kTagA = 2,
  kTagBase = 8,
  kTagBody = 15,
  kTagEmbed = 34,
  kTagForm = 37,
  kTagIFrame = 51,
  kTagImg = 52,
  kTagInput = 53,
  kTagLink = 59,
  kTagMeta = 64,
  kTagNoScript = 69,
  kTagObject = 70,
  kTagParam = 74,
  kTagScript = 83,
  kTagStyle = 89,
  kTagTitle = 100,
};
int HtmlTagIdOf(std::string_view upperName);
// Block tags get a line break before their opening tag.
bool IsHtmlBlockTag(std::string_view upperName);
// Elements that arrive as one event, their content not walked.
bool IsHtmlSingleEventTag(std::string_view upperName);
// Elements that never have content (IMG, BR ...).
bool IsHtmlVoidTag(std::string_view upperName);
