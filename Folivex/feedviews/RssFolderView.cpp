/*
 * Keeps a tree control and the nodes_ map in step with the feed engine's folders and channels. The
 * first WM_ACTIVATE_PAGE fills the tree by walking the engine's collections and then reselects the
 * saved channel. After that a click sets m_pCurChannel and tells the item list what to show, while
 * download events arrive with a channel rather than an item, so they search nodes_ by COM identity
 * to find what to repaint. Commands from messages, the context menu and double clicks all go
 * through commands_. The import operations change the engine first and add a tree item only when
 * that succeeded.
 */
#include "Folivex/feedviews/RssFolderView.h"
#include "SRC/WxText.h"
#include "Folivex/feedviews/FeedTreeCommandRules.h"
#include "Folivex/feedviews/RssEventSink.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ExceptionBox.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/controls/FeedLabelEdit.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "SRC/TraceLog.h"

using namespace FeedViewRules;

namespace {

constexpr int kTimerId = 1;
// Automatic updates start this long after the tree was first filled, so the
// first page shows before any download begins.
constexpr int kAutoStartDelayMs = 5000;

std::string Text(const wxString& text)
{
    return text.utf8_string();
}

} // namespace

// COM guarantees one fixed pointer per object only for IUnknown, so two different interface
// pointers may still be the same channel and both sides are asked for IUnknown. Null equals
// nothing, not even another null: with no current channel the answer is false, and callers need no
// check of their own.
bool CRssFolderView::SameObject(IUnknown* a, IUnknown* b)
{
    if (!a || !b)
        return false;
    if (a == b)
        return true;
    CComPtr<IUnknown> left;
    CComPtr<IUnknown> right;
    a->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&left));
    b->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&right));
    // Without the test of left, two failed queries would leave two null pointers that compare
    // equal.
    return left && left == right;
}

std::string CRssFolderView::ChannelName(IRssChannel* channel)
{
    std::string name;
    channel->get_Name(&name);
    return name;
}

// Both counts start at 0, so a getter that fails without writing gives a zero in the label instead
// of a random number.
std::string CRssFolderView::CountedLabel(IRssChannel* channel)
{
    std::int32_t newCount = 0;
    std::int32_t itemCount = 0;
    channel->get_NewCount(&newCount);
    channel->get_ItemCount(&itemCount);
    return ChannelLabel(ChannelName(channel), newCount, itemCount);
}

// Meant to be called straight after the failed engine call, while the error information still
// belongs to it. A missing or empty description is replaced by a general text, so the box is never
// blank.
void CRssFolderView::ReportFailure(const char* function, wxWindow* owner)
{
    auto info = TakeErrorInfo();
    const std::string text = info && !info->description.empty() ? info->description : "函数运行产生COM异常";
    TRACE_LOG(TraceLevel::Exception, "%s[Exception:%d]", (std::string(function) + ":" + text).c_str(), 7);
    ShowExceptionBox(text, owner);
}

CRssFolderView::CRssFolderView(wxWindow* parent, wxWindowID id, CComPtr<IRssManager> manager,
                               Platform::Profile profile)
    : CLabelEditTree(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE | wxBORDER_NONE),
      messages_(this, WindowNumbers::RssFolderView, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }),
      manager_(std::move(manager)),
      profile_(std::move(profile)),
      timer_(this, kTimerId)
{
    // The order of the pictures must match the image enum in the header, as SetItemImage and
    // AppendItem take the position: wxART_GO_DOWN is third, index 2, which is kImageFetching.
    auto* images = new wxImageList(16, 16, true, 5);
    const wxArtID art[] = {wxART_FOLDER, wxART_NORMAL_FILE, wxART_GO_DOWN, wxART_FOLDER_OPEN, wxART_HARDDISK};
    for (const wxArtID& id : art)
        images->Add(wxArtProvider::GetBitmap(id, wxART_OTHER, wxSize(16, 16)));
    // The tree owns the list from here on and deletes it, so nothing else may.
    AssignImageList(images);

    // The sink is given a bare pointer to this view, which is why the destructor has to call
    // Forget. A cookie_ of 0 means not advised, and the destructor then skips Unadvise.
    if (manager_ && manager_->get_DownManager(&m_pDownManager) == S_OK && m_pDownManager) {
        sink_ = MakeComObject<CRssEventSink>(this);
        if (FAILED(m_pDownManager->Advise(sink_, &cookie_)))
            cookie_ = 0;
    }
    labelEditor_ = std::make_unique<CFeedLabelEditor>(*this, editedItem_, newGroup_);
    // Bound after the editor's handlers, so this one runs first.
    Bind(wxEVT_TREE_END_LABEL_EDIT, &CRssFolderCommands::OnEndLabelEdit, &commands_);
    Bind(wxEVT_LEFT_DOWN, &CRssFolderView::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CRssFolderView::OnDoubleClick, this);
    Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CRssFolderView::OnRightClick, this);
    // Expanding and collapsing share one handler, which asks the tree for the item's state instead
    // of looking at the event type.
    Bind(wxEVT_TREE_ITEM_EXPANDED, &CRssFolderView::OnExpanded, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &CRssFolderView::OnExpanded, this);
    Bind(wxEVT_SET_FOCUS, &CRssFolderView::OnFocus, this);
    Bind(wxEVT_TIMER, &CRssFolderView::OnTimer, this, kTimerId);
}

