/*
 * Turns codes, strategies and window sizes into what the online-search page shows, using one fixed
 * table and functions that keep no state. DecodeSearchCode and PageOfNodeCode both reduce their
 * input to a site number, and SiteOf turns such a number into its table row. ResultCaption relies
 * on Characters, so that a cut falls between characters and not inside one.
 */
#include "Folivex/onlinesearch/search/SearchSites.h"

#include <algorithm>
#include <vector>

namespace SearchSites {

namespace {

// The Google Scholar page has an id of its own: sharing Perioscan's 1003
// would make the two pages one for every look-up by id.
constexpr Site kSites[kSiteCount] = {
    {1, "{1B1599E9-53A9-49fa-923A-090C190123F1}", "PubMed检索", 1000, 1005, "pubmed"},
    {2, "{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}", "CNKI检索", 1001, 1006, "cnki"},
    {3, "{B875E263-B966-4ce1-AA8F-1BF17DDF898D}", "万方数据", 1002, 1007, "wanfangdata"},
    {4, "{B875E263-B966-4ce1-AA8F-1BF17DDF898E}", "Perioscan检索", 1003, 0, "perioscan"},
    {5, "{FE125530-24A4-499F-A471-E9202C669B34}", "谷歌学术检索", 1008, 0, "google"},
};

constexpr std::size_t kCaptionLimit = 30;
// The three dots make up the difference: a cut caption has 27 + 3 = 30 characters, as many as the
// longest uncut one.
constexpr std::size_t kCaptionKept = 27;

// Code points of a UTF-8 text; a byte that starts no valid sequence counts
// as one character of its own.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // This must come before the loop, which would otherwise read past the end of a text that stops
    // in mid-character.
    if (at + length > text.size()) length = 1;
    // Setting the length to 1 also ends the loop. For the bytes E8 41 the lead asks for three, 41
    // is no continuation byte, so E8 stands alone and 41 is read next.
    for (std::size_t next = 1; next < length; ++next)
      if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) length = 1;
    // The pieces are views into the caller's text and are valid only as long as it is.
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

}  // namespace

// Rows are found by position, so kSites must stay in the order of its codes.
const Site* SiteOf(int code) { return code >= 1 && code <= kSiteCount ? &kSites[code - 1] : nullptr; }

std::optional<SearchTarget> DecodeSearchCode(std::int32_t code) {
  // Unsigned, so that the shift below brings in zeros for a negative code. 0x00020003 gives site 3
  // and kind 2; 0x00020004 is refused, since kind 2 ends at site 3.
  const auto bits = static_cast<std::uint32_t>(code);
  const int site = static_cast<int>(bits & 0xFFFF);
  const int kind = static_cast<int>(bits >> 16);
  if (kind == 1 && site >= 1 && site <= kSiteCount) return SearchTarget{site, kind};
  if (kind == 2 && site >= 1 && site <= kUpdateSiteCount) return SearchTarget{site, kind};
  return std::nullopt;
}

PageOfNode PageOfNodeCode(int nodeCode) {
  if (nodeCode >= 3 && nodeCode <= 7) return {PageKind::kSearch, nodeCode - 2};
  if (nodeCode >= 31 && nodeCode <= 34) return {PageKind::kBrowser, 0};
  switch (nodeCode) {
    case 51:
    case 60:
      return {PageKind::kUpdateStrategy, 1};
    case 52:
    case 61:
      return {PageKind::kUpdateStrategy, 2};
    case 54:
    case 62:
      return {PageKind::kUpdateStrategy, 3};
    default:
      return {PageKind::kNone, 0};
  }
}

std::string ResultCaption(std::string_view strategy) {
  std::vector<std::string_view> characters = Characters(strategy);
  const bool cut = characters.size() > kCaptionLimit;
  if (cut) characters.resize(kCaptionKept);
  std::string caption = "　　检索结果：";
  for (const std::string_view character : characters) {
    const bool control = character.size() == 1 && (static_cast<unsigned char>(character[0]) < 0x20 ||
                                                   character[0] == 0x7F);
    caption += control ? std::string_view(" ") : character;
  }
  if (cut) caption += "...";
  return caption;
}

PluginLayout LayoutPluginView(int mode, Size client, bool hasTip, int infoCode) {
  switch (mode) {
    case kSearchMode: {
      if (!hasTip) return {std::nullopt, std::nullopt, {0, 0}, client};
      // The form keeps at least 430 pixels beside the 240-pixel tip.
      const int width = std::max(client.width, 700);
      const int height = std::max(client.height, 530);
      // At the least width of 700 the form gets 430, the tip starts at 440 and ends at 680, which
      // leaves 20 free.
      const Size plugin{width - 270, 520};
      return {plugin, plugin.width + 10, {240, plugin.height}, {width, height}};
    }
    case kUpdateStrategyMode: {
      const Size scroll{std::max(client.width, 610), std::max(client.height, 530)};
      return {Size{610, 530}, std::nullopt, {0, 0}, scroll};
    }
    default: {
      const int minimum = infoCode == 1 ? 822 : 714;
      const Size size{std::max(client.width, minimum), std::max(client.height, 300)};
      return {Size{size}, std::nullopt, {0, 0}, size};
    }
  }
}

}  // namespace SearchSites
