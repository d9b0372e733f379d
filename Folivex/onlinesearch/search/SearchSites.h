#pragma once
// The online-search page's fixed bindings: which plug-in, tab label, child
// id and tip page belong to each site, how a DoSearch code names a page,
// which tree node shows which page, the caption of a result tab and the
// layout of a plug-in page. Window-free, so the rules are tested directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace SearchSites {

struct Site {
  int code;               // SearchSiteCode 1-5
  const char* pluginId;   // passed to the engine exactly as written
  const char* label;      // the search page's first tab
  int childId;            // the search page's window id
  int updateChildId;      // the update-strategy page's window id, 0: none
  const char* tipName;    // XSLT/searchtip/<name>.html
};

inline constexpr int kSiteCount = 5;
inline constexpr int kUpdateSiteCount = 3;  // PubMed, CNKI, Wanfang
inline constexpr int kBrowserChildId = 1004;

// Sites 1-5; null for any other code.
const Site* SiteOf(int code);

// The page a DoSearch code names: site 1-5 with kind 1, or site 1-3 with
// kind 2. Nothing for any other code.
struct SearchTarget {
  int site;
  int kind;
  friend bool operator==(const SearchTarget&, const SearchTarget&) = default;
};
std::optional<SearchTarget> DecodeSearchCode(std::int32_t code);

// The page a search-tree node shows.
enum class PageKind { kNone, kSearch, kBrowser, kUpdateStrategy };
struct PageOfNode {
  PageKind kind;
  int site;  // 1-5 for kSearch, 1-3 for kUpdateStrategy, else 0
  friend bool operator==(const PageOfNode&, const PageOfNode&) = default;
};
PageOfNode PageOfNodeCode(int nodeCode);

// "　　检索结果：" and the strategy on one line: line breaks and control
// characters become spaces, and a strategy of more than 30 characters keeps
// its first 27 and "...".
std::string ResultCaption(std::string_view strategy);
// The caption of an update-strategy page's one result tab.
inline constexpr const char* kUpdateResultCaption = "　　检索结果";

// Where a plug-in page puts the plug-in's window and its tip page.
enum PluginViewMode { kResultMode = 0, kSearchMode = 1, kUpdateStrategyMode = 2 };
struct Size {
  int width;
  int height;
  friend bool operator==(const Size&, const Size&) = default;
};
struct PluginLayout {
  std::optional<Size> plugin;   // the plug-in window's new size (never moved)
  std::optional<int> tipLeft;   // the tip view's left edge, when shown
  Size tip;                     // the tip view's size
  Size scroll;                  // the page's scroll size
  friend bool operator==(const PluginLayout&, const PluginLayout&) = default;
};
// `client` the page's client size, `hasTip` whether the tip view exists,
// `infoCode` the plug-in's first info value (result pages only).
PluginLayout LayoutPluginView(int mode, Size client, bool hasTip, int infoCode);

}  // namespace SearchSites