// The timer stops first, so it cannot start the download manager again. The sink is detached
// before Unadvise and Stop, so an event raised while downloads are being stopped finds no view to
// call.
CRssFolderView::~CRssFolderView()
{
    timer_.Stop();
    if (sink_)
        sink_->Forget();
    if (m_pDownManager) {
        if (cookie_)
            m_pDownManager->Unadvise(cookie_);
        m_pDownManager->Stop(VARIANT_TRUE);
    }
    // After a click on a group there is no current channel. Nothing is written then, and the id
    // saved earlier stays in the profile.
    if (m_pCurChannel) {
        ULONG id = 0;
        m_pCurChannel->get_ID(&id);
        profile_.WriteProfileInt("SelRssChannel", "ID", static_cast<int>(id));
    }
}

// Answers the numbered window's messages. For WM_COMMAND the result tells whether the command is
// the tree's, not whether it did anything: a disabled one still answers 1.
LRESULT CRssFolderView::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_ACTIVATE_PAGE:
        if (!filled_) {
            Fill();
            RestoreSavedChannel();
        }
        // The page opens with the tree's selection shown: the ribbon offers
        // the tree's commands before the tree has been clicked.
        CommandRouting::NoteActiveView(WindowNumbers::RssFolderView);
        return 0;
    case WM_RSS_REFRESH_LABEL:
        RefreshLabels(m_pCurChannel);
        return 0;
    case WM_COMMAND:
        return Execute(static_cast<int>(wParam)) ? 1 : 0;
    case WM_UPDATE_COMMAND_UI:
        // Asked before IsEnabled so that 0 can mean "not the tree's command", apart from the
        // enabled and disabled answers.
        if (!IsTreeCommand(static_cast<int>(wParam)))
            return 0;
        return IsEnabled(static_cast<int>(wParam)) ? kCommandEnabled : kCommandDisabled;
    default:
        return 0;
    }
}

// Creates an entry when the item has none, with Kind -1, neither group nor channel. Use FindNode
// to look without inserting. The reference stays valid while other entries come and go, because
// std::map does not move its elements.
FeedNode& CRssFolderView::Node(wxTreeItemId item)
{
    return nodes_[item.GetID()];
}

// Expects a tree without a root, since it adds one and clears nothing. Without a manager, or when
// the folders cannot be read, the tree is left with the root alone.
void CRssFolderView::Fill()
{
    const wxTreeItemId root = AddRoot("RSS", kImageRoot);
    // The root is a group with no folder object. HoldsChannels refuses it for that reason, and
    // ImportGroup takes the missing folder as the sign to add to the manager itself.
    Node(root) = FeedNode{0, nullptr, nullptr, 0};
    CComPtr<IRssFolderCollection> folders;
    if (manager_ && SUCCEEDED(manager_->get_RootFolders(&folders)) && folders) {
        std::int32_t count = 0;
        folders->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IRssFolder> folder;
            // An element that cannot be read is left out and the rest still load; AddFolder does
            // the same with its channels and child groups.
            if (SUCCEEDED(folders->get_Item(i, &folder)))
                AddFolder(folder, root);
        }
    }
    Expand(root);
    // This start passes VARIANT_FALSE; OnTimer makes the second one with VARIANT_TRUE after the
    // delay.
    if (m_pDownManager)
        m_pDownManager->Start(VARIANT_FALSE);
    // Automatic updates start once, a little after the first fill.
    if (!filled_)
        timer_.StartOnce(kAutoStartDelayMs);
    filled_ = true;
}

