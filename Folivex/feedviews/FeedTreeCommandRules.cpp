/*
 * Decides what the feed tree's commands do, from the arguments alone. The checks run in order and
 * the first that fits settles the outcome, so an empty name is reported before a taken one. A
 * typed name goes through TrimName, DecideLabelEdit and LabelEditMessage, whose empty text means
 * the edit was not refused.
 */
#include "Folivex/feedviews/FeedTreeCommandRules.h"

#include <algorithm>

#include "Folivex/feedviews/FeedViewRules.h"

namespace FeedTreeCommandRules {

GroupParent NewGroupParent(bool beside, bool anySelected, bool rootSelected)
{
    if (!anySelected || (beside && rootSelected))
        return GroupParent::kRoot;
    return beside ? GroupParent::kParentOfSelected : GroupParent::kSelected;
}

std::string TrimName(std::string_view typed)
{
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const std::size_t first = typed.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // Since first was found, a last non-blank exists too: " ab " gives first 1, last 2 and a
    // length of 2.
    return std::string(typed.substr(first, typed.find_last_not_of(kBlanks) - first + 1));
}

LabelEdit DecideLabelEdit(const LabelEditState& state)
{
    if (state.name.empty())
        return LabelEdit::kEmptyName;
    // Labels lose their counts first, so "News(3/10)" takes the name "News". The item's own label
    // is not among them, so a name left as it was passes.
    const bool taken = std::any_of(state.siblingLabels.begin(), state.siblingLabels.end(), [&](const std::string& label) {
        return FeedViewRules::NameFromLabel(label) == state.name;
    });
    // An item without a node yet is named by the last new-item command.
    const bool channel = state.kind != -1 ? state.kind == 1 : state.namingChannel;
    if (taken)
        return channel ? LabelEdit::kChannelNameTaken : LabelEdit::kGroupNameTaken;
    if (state.kind == 1)
        return LabelEdit::kRenameChannel;
    return state.newGroup ? LabelEdit::kCreateGroup : LabelEdit::kRenameGroup;
}

std::string LabelEditMessage(LabelEdit outcome)
{
    switch (outcome) {
    case LabelEdit::kEmptyName:
        return "请输入名称!";
    case LabelEdit::kChannelNameTaken:
        return "频道名称已经存在，请重新命名。";
    case LabelEdit::kGroupNameTaken:
        return "频道组名称已经存在，请重新命名。";
    default:
        return {};
    }
}

PasteAction DecidePaste(const PasteState& state)
{
    if (!state.cutItem || state.cutIsTarget || !state.targetFolder)
        return PasteAction::kNothing;
    if (state.cutKind == 1)
        return PasteAction::kMoveChannel;
    // A group already in the target folder has nowhere to go; sameFolder is not asked for a
    // channel.
    if (state.cutKind == 0 && !state.sameFolder)
        return PasteAction::kMoveGroup;
    return PasteAction::kNothing;
}

} // namespace FeedTreeCommandRules
