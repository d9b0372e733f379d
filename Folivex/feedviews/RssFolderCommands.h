#pragma once
// CRssFolderCommands: the feed tree's commands and their enabling: new
// channel and groups, rename (the end of its label edit), delete,
// properties, fetch and stop, refresh, cut and paste, mark all read, OPML
// import and export. The decisions are FeedViewRules' and
// FeedTreeCommandRules'; this class carries them out on the tree, its nodes
// and the feed engine, and shows the commands' dialogs and messages.

#include <wx/treebase.h>

#include "Platform/ComBase.h"

#include "Folivex/feedviews/FeedViewRules.h"

class CRssFolderView;
class wxTreeEvent;

class CRssFolderCommands {
public:
    explicit CRssFolderCommands(CRssFolderView& tree) : tree_(tree) {}

    // Carries out a command: false when it is not the tree's. A disabled
    // command is the tree's and does nothing.
    bool Execute(int command);
    bool IsEnabled(int command);
    FeedViewRules::FeedSelection Selection();

    // Double click on a channel: fetch it, or stop it while it is fetched.
    void FetchOrStop(bool fetch) { OnFetch(fetch); }
    // The end of a label edit (rename and new group).
    void OnEndLabelEdit(wxTreeEvent& event);
    // An item is leaving the tree: a cut item inside it is forgotten.
    void ForgetCutWithin(wxTreeItemId item);
    void ForgetCut() { cutItem_ = wxTreeItemId(); }

private:
    void OnNewGroup(bool beside);
    void OnNewChannel();
    void OnProperties();
    void OnDelete();
    void OnPaste();
    void OnFetch(bool fetch);
    // Fetches the channel of the item, or stops it; the download manager's
    // answer.
    HRESULT FetchChannel(wxTreeItemId item, bool fetch);
    void OnRefresh();
    void OnRssExport();
    void OnRssImport();

    CRssFolderView& tree_;
    wxTreeItemId cutItem_;
};