// Recurses depth first and puts a group's channels before its child groups: a group with two
// channels and one child group shows channel, channel, group.
void CRssFolderView::AddFolder(IRssFolder* folder, wxTreeItemId parent)
{
    std::string name;
    folder->get_Name(&name);
    const wxTreeItemId item = AppendItem(parent, Wx(name), kImageGroup);
    Node(item) = FeedNode{0, folder, nullptr, 0};
    CComPtr<IRssChannelCollection> channels;
    if (SUCCEEDED(folder->get_Channels(&channels)) && channels) {
        std::int32_t count = 0;
        channels->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IRssChannel> channel;
            if (SUCCEEDED(channels->get_Item(i, &channel)))
                AddChannelItem(channel, item, true);
        }
    }
    CComPtr<IRssFolderCollection> children;
    if (SUCCEEDED(folder->get_ChildFolders(&children)) && children) {
        std::int32_t count = 0;
        children->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IRssFolder> child;
            if (SUCCEEDED(children->get_Item(i, &child)))
                AddFolder(child, item);
        }
    }
}

// The node is stored right after the item is appended, because the searches by id or channel go
// through nodes_ and would miss an item without one. Without counts the label is the bare name,
// until RefreshLabels or OnChannelFinish writes the counted one.
wxTreeItemId CRssFolderView::AddChannelItem(IRssChannel* channel, wxTreeItemId parent, bool withCounts)
{
    const wxTreeItemId item =
        AppendItem(parent, Wx(withCounts ? CountedLabel(channel) : ChannelName(channel)), kImageChannel);
    Node(item) = FeedNode{1, nullptr, channel, 0};
    return item;
}

// Works only after Fill, as it searches nodes_. The list is told here explicitly, because
// selecting by code does not pass through OnLeftDown, which does it for a click.
bool CRssFolderView::SelectChannel(unsigned long id)
{
    for (auto& [key, node] : nodes_) {
        ULONG nodeId = 0;
        if (node.Kind == 1 && node.ChannelObject && SUCCEEDED(node.ChannelObject->get_ID(&nodeId)) && nodeId == id) {
            const wxTreeItemId item(key);
            SelectItem(item);
            EnsureVisible(item);
            m_pCurChannel = node.ChannelObject;
            ShowChannel(m_pCurChannel, 0);
            return true;
        }
    }
    return false;
}

void CRssFolderView::RestoreSavedChannel()
{
    // 0 is both the default and the mark for no saved channel, so it is never searched for.
    const int id = profile_.GetProfileInt("SelRssChannel", "ID", 0);
    if (id != 0)
        SelectChannel(static_cast<unsigned long>(id));
}

// The channel travels as a bare pointer with no reference added for the receiver. The flag is 0
// when a channel is chosen and 1 when OnChannelFinish shows the current one again.
void CRssFolderView::ShowChannel(IRssChannel* channel, WPARAM flag)
{
    SendMessage(GetRegisteredWindow(WindowNumbers::RssList), WM_RSS_SHOW_CHANNEL, flag,
                reinterpret_cast<LPARAM>(channel));
}

void CRssFolderView::ClearViews()
{
    SendMessage(GetRegisteredWindow(WindowNumbers::RssList), WM_RSS_CLEAR_LIST, 0, 0);
    SendMessage(GetRegisteredWindow(WindowNumbers::RssView), WM_RSS_SHOW_ITEM, 0, 0);
}

void CRssFolderView::RefreshLabels(IRssChannel* channel)
{
    if (!channel)
        return;
    const wxString label = Wx(CountedLabel(channel));
    // The search does not stop at the first match, so the label changes on every item that stands
    // for this channel.
    for (auto& [key, node] : nodes_)
        if (node.Kind == 1 && SameObject(node.ChannelObject, channel))
            SetItemText(wxTreeItemId(key), label);
}

