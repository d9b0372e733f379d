#pragma once
// The decisions of the feed tree's commands, free of windows: where a new
// group goes, what the end of a label edit does with the typed name, what
// pasting the cut item does and whether a deletion takes the shown channel
// with it. CRssFolderCommands carries them out on the tree and the engine.

#include <string>
#include <string_view>
#include <vector>

namespace FeedTreeCommandRules {

// The name a new group is offered under; at the root, which has no folder,
// 新建频道 puts the channel into the group of this name.
inline constexpr const char* kNewGroupName = "新建RSS频道组";

// The parent of a new group: 新建同级频道组 puts it beside the selection,
// 新建下级频道组 under it; with nothing selected, or beside the root, it
// goes under the root.
enum class GroupParent { kSelected, kParentOfSelected, kRoot };
GroupParent NewGroupParent(bool beside, bool anySelected, bool rootSelected);

// The typed name without blanks at either end.
std::string TrimName(std::string_view typed);

// What the end of a label edit does.
enum class LabelEdit {
    kEmptyName,        // "请输入名称!": edit again
    kChannelNameTaken, // "频道名称已经存在，请重新命名。": edit again
    kGroupNameTaken,   // "频道组名称已经存在，请重新命名。": edit again
    kRenameChannel,
    kCreateGroup,      // the new group's folder is made now
    kRenameGroup,
};
struct LabelEditState {
    std::string name;                        // trimmed
    std::vector<std::string> siblingLabels;  // the other children of the parent
    int kind = -1;                           // the item's node: 0 group, 1 channel, -1 none yet
    bool newGroup = false;                   // a new-group command started the edit
    bool namingChannel = false;              // the last new-item command made a channel
};
LabelEdit DecideLabelEdit(const LabelEditState& state);
// The message of an outcome that edits again; empty for the others.
std::string LabelEditMessage(LabelEdit outcome);

// What pasting the cut item onto the target group does.
enum class PasteAction { kNothing, kMoveChannel, kMoveGroup };
struct PasteState {
    bool cutItem = false;       // an item is cut and still in the tree
    bool cutIsTarget = false;   // the cut item is the target group itself
    int cutKind = -1;           // 0 group, 1 channel
    bool targetFolder = false;  // the target has a folder (the root has none)
    bool sameFolder = false;    // the cut group's folder is the target's
};
PasteAction DecidePaste(const PasteState& state);

} // namespace FeedTreeCommandRules
