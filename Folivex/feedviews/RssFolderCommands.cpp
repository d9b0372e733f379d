/*
 * Carries out the feed tree's commands on its items and on the engine objects behind them. Execute
 * is the entry: IsEnabled weighs the facts gathered by Selection, then one handler runs; finished
 * label edits arrive separately through OnEndLabelEdit. The handlers share the view's own state,
 * above all the node table that ties an item to its folder or channel, and cutItem_, which carries
 * a cut over to a later paste. Items and nodes have to be removed together, with the nodes going
 * first while the subtree can still be walked.
 */
#include "Folivex/feedviews/RssFolderCommands.h"
#include "SRC/WxText.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/feedviews/FeedTreeCommandRules.h"
#include "Folivex/feedviews/ImportRssDlg.h"
#include "Folivex/feedviews/NewChannelDlg.h"
#include "Folivex/feedviews/RssChannelAttribDlg.h"
#include "Folivex/feedviews/RssFolderView.h"
#include "Folivex/feedviews/RssOpmlExport.h"
#include "Folivex/ui/ExceptionBox.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ComError.h"
#include "SRC/TraceLog.h"

using namespace FeedViewRules;
using namespace FeedTreeCommandRules;

namespace {

} // namespace

// With nothing selected the defaults are returned. A channel is described by its own fetch state
// and item count and returns early; for a group or the root the items below are scanned instead.
// Both scan flags can be set at once: a group with one fetching and one idle channel offers
// something to stop and something to start.
FeedSelection CRssFolderCommands::Selection()
{
    FeedSelection s;
    const wxTreeItemId item = tree_.GetSelection();
    if (!item.IsOk())
        return s;
    s.any = true;
    s.root = tree_.IsRoot(item);
    s.cutItem = cutItem_.IsOk();
    FeedNode& node = tree_.Node(item);
    s.channel = node.Kind == 1;
    if (s.channel) {
        s.fetching = node.Fetching != 0;
        node.ChannelObject->get_ItemCount(&s.itemCount);
        return s;
    }
    tree_.ForEachItem(item, [&](wxTreeItemId below) {
        const FeedNode& n = tree_.Node(below);
        if (n.Kind != 1)
            return;
        (n.Fetching ? s.fetchingChannelBelow : s.idleChannelBelow) = true;
    });
    return s;
}

bool CRssFolderCommands::IsEnabled(int command)
{
    // Without the feed engine (not installed) the tree is the bare root and
    // nothing can be made or fetched.
    if (!tree_.manager_)
        return false;
    return IsTreeCommandEnabled(command, Selection());
}

// The result tells whether the command belongs to the tree, not whether it was carried out: a
// disabled tree command also gives true, so the caller treats it as dealt with.
bool CRssFolderCommands::Execute(int command)
{
    if (!IsTreeCommand(command))
        return false;
    if (!IsEnabled(command))
        return true;
    const wxTreeItemId item = tree_.GetSelection();
    switch (command) {
    case kNewChannel:
        OnNewChannel();
        break;
    case kNewSiblingGroup:
    case kNewChildGroup:
        OnNewGroup(command == kNewSiblingGroup);
        break;
    case kRename:
        tree_.EditLabel(item);
        break;
    case kDelete:
        OnDelete();
        break;
    case kProperties:
        OnProperties();
        break;
    case kFetch:
        OnFetch(true);
        break;
    case kStopFetch:
        OnFetch(false);
        break;
    case kRefresh:
        OnRefresh();
        break;
    case kCut:
        // Cutting only remembers the item; the engine and the tree stay as they are until OnPaste.
        cutItem_ = item;
        break;
    case kPaste:
        OnPaste();
        break;
    case kMarkAllRead:
        // Posted, not sent: the list window handles the command later, from its message queue,
        // under the same command number.
        PostMessage(GetRegisteredWindow(WindowNumbers::RssList), WM_COMMAND, kMarkAllRead, 0);
        break;
    case kImport:
        OnRssImport();
        break;
    case kExport:
        OnRssExport();
        break;
    default:
        break;
    }
    return true;
}

// A wxTreeItemId is not reset when its item is deleted, so a cut inside a subtree about to go has
// to be dropped here. Call it before the deletion, while the subtree can still be walked.
void CRssFolderCommands::ForgetCutWithin(wxTreeItemId item)
{
    if (!cutItem_.IsOk())
        return;
    tree_.ForEachItem(item, [&](wxTreeItemId below) {
        if (below == cutItem_)
            cutItem_ = wxTreeItemId();
    });
}

