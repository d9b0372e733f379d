#pragma once
// CRssFolderView (window 19): the feed page's tree of feed groups (the feed
// engine's folders) and channels. It fills itself from the engine, drives
// the item list and the item view by messages and listens to the download
// manager's events, which arrive on the engine's threads and are carried
// over to the user-interface thread before any node is touched. Its
// commands (change, fetch and stop, import and export) are
// CRssFolderCommands'.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/timer.h>

#include "Folivex/feedviews/FeedViewRules.h"
#include "Folivex/feedviews/OutlineInfo.h"
#include "Folivex/feedviews/RssFolderCommands.h"
#include "Folivex/ui/controls/LabelEditTree.h"
#include "Platform/MessageWindow.h"
#include "Platform/Profile.h"
#include "rss/IOPML.h"
#include "rss/IRssManager.h"

class CFeedLabelEditor;
class CRssEventSink;

// One tree item's data.
struct FeedNode {
    int Kind = -1; // 0 group (the root is a group without folder), 1 channel
    CComPtr<IRssFolder> FolderObject;
    CComPtr<IRssChannel> ChannelObject;
    int Fetching = 0;
};

class CRssFolderView : public CLabelEditTree {
public:
    // Image indices.
    enum { kImageGroup, kImageChannel, kImageFetching, kImageGroupOpen, kImageRoot };

    CRssFolderView(wxWindow* parent, wxWindowID id, CComPtr<IRssManager> manager, Platform::Profile profile);
    ~CRssFolderView() override;

    // Operations of the import dialog. A channel keeps the outline's
    // interval and item limit; one of an address other than http(s) is not
    // added. ImportGroup answers the group of that name under `parent` when
    // there is one, else a new one. ImportChannel is true when it added the
    // channel; a refusal the user did not read already is said.
    wxTreeItemId GetImportTarget(wxTreeItemId item);
    // Whether `item` is a group, the only place a channel can go (the root
    // holds groups alone).
    bool HoldsChannels(wxTreeItemId item) const;
    bool ImportChannel(const OutlineInfo& info, wxTreeItemId parent);
    wxTreeItemId ImportGroup(const std::string& title, wxTreeItemId parent);
    void GetChildItemTexts(wxTreeItemId item, std::vector<std::string>& texts) const;
    // The group 新建频道 puts its channel into: the selected group, a
    // selected channel's group, at the root the group named
    // FeedTreeCommandRules::kNewGroupName (invalid when there is none yet).
    wxTreeItemId NewChannelGroup() const;
    // The new-channel dialog's check against the target group's names.
    bool IsChannelNameUsed(const std::string& name) const;

    // The download manager's events, on the user-interface thread.
    void OnChannelChangeState(IRssChannel* channel, DownState state);
    void OnChannelFinish(IRssChannel* channel);

    // Carries out a command (true when it is the tree's); its enabling.
    bool Execute(int command);
    bool IsEnabled(int command);
    FeedViewRules::FeedSelection Selection();

    // Selects the item of the channel with that id; false when there is none.
    bool SelectChannel(unsigned long id);
    IRssChannel* CurrentChannel() const { return m_pCurChannel; }
    // The data of an item; null for an item without.
    const FeedNode* FindNode(wxTreeItemId item) const;
    // The name of a group or channel as the feed engine keeps it: a label is
    // blank while its editor is open and a channel's carries counts. An item
    // without an engine object (the root, a group still being named) is
    // named by its label.
    std::string NodeName(wxTreeItemId item) const;

private:
    friend class CRssFolderCommands;

    static bool SameObject(IUnknown* a, IUnknown* b);
    static std::string ChannelName(IRssChannel* channel);
    // "%s(%d/%d)" of the channel's name, unread and all items.
    static std::string CountedLabel(IRssChannel* channel);
    // Engine failures inside a command: logged and shown, the tree unchanged.
    static void ReportFailure(const char* function, wxWindow* owner);

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Fill();
    void AddFolder(IRssFolder* folder, wxTreeItemId parent);
    wxTreeItemId AddChannelItem(IRssChannel* channel, wxTreeItemId parent, bool withCounts);
    void RestoreSavedChannel();
    FeedNode& Node(wxTreeItemId item);
    bool IsRoot(wxTreeItemId item) const { return item.IsOk() && item == GetRootItem(); }
    void ShowChannel(IRssChannel* channel, WPARAM flag);
    void ClearViews();
    void RefreshLabels(IRssChannel* channel);
    // Calls f on the item and every item below it.
    template<class F>
    void ForEachItem(wxTreeItemId item, F&& f)
    {
        if (!item.IsOk())
            return;
        f(item);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
            ForEachItem(child, f);
    }
    void EraseSubtreeNodes(wxTreeItemId item);
    // The group of that name among the children of `parent`; invalid when
    // there is none.
    wxTreeItemId FindChildGroup(wxTreeItemId parent, const std::string& name) const;

    void OnLeftDown(wxMouseEvent& event);
    void OnRightClick(wxTreeEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnExpanded(wxTreeEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnTimer(wxTimerEvent& event);

    Platform::MessageWindow messages_;
    CComPtr<IRssManager> manager_;
    Platform::Profile profile_;
    CComPtr<IRssDownManager> m_pDownManager;
    CComPtr<CRssEventSink> sink_;
    DWORD cookie_ = 0;
    wxTreeItemId editedItem_;
    CComPtr<IRssChannel> m_pCurChannel;
    std::map<wxTreeItemIdValue, FeedNode> nodes_;
    bool namingChannel_ = false;
    bool newGroup_ = false;
    bool filled_ = false;
    wxTimer timer_;
    std::unique_ptr<CFeedLabelEditor> labelEditor_;
    CRssFolderCommands commands_{*this};
};

// The feed tree as the left view creates it.
wxWindow* CreateFeedFolderTree(wxWindow* parent, wxWindowID id, Platform::Profile profile);