// Appends to texts without clearing it and takes direct children only. These are labels as shown,
// so a channel's may carry counts.
void CRssFolderView::GetChildItemTexts(wxTreeItemId item, std::vector<std::string>& texts) const
{
    if (!item.IsOk())
        return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
        texts.push_back(Text(GetItemText(child)));
}

// An invalid selection is not the root and has no node, so it comes back as it is; callers must
// test the result with IsOk.
wxTreeItemId CRssFolderView::NewChannelGroup() const
{
    const wxTreeItemId selected = GetSelection();
    if (IsRoot(selected))
        return FindChildGroup(selected, FeedTreeCommandRules::kNewGroupName);
    const FeedNode* node = FindNode(selected);
    return node && node->Kind == 1 ? GetItemParent(selected) : selected;
}

bool CRssFolderView::IsChannelNameUsed(const std::string& name) const
{
    const wxTreeItemId group = NewChannelGroup();
    if (!group.IsOk())
        return false;
    std::vector<std::string> texts;
    GetChildItemTexts(group, texts);
    // Labels are reduced to names first, or a channel shown with its counts would never match.
    // Child groups are among the children too, so their names also count as used.
    for (const std::string& text : texts)
        if (NameFromLabel(text) == name)
            return true;
    return false;
}

// --- mouse and tree notifications -------------------------------------------

void CRssFolderView::OnLeftDown(wxMouseEvent& event)
{
    // Lets the tree's own handling of the click, such as selecting the item, go on as well.
    event.Skip();
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // A click on the expand button only opens or closes a group, so the current channel and the
    // views stay as they are.
    if (!item.IsOk() || (flags & wxTREE_HITTEST_ONITEMBUTTON))
        return;
    FeedNode& node = Node(item);
    if (node.Kind == 1) {
        // A click on the channel already shown does not load the list again.
        if (SameObject(node.ChannelObject, m_pCurChannel))
            return;
        m_pCurChannel = node.ChannelObject;
        ShowChannel(m_pCurChannel, 0);
        return;
    }
    m_pCurChannel = nullptr;
    ClearViews();
}

void CRssFolderView::OnRightClick(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk())
        return;
    // Selected before the menu is built, so that the enabling of its entries and the command
    // chosen later apply to the item under the pointer.
    SelectItem(item);
    const bool channel = Node(item).Kind == 1;
    wxMenu menu;
    // Menu item ids stay below 32767; the items carry their commands here.
    std::map<int, int> commands;
    const auto add = [&](int id, const char* text) {
        wxMenuItem* item = menu.Append(wxID_ANY, Wx(text));
        item->Enable(IsEnabled(id));
        commands[item->GetId()] = id;
    };
    if (channel) {
        add(kFetch, "收取");
        add(kStopFetch, "停止收取");
        menu.AppendSeparator();
        add(kMarkAllRead, "全部标记为已读");
        add(kRename, "重命名频道");
        add(kDelete, "删除频道");
        add(kCut, "剪切");
        menu.AppendSeparator();
        add(kProperties, "频道属性");
    } else {
        add(kFetch, "收取");
        add(kStopFetch, "停止收取");
        menu.AppendSeparator();
        // At the root a new channel goes into a group under it; a group
        // beside the root would be one under it too.
        add(kNewChannel, "新建频道");
        if (!IsRoot(item))
            add(kNewSiblingGroup, "新建同级频道组");
        add(kNewChildGroup, "新建下级频道组");
        if (!IsRoot(item)) {
            add(kRename, "重命名");
            add(kDelete, "删除频道组");
            add(kCut, "剪切");
            add(kPaste, "粘贴");
            menu.AppendSeparator();
            add(kImport, "导入(&I)...");
            add(kExport, "导出(&E)...");
        }
        add(kRefresh, "刷新");
    }
    // The command runs once the menu and the click are done with: a label
    // editor opened earlier loses its focus to the tree as the click ends,
    // which ends the edit at once.
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    // A dismissed menu returns an id that is not in the map, so nothing runs. The command is
    // captured by value because the map is gone by the time the call is made.
    if (const auto command = commands.find(chosen); command != commands.end())
        CallAfter([this, id = command->second] { Execute(id); });
}