void CRssFolderCommands::OnNewGroup(bool beside)
{
    // An edit still open (a rename that a click on the selected item began)
    // ends before the new group's naming takes the edited item over.
    if (tree_.GetEditControl())
        tree_.EndEditLabel(tree_.editedItem_, false);
    tree_.namingChannel_ = false;
    const wxTreeItemId selected = tree_.GetSelection();
    // The root is the default, which is why the kRoot case below has nothing to do.
    wxTreeItemId parent = tree_.GetRootItem();
    switch (NewGroupParent(beside, selected.IsOk(), tree_.IsRoot(selected))) {
    case GroupParent::kSelected:
        parent = selected;
        break;
    case GroupParent::kParentOfSelected:
        parent = tree_.GetItemParent(selected);
        break;
    case GroupParent::kRoot:
        break;
    }
    const wxTreeItemId item = tree_.AppendItem(parent, Wx(kNewGroupName), CRssFolderView::kImageGroup);
    // Kind -1 marks a group that exists only in the tree. OnEndLabelEdit makes the engine's folder
    // and replaces this node with one of Kind 0.
    tree_.Node(item).Kind = -1;
    tree_.Expand(parent);
    // Both fields are set before EditLabel because OnEndLabelEdit depends on them: one names the
    // item, the other turns even a cancelled edit into the making of a group.
    tree_.editedItem_ = item;
    tree_.newGroup_ = true;
    tree_.SelectItem(item);
    tree_.EditLabel(item);
}

// A plain cancel is settled first. Otherwise the name is trimmed, compared with its siblings and
// passed to DecideLabelEdit, which leads to a message and a reopened editor, a rename, or a new
// folder. The engine is asked before the final label is set, so a refusal can still be answered in
// the tree.
void CRssFolderCommands::OnEndLabelEdit(wxTreeEvent& event)
{
    // The toolkit ends an edit that left the offered text as it was (Enter,
    // a click elsewhere) as a cancelled one, as it ends one on Escape. A new
    // group is made either way, under the name it was offered with: a group
    // that is only in the tree takes no channel and is gone at the next
    // start.
    const bool namingNewGroup = tree_.newGroup_ && tree_.editedItem_.IsOk();
    if ((event.IsEditCancelled() && !namingNewGroup) || !tree_.editedItem_.IsOk()) {
        tree_.newGroup_ = false;
        // A channel's label comes back with the counts it has now: a fetch
        // may have ended while the editor was open.
        const FeedNode* node = tree_.FindNode(event.GetItem());
        if (event.IsEditCancelled() && node && node->Kind == 1 && node->ChannelObject) {
            tree_.SetItemText(event.GetItem(), Wx(CRssFolderView::CountedLabel(node->ChannelObject)));
            return;
        }
        event.Skip();
        return;
    }
    // The notification's own text is not used: the edit box is read.
    const wxTreeItemId item = tree_.editedItem_;
    wxString typed = event.GetLabel();
    if (event.IsEditCancelled())
        typed = Wx(kNewGroupName);
    else if (wxTextCtrl* editor = tree_.GetEditControl())
        typed = editor->GetValue();
    // The veto stops the toolkit from writing the raw text into the item. The label is set below
    // instead, since it may differ: the name is trimmed, and a channel's label carries its counts.
    event.Veto();

    LabelEditState state;
    state.name = TrimName(typed.utf8_string());
    const wxTreeItemId parent = tree_.GetItemParent(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId sibling = tree_.GetFirstChild(parent, cookie); sibling.IsOk();
         sibling = tree_.GetNextChild(parent, cookie))
        if (sibling != item)
            state.siblingLabels.push_back(tree_.GetItemText(sibling).utf8_string());
    const FeedNode* known = tree_.FindNode(item);
    state.kind = known ? known->Kind : -1;
    state.newGroup = tree_.newGroup_;
    state.namingChannel = tree_.namingChannel_;
    const LabelEdit outcome = DecideLabelEdit(state);

    if (const std::string message = LabelEditMessage(outcome); !message.empty()) {
        const bool empty = outcome == LabelEdit::kEmptyName;
        tree_.SetItemText(item, empty ? typed : Wx(state.name));
        ShowMessageBox("", message, "", &tree_, empty ? "错误" : "消息", MB_OK | (empty ? MB_ICONERROR : MB_ICONINFORMATION));
        CRssFolderView* tree = &tree_;
        // The editor is reopened after this event has been handled, as the toolkit is still
        // closing the old one here. newGroup_ is left as it was, so a new group's next attempt
        // still leads to its creation.
        tree_.CallAfter([tree, item] { tree->EditLabel(item); });
        return;
    }
    FeedNode& node = tree_.Node(item);
    std::string label = state.name;
    HRESULT hr = S_OK;
    switch (outcome) {
    case LabelEdit::kRenameChannel:
        hr = node.ChannelObject->put_Name(state.name);
        if (SUCCEEDED(hr))
            label = CRssFolderView::CountedLabel(node.ChannelObject);
        break;
    case LabelEdit::kCreateGroup: {
        CComPtr<IRssFolder> folder;
        const FeedNode* parentNode = tree_.FindNode(parent);
        // A group inside another is made by the parent's folder. When the parent has no folder
        // object, the manager makes it.
        hr = parentNode && parentNode->FolderObject ? parentNode->FolderObject->AddFolder(state.name, &folder)
                                                    : tree_.manager_->AddFolder(state.name, &folder);
        if (SUCCEEDED(hr)) {
            // The provisional node is replaced as a whole. newGroup_ is cleared only on success,
            // because the failure branch below uses it to tell a group that was never made from a
            // failed rename.
            node = FeedNode{0, folder, nullptr, 0};
            tree_.newGroup_ = false;
        }
        break;
    }
    default:
        if (node.FolderObject)
            hr = node.FolderObject->put_Name(state.name);
        break;
    }
    if (FAILED(hr)) {
        CRssFolderView::ReportFailure("CRssFolderView::OnEndLabelEdit", &tree_);
        if (tree_.newGroup_) {
            // The group was never made: it goes.
            tree_.newGroup_ = false;
            tree_.nodes_.erase(item.GetID());
            tree_.Delete(item);
            return;
        }
        tree_.SetItemText(item, Wx(node.Kind == 1 ? CRssFolderView::CountedLabel(node.ChannelObject) : state.name));
        return;
    }
    tree_.SetItemText(item, Wx(label));
    tree_.SelectItem(item);
}

