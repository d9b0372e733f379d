#pragma once
// What the literature panel decides without its windows: the captions of
// its five category tabs, what a quick search does for the scope and the
// folder tree's selected node, and when the search button is enabled.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Folivex/core/PrivateMessages.h"

struct FolderNodeData;

namespace LiteraturePanelRules {

// The search scopes (menu commands).
inline constexpr int kScopeSubfolders = 33824;
inline constexpr int kScopeFolder = 33825;
inline constexpr int kScopeDatabase = 33826;

inline constexpr int kCategoryCount = 5;

// "所有" or "所有(5)".
std::string TabCaption(int tab, std::optional<int> count);
// The captions WM_CATEGORY_COUNT sets, as (tab, caption): one for a tab 0-4,
// all five without counts for -1, none for anything else.
std::vector<std::pair<int, std::string>> CountCaptions(WPARAM tab, LPARAM count);

struct SearchAction {
  enum Kind {
    // "请在题录目录树中，选择合适的文件夹。" and nothing is searched.
    kWarn,
    // WM_RUN_STRATEGY_NODE to the tree with the text.
    kRunStrategy,
    // WM_SHOW_RECORDS to the list with `request`.
    kShow,
  };
  Kind kind = kWarn;
  ListShowRequest request;
};

// `node` is the tree's selected node, or null. An empty text shows the
// node's own records again, as selecting it in the tree does.
SearchAction DecideSearch(int scope, const FolderNodeData* node, const std::string& text);
bool SearchButtonEnabled(int scope, const FolderNodeData* node);

}  // namespace LiteraturePanelRules
