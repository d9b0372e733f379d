#pragma once
// CImportRssDlg "导入RSS": reads an OPML file through the feed engine, lists
// its outlines as a tree with check boxes (ticking a channel ticks its
// groups, a group's box sets all below it) and imports the ticked ones into
// the feed tree, a group into the tree's group of the same name when there
// is one. A channel whose address is refused stays unticked, its reason
// beside the address.

#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/treebase.h>
#include <wx/treelist.h>

#include "Folivex/feedviews/FeedViewRules.h"
#include "Folivex/feedviews/OutlineInfo.h"
#include "Folivex/feedviews/OutlineRows.h"
#include "rss/IOPML.h"

class CRssFolderView;
class wxTextCtrl;

class CImportRssDlg : public wxDialog {
public:
    static constexpr int kPathId = 1153;
    static constexpr int kBrowseId = 1154;
    static constexpr int kReportId = 1156;

    CImportRssDlg(wxWindow* parent, CRssFolderView* tree);

    // Reads the file into the list; false (with the program's message) when
    // it yields no outlines.
    bool LoadFile(const std::string& path);
    // The import of OK, without closing: false when there is nothing to
    // import yet (a path typed in the box is read into the list instead).
    // Channels at the file's top level imported while the tree's root is
    // the target go to a group named after the file: the root holds no
    // channels.
    bool ImportTicked();
    // The channels the last import added.
    int ImportedCount() const { return imported_; }
    wxTreeListCtrl* Report() const { return report_; }

private:
    struct Row {
        wxTreeListItem item;
        OutlineInfo info;
        std::string refusal;
    };

    void OnBrowse(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnChecked(wxTreeListEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // False, with the file read or the program's message, when the list is
    // not yet the ticked outlines of the file the path box names.
    bool ReadyToImport();
    void ImportRow(std::size_t row, wxTreeItemId parent);
    // The group for channels that would go to the root, made on first use.
    wxTreeItemId FileGroup();
    int RowOf(wxTreeListItem item) const;

    CRssFolderView* tree_;
    wxTextCtrl* path_;
    // The file the list was read from (even when it yielded nothing).
    std::string loadedPath_;
    wxTreeListCtrl* report_;
    std::vector<Row> rows_;
    std::vector<FeedViewRules::TickNode> ticks_;
    int imported_ = 0;
    wxTreeItemId fileGroup_;
};