void CRssFolderView::OnDoubleClick(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (item.IsOk() && Node(item).Kind == 1) {
        SelectItem(item);
        // Fetching 0 means idle, so the double click fetches; any other value makes it stop. The
        // event is not skipped for a channel, while elsewhere the tree handles the double click
        // itself.
        commands_.FetchOrStop(Node(item).Fetching == 0);
        return;
    }
    event.Skip();
}

void CRssFolderView::OnExpanded(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    // The root is left out because it keeps its own picture.
    if (item.IsOk() && !IsRoot(item) && Node(item).Kind == 0)
        SetItemImage(item, IsExpanded(item) ? kImageGroupOpen : kImageGroup);
}

void CRssFolderView::OnFocus(wxFocusEvent& event)
{
    CommandRouting::NoteActiveView(WindowNumbers::RssFolderView);
    event.Skip();
}

void CRssFolderView::OnTimer(wxTimerEvent&)
{
    timer_.Stop();
    if (m_pDownManager)
        m_pDownManager->Start(VARIANT_TRUE);
}

// --- commands and the import dialog's operations -----------------------------

FeedSelection CRssFolderView::Selection()
{
    return commands_.Selection();
}

bool CRssFolderView::IsEnabled(int command)
{
    return commands_.IsEnabled(command);
}

bool CRssFolderView::Execute(int command)
{
    return commands_.Execute(command);
}

// A channel cannot hold anything, so its parent stands in for it. The result can be the root,
// which ImportGroup accepts but ImportChannel refuses, or invalid when nothing is selected.
wxTreeItemId CRssFolderView::GetImportTarget(wxTreeItemId item)
{
    if (!item.IsOk())
        item = GetSelection();
    if (item.IsOk() && Node(item).Kind == 1)
        return GetItemParent(item);
    return item;
}

bool CRssFolderView::HoldsChannels(wxTreeItemId item) const
{
    const FeedNode* node = item.IsOk() ? FindNode(item) : nullptr;
    return node && node->Kind == 0 && node->FolderObject;
}

bool CRssFolderView::ImportChannel(const OutlineInfo& info, wxTreeItemId parent)
{
    // The callers pass a group and an address the user saw accepted.
    if (!HoldsChannels(parent) || !FeedAddressRefusal(info.XmlUrl).empty())
        return false;
    FeedNode& group = Node(parent);
    CComPtr<IRssChannel> channel;
    const HRESULT hr = group.FolderObject->AppendChannel(info.Title, info.XmlUrl, &channel);
    // Tested before the general failure because it has its own message. While namingChannel_ is
    // set the warning is shown plainly; otherwise the message names the address and carries the
    // don't-ask-again option, which suits an import that meets many known addresses.
    if (hr == RssLib::RSS_E_DUPLICATE) {
        if (namingChannel_)
            ShowMessageBox("", "RSS地址已经存在，添加未能成功。", "", this, "警告", MB_OK | MB_ICONWARNING);
        else
            ShowMessageBox("ChannelExist", "RSS地址 " + info.XmlUrl + " 已经存在，添加未能成功。", "", this, "提示",
                           MB_OK | MB_ICONINFORMATION | MB_DONT_ASK_AGAIN);
        return false;
    }
    if (FAILED(hr)) {
        ReportFailure("CRssFolderView::ImportChannel", this);
        return false;
    }
    channel->put_HtmlUrl(info.HtmlUrl);
    channel->put_Description(info.Description);
    // Negative values are raised to 0 before the cast, since -1 would turn into a huge unsigned
    // number.
    channel->put_IntervalTime(static_cast<ULONG>(std::max(info.IntervalTime, 0)));
    channel->put_ItemMax(static_cast<ULONG>(std::max(info.ItemMax, 0)));
    AddChannelItem(channel, parent, false);
    Expand(parent);
    return true;
}