void CRssFolderCommands::OnNewChannel()
{
    tree_.namingChannel_ = true;
    CNewChannelDlg dialog(&tree_);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxTreeItemId group = tree_.NewChannelGroup();
    // The root holds no channels, so with the root selected and no group found, the channel goes
    // into a group obtained under the default group name.
    if (!group.IsOk() && tree_.IsRoot(tree_.GetSelection()))
        group = tree_.ImportGroup(kNewGroupName, tree_.GetSelection());
    if (!group.IsOk())
        return;
    OutlineInfo info;
    info.Title = dialog.ChannelTitle();
    info.XmlUrl = dialog.ChannelAddress();
    // The dialog checked the address and the name; a channel already
    // there or refused by the engine is said by ImportChannel itself.
    if (!tree_.ImportChannel(info, group))
        return;
    // A channel is made to be read: its items come at once.
    tree_.Expand(group);
    // The new channel is taken to be the group's last child, which holds as long as ImportChannel
    // appends at the end. Without a download manager the fetch is skipped and the channel stays.
    if (tree_.m_pDownManager && FAILED(FetchChannel(tree_.GetLastChild(group), true)))
        CRssFolderView::ReportFailure("CRssFolderView::OnNewChannel", &tree_);
}

void CRssFolderCommands::OnProperties()
{
    FeedNode& node = tree_.Node(tree_.GetSelection());
    CRssChannelAttribDlg dialog(&tree_, node.ChannelObject);
    if (dialog.ShowModal() != wxID_OK)
        return;
    IRssChannel* channel = node.ChannelObject;
    // The values are written one by one and the first failure ends the chain. If the feed address
    // is refused, the new name and description are already stored, while the home page and
    // interval are not touched.
    HRESULT hr = channel->put_Name(dialog.Title());
    if (SUCCEEDED(hr))
        hr = channel->put_Description(dialog.Description());
    if (SUCCEEDED(hr))
        hr = channel->put_RssUrl(dialog.RssUrl());
    if (SUCCEEDED(hr))
        hr = channel->put_HtmlUrl(dialog.HtmlUrl());
    if (SUCCEEDED(hr)) {
        if (dialog.IntervalChecked()) {
            if (tree_.m_pDownManager)
                tree_.m_pDownManager->AddChannel(channel);
            hr = channel->put_IntervalTime(dialog.Interval());
            if (SUCCEEDED(hr))
                hr = channel->put_ItemMax(dialog.ItemMax());
        } else {
            // Zero is how "no automatic update" is stored; the dialog shows it as an unticked box
            // the next time.
            hr = channel->put_IntervalTime(0);
        }
    }
    if (FAILED(hr))
        CRssFolderView::ReportFailure("CRssFolderView::OnProperties", &tree_);
}

