#pragma once
// CRssOpmlExport: a node of the feed tree as an OPML file: a channel's
// outline in the body, or a group's outline with every group and channel
// below it, each channel with its addresses, description, interval and
// limit. Groups and channels are named as the feed engine keeps them.

#include <string>

#include <wx/treebase.h>

#include "rss/IOPML.h"
#include "rss/IRssChannel.h"

class CRssFolderView;
struct FeedNode;

class CRssOpmlExport {
public:
    explicit CRssOpmlExport(const CRssFolderView& tree) : tree_(tree) {}

    // Writes the node into the file; a CComError when it cannot.
    void Save(wxTreeItemId item, const std::string& path) const;

private:
    void AddItem(wxTreeItemId item, IOutline* parent) const;
    // A channel's properties, or a group's children as outlines.
    void FillOutline(wxTreeItemId item, const FeedNode& node, IOutline* outline) const;
    static void FillChannelOutline(IOutline* outline, IRssChannel* channel);

    const CRssFolderView& tree_;
};
