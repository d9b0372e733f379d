// The tag tables of the page model.
#include "FolIE/IHtmlPage.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Compares exactly, so the tables and the callers must both use upper case.
template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The size must equal the number of names: a spare slot would hold an empty name, which Contains
// would then find for an empty tag.
constexpr std::array<std::string_view, 38> kBlockTags = {
    "ADDRESS", "BLOCKQUOTE", "BODY", "CAPTION", "CENTER", "COL", "COLGROUP", "DD", "DIR", "DIV",
    "DL", "DT", "FIELDSET", "FORM", "H1", "H2", "H3", "H4", "H5", "H6",
    "HTML", "LEGEND", "LI", "LISTING", "MARQUEE", "MENU", "META", "OBJECT", "OL", "P",
    "PLAINTEXT", "PRE", "STYLE", "TABLE", "TBODY", "TD", "TFOOT", "TH"};
constexpr std::array<std::string_view, 4> kMoreBlockTags = {"THEAD", "TR", "UL", "XMP"};

// WriteTag writes the whole element, end tag included, in one call for these, apart from SCRIPT,
// which leaves only a line break; an Exit event as well would give a second end tag.
constexpr std::array<std::string_view, 6> kSingleEventTags = {"TITLE", "STYLE", "SCRIPT", "NOSCRIPT", "OBJECT", "IFRAME"};

constexpr std::array<std::string_view, 20> kVoidTags = {
    "AREA", "BASE", "BASEFONT", "BGSOUND", "BR", "COL", "EMBED", "FRAME", "HR", "IMG",
    "INPUT", "ISINDEX", "KEYGEN", "LINK", "META", "PARAM", "SOURCE", "TRACK", "WBR", "SPACER"};

struct TagId {
  std::string_view name;
  int id;
};
constexpr std::array<TagId, 17> kTagIds = {{
    {"A", kTagA}, {"BASE", kTagBase}, {"BODY", kTagBody}, {"EMBED", kTagEmbed}, {"FORM", kTagForm},
    {"IFRAME", kTagIFrame}, {"IMG", kTagImg}, {"INPUT", kTagInput}, {"LINK", kTagLink}, {"META", kTagMeta},
    {"NOSCRIPT", kTagNoScript}, {"OBJECT", kTagObject}, {"PARAM", kTagParam}, {"SCRIPT", kTagScript},
    {"STYLE", kTagStyle}, {"TITLE", kTagTitle}, {"", kUnknownTag},
}};

}  // namespace

// Tries the table, then sorts the rest by form: "H1" gives kOtherTag, while "1A", "div" and an
// empty name give kUnknownTag, which WriteTag drops.
int HtmlTagIdOf(std::string_view upperName) {
  for (const TagId& tag : kTagIds)
    if (tag.name == upperName && !upperName.empty()) return tag.id;
  // Every other tag is an element the packer writes by name; an empty or
  // malformed name is the model's unknown element.
  const bool wellFormed = !upperName.empty() && std::all_of(upperName.begin(), upperName.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
  }) && upperName.front() >= 'A' && upperName.front() <= 'Z';
  // The name is later copied unescaped into the markup, so the characters allowed above keep
  // blanks, quotes and angle brackets out of it.
  return wellFormed ? kOtherTag : kUnknownTag;
}

bool IsHtmlBlockTag(std::string_view upperName) {
  return Contains(kBlockTags, upperName) || Contains(kMoreBlockTags, upperName);
}

bool IsHtmlSingleEventTag(std::string_view upperName) { return Contains(kSingleEventTags, upperName); }

bool IsHtmlVoidTag(std::string_view upperName) { return Contains(kVoidTags, upperName); }