void CRssFolderCommands::OnDelete()
{
    const wxTreeItemId item = tree_.GetSelection();
    if (wxMessageBox(Wx("确实要删除选中项吗？"), Wx("消息"), wxYES_NO | wxICON_QUESTION, &tree_) != wxYES)
        return;
    // A copy, so the object pointers stay held after EraseSubtreeNodes has removed the node from
    // the table.
    const FeedNode node = tree_.Node(item);
    // A group without a folder object has nothing to delete in the engine and counts as a success.
    const HRESULT hr = node.Kind == 1 ? node.ChannelObject->Delete()
                                      : (node.FolderObject ? node.FolderObject->Delete() : S_OK);
    if (FAILED(hr))
        CRssFolderView::ReportFailure("CRssFolderView::OnDelete", &tree_);
    // The shown channel goes with its item or its group: the list and the
    // item view must not keep showing it.
    bool showsDeleted = false;
    // This has to run before the nodes are erased, since it compares their channel objects with
    // the shown one.
    tree_.ForEachItem(item, [&](wxTreeItemId below) {
        const FeedNode& n = tree_.Node(below);
        showsDeleted = showsDeleted || (n.Kind == 1 && CRssFolderView::SameObject(n.ChannelObject, tree_.m_pCurChannel));
    });
    if (showsDeleted) {
        tree_.m_pCurChannel = nullptr;
        tree_.ClearViews();
    }
    ForgetCutWithin(item);
    tree_.EraseSubtreeNodes(item);
    tree_.Delete(item);
}

void CRssFolderCommands::OnPaste()
{
    wxTreeItemId target = tree_.GetSelection();
    // A channel cannot hold anything, so pasting onto one means pasting into its group.
    if (tree_.Node(target).Kind == 1)
        target = tree_.GetItemParent(target);
    const wxTreeItemId cut = cutItem_;
    // The cut is used up before the outcome is known: a paste that is refused or fails needs a new
    // cut.
    cutItem_ = wxTreeItemId();
    const FeedNode* moved = tree_.FindNode(cut);
    const FeedNode* into = tree_.FindNode(target);
    PasteState state;
    state.cutItem = cut.IsOk() && moved;
    state.cutIsTarget = cut == target;
    state.cutKind = moved ? moved->Kind : -1;
    state.targetFolder = into && into->FolderObject;
    state.sameFolder = moved && into && CRssFolderView::SameObject(moved->FolderObject, into->FolderObject);
    // `moved` and `into` are dereferenced below without a test, so DecidePaste has to answer
    // kNothing whenever cutItem or targetFolder is false.
    const PasteAction action = DecidePaste(state);
    if (action == PasteAction::kNothing)
        return;
    // A copy, because the node table changes below: the new item gets its node and the cut item's
    // nodes are erased.
    const FeedNode node = *moved;
    IRssFolder* targetFolder = into->FolderObject;
    // The engine moves the object first. On failure the tree has not been touched and still shows
    // the old place.
    const HRESULT hr = action == PasteAction::kMoveChannel ? node.ChannelObject->put_Parent(targetFolder)
                                                           : node.FolderObject->put_Parent(targetFolder);
    if (FAILED(hr)) {
        CRssFolderView::ReportFailure("CRssFolderView::OnPaste", &tree_);
        return;
    }
    // A tree item cannot be moved to another parent, so the object is added again under the
    // target, and the old item goes only once the new one is there. A group is rebuilt from its
    // folder by AddFolder.
    if (action == PasteAction::kMoveChannel) {
        const wxTreeItemId item =
            tree_.AppendItem(target, Wx(CRssFolderView::ChannelName(node.ChannelObject)), CRssFolderView::kImageChannel);
        tree_.Node(item) = node;
    } else {
        tree_.AddFolder(node.FolderObject, target);
    }
    tree_.EraseSubtreeNodes(cut);
    tree_.Delete(cut);
    tree_.Expand(target);
}

