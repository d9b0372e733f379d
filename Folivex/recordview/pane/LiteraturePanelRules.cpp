#include "Folivex/recordview/pane/LiteraturePanelRules.h"

#include "Folivex/library/views/FolderNodes.h"

namespace LiteraturePanelRules {
namespace {

constexpr const char* kCaptions[kCategoryCount] = {"所有", "综述", "全文", "精华", "免费全文链接"};
constexpr std::int32_t kRootFolder = 1;
// The group nodes of the virtual folders and of the saved strategies show
// no records of their own.
bool IsGroupNode(std::int32_t code) { return code == 50 || code == 55; }

}  // namespace

std::string TabCaption(int tab, std::optional<int> count) {
  if (tab < 0 || tab >= kCategoryCount) return {};
  std::string caption = kCaptions[tab];
  if (count) caption += "(" + std::to_string(*count) + ")";
  return caption;
}

std::vector<std::pair<int, std::string>> CountCaptions(WPARAM tab, LPARAM count) {
  std::vector<std::pair<int, std::string>> captions;
  const auto index = static_cast<std::intptr_t>(tab);
  if (index == -1) {
    for (int i = 0; i < kCategoryCount; ++i) captions.emplace_back(i, TabCaption(i, std::nullopt));
  } else if (index >= 0 && index < kCategoryCount) {
    captions.emplace_back(static_cast<int>(index), TabCaption(static_cast<int>(index), static_cast<int>(count)));
  }
  return captions;
}

SearchAction DecideSearch(int scope, const FolderNodeData* node, const std::string& text) {
  SearchAction action;
  // An emptied box brings back the selected node's records as the tree shows
  // them, whatever the scope: neither its whole subtree nor the library.
  if (text.empty() && node && (node->kind == kFolderNode || node->kind == kSpecialNode)) {
    action.kind = SearchAction::kShow;
    action.request = MakeNodeShowRequest(*node, 0, true);
    return action;
  }
  std::int32_t folder = kRootFolder;
  if (scope != kScopeDatabase) {
    if (!node) return action;
    switch (node->kind) {
      case kFolderNode:
        folder = node->id;
        break;
      case kSpecialNode:
        if (IsGroupNode(node->id)) return action;
        folder = node->id;
        break;
      default:
        action.kind = SearchAction::kRunStrategy;
        return action;
    }
  }
  action.kind = SearchAction::kShow;
  ListShowRequest& request = action.request;
  request.kind = ListShowRequest::kFilteredNode;
  request.force = 1;
  request.tab = 0;
  request.selectRecord = 0;
  request.nodeCode = folder;
  request.includeSubfolders = scope != kScopeFolder;
  request.filterText = text;
  return action;
}

bool SearchButtonEnabled(int scope, const FolderNodeData* node) {
  if (scope == kScopeDatabase) return true;
  if (!node) return false;
  switch (node->kind) {
    case kFolderNode:
      return node->id != kRootFolder;
    case kSpecialNode:
      return !IsGroupNode(node->id);
    default:
      return true;
  }
}

}  // namespace LiteraturePanelRules