// An invalid parent means the root. On failure the result is invalid and the tree is unchanged, so
// callers must check it before putting anything under it.
wxTreeItemId CRssFolderView::ImportGroup(const std::string& title, wxTreeItemId parent)
{
    const wxTreeItemId under = parent.IsOk() ? parent : GetRootItem();
    // A group of that name takes the imported one's outlines: importing a
    // file twice, or one that repeats a group, loses nothing.
    if (const wxTreeItemId same = FindChildGroup(under, title); same.IsOk())
        return same;
    CComPtr<IRssFolder> folder;
    const auto parentNode = nodes_.find(under.GetID());
    // Only a group with a folder object can take a child folder; under the root the manager
    // creates a top-level one.
    const HRESULT hr = parentNode != nodes_.end() && parentNode->second.FolderObject
                           ? parentNode->second.FolderObject->AddFolder(title, &folder)
                           : manager_->AddFolder(title, &folder);
    if (FAILED(hr)) {
        ReportFailure("CRssFolderView::ImportGroup", this);
        return wxTreeItemId();
    }
    const wxTreeItemId item = AppendItem(under, Wx(title), kImageGroup);
    Node(item) = FeedNode{0, folder, nullptr, 0};
    Expand(under);
    return item;
}

// Compares exact names from NodeName, not labels, so a group whose label is blank during an edit
// is still found. Only direct children are searched, and a channel of the same name is passed
// over.
wxTreeItemId CRssFolderView::FindChildGroup(wxTreeItemId parent, const std::string& name) const
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        const FeedNode* node = FindNode(child);
        if (node && node->Kind == 0 && NodeName(child) == name)
            return child;
    }
    return {};
}

// Has to run before the items are deleted, since it finds them by walking the tree. An entry left
// behind would later be turned back into an item that no longer exists. Erasing during the walk is
// fine because the walk does not read nodes_.
void CRssFolderView::EraseSubtreeNodes(wxTreeItemId item)
{
    ForEachItem(item, [this](wxTreeItemId below) { nodes_.erase(below.GetID()); });
}

// Only the start of a download changes the picture; OnChannelFinish puts the channel picture back.
void CRssFolderView::OnChannelChangeState(IRssChannel* channel, DownState state)
{
    if (state != emDowning)
        return;
    for (auto& [key, node] : nodes_)
        if (node.Kind == 1 && SameObject(node.ChannelObject, channel))
            SetItemImage(wxTreeItemId(key), kImageFetching);
}

void CRssFolderView::OnChannelFinish(IRssChannel* channel)
{
    const wxString label = Wx(CountedLabel(channel));
    for (auto& [key, node] : nodes_)
        if (node.Kind == 1 && SameObject(node.ChannelObject, channel)) {
            // Back to idle, so the next double click fetches again instead of stopping.
            node.Fetching = 0;
            SetItemImage(wxTreeItemId(key), kImageChannel);
            SetItemText(wxTreeItemId(key), label);
        }
    // The list is refreshed only if it shows this channel; with no current channel SameObject is
    // false.
    if (SameObject(channel, m_pCurChannel))
        ShowChannel(m_pCurChannel, 1);
}

// Never inserts, unlike Node. The pointer holds until that item's entry is erased.
const FeedNode* CRssFolderView::FindNode(wxTreeItemId item) const
{
    const auto found = item.IsOk() ? nodes_.find(item.GetID()) : nodes_.end();
    return found == nodes_.end() ? nullptr : &found->second;
}

std::string CRssFolderView::NodeName(wxTreeItemId item) const
{
    std::string name;
    if (const FeedNode* node = FindNode(item)) {
        // The engine's name comes first; when there is no object or the call fails, the name is
        // taken from the label.
        if (node->FolderObject && SUCCEEDED(node->FolderObject->get_Name(&name)))
            return name;
        if (node->ChannelObject && SUCCEEDED(node->ChannelObject->get_Name(&name)))
            return name;
    }
    return NameFromLabel(Text(GetItemText(item)));
}

wxWindow* CreateFeedFolderTree(wxWindow* parent, wxWindowID id, Platform::Profile profile)
{
    // If the manager does not offer IRssManager the pointer is null, and the tree then opens with
    // only its root and no download events.
    CComQIPtr<IRssManager> manager(GetSysManager()->m_pRssManager.Get());
    // The parent window owns the tree and deletes it, as wxWidgets does with child windows.
    auto* tree = new CRssFolderView(parent, id, CComPtr<IRssManager>(manager.Get()), std::move(profile));
    tree->Hide();
    return tree;
}