void CRssFolderCommands::OnFetch(bool fetch)
{
    IRssDownManager* downloads = tree_.m_pDownManager;
    if (!downloads)
        return;
    const wxTreeItemId item = tree_.GetSelection();
    FeedNode& node = tree_.Node(item);
    HRESULT hr = S_OK;
    // Stopping also puts the plain channel image back; starting only sets the flag and leaves the
    // image alone.
    const auto markSubtree = [this](wxTreeItemId top, bool fetching) {
        tree_.ForEachItem(top, [&](wxTreeItemId below) {
            FeedNode& n = tree_.Node(below);
            n.Fetching = fetching ? 1 : 0;
            if (n.Kind == 1 && !fetching)
                tree_.SetItemImage(below, CRssFolderView::kImageChannel);
        });
    };
    if (node.Kind == 1) {
        hr = FetchChannel(item, fetch);
    } else if (tree_.IsRoot(item)) {
        wxTreeItemIdValue cookie;
        // The root is not handed to the download manager as one folder, so its groups go one by
        // one until a call fails. Channels and groups still without a folder are passed over.
        for (wxTreeItemId child = tree_.GetFirstChild(item, cookie); child.IsOk() && SUCCEEDED(hr);
             child = tree_.GetNextChild(item, cookie)) {
            FeedNode& group = tree_.Node(child);
            if (group.Kind != 0 || !group.FolderObject)
                continue;
            markSubtree(child, fetch);
            hr = fetch ? downloads->AddFolder(group.FolderObject) : downloads->RemoveFolder(group.FolderObject);
        }
    } else if (node.FolderObject) {
        markSubtree(item, fetch);
        hr = fetch ? downloads->AddFolder(node.FolderObject) : downloads->RemoveFolder(node.FolderObject);
    }
    if (FAILED(hr))
        CRssFolderView::ReportFailure("CRssFolderView::OnFetch", &tree_);
}

// Uses the download manager without testing it; OnNewChannel and OnFetch both make sure that it
// exists before they call.
HRESULT CRssFolderCommands::FetchChannel(wxTreeItemId item, bool fetch)
{
    FeedNode& node = tree_.Node(item);
    node.Fetching = fetch ? 1 : 0;
    if (!fetch)
        tree_.SetItemImage(item, CRssFolderView::kImageChannel);
    IRssDownManager* downloads = tree_.m_pDownManager;
    return fetch ? downloads->AddChannel(node.ChannelObject) : downloads->RemoveChannel(node.ChannelObject);
}

void CRssFolderCommands::OnRefresh()
{
    // A group still being named goes with the items it was not yet made
    // from: ending its edit here makes nothing.
    tree_.newGroup_ = false;
    // Items, nodes and the cut go together: nodes are found by item id, and an id kept from before
    // would refer to a deleted item.
    tree_.DeleteAllItems();
    tree_.nodes_.clear();
    cutItem_ = wxTreeItemId();
    tree_.timer_.Stop();
    tree_.Fill();
    // The shown channel is remembered by its number, as its item is rebuilt. Zero means there was
    // none, and the views are cleared, as they are when the number is no longer found.
    ULONG id = 0;
    if (tree_.m_pCurChannel)
        tree_.m_pCurChannel->get_ID(&id);
    tree_.m_pCurChannel = nullptr;
    if (id == 0 || !tree_.SelectChannel(id))
        tree_.ClearViews();
}

void CRssFolderCommands::OnRssExport()
{
    const wxTreeItemId selected = tree_.GetSelection();
    // With the root or nothing selected the name stays empty, and ExportFileName is left to
    // propose a file name from that.
    const bool named = selected.IsOk() && selected != tree_.GetRootItem();
    const std::string name = named ? tree_.NodeName(selected) : std::string();
    wxFileDialog dialog(&tree_, wxEmptyString, wxEmptyString, Wx(ExportFileName(name)), Wx("OPML文件(*.opml)|*.opml"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    try {
        // Save reports failure by raising CComError, so the message of completion below is reached
        // only when it returned normally.
        CRssOpmlExport(tree_).Save(tree_.GetSelection(), dialog.GetPath().utf8_string());
    } catch (const CComError& error) {
        TakeErrorInfo();
        TRACE_LOG(TraceLevel::Exception, "%s[Exception:%d]", error.Description().c_str(), 7);
        ShowExceptionBox(error.Description(), &tree_);
        return;
    }
    ShowMessageBox("", "导出完成", "", &tree_, "消息", MB_OK | MB_ICONINFORMATION);
}

void CRssFolderCommands::OnRssImport()
{
    tree_.namingChannel_ = false;
    // The tree is passed twice, once as the parent window and once as the target of the import. By
    // the time ShowModal returns wxID_OK the channels are already in; only the summary is left to
    // show.
    CImportRssDlg dialog(&tree_, &tree_);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Channels already there or refused were said one by one as they came.
    if (dialog.ImportedCount() > 0)
        ShowMessageBox("", "导入完成", "", &tree_, "消息", MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox("", "没有导入任何频道。", "", &tree_, "消息", MB_OK | MB_ICONWARNING);
}
