#pragma once
// CRssList (window 23): the items of the channel chosen in the feed tree,
// grouped by the day they were received ("今天", "昨天", "前天", "更早",
// "未知"), unread rows bold. A click shows the item in the item view and
// marks it read; the list marks, unmarks and deletes items and tells the
// tree to recount the channel. A channel without items whose last download
// was refused shows the reason in the list's place. CRssListView is the pane
// that holds it.

#include <memory>
#include <string>
#include <vector>

#include <wx/dataview.h>

#include "Folivex/ui/ReportListPaintManager.h"
#include "Platform/MessageWindow.h"
#include "rss/IRssChannel.h"
#include "rss/IRssCollections.h"
#include "rss/IRssItem.h"

class CRssListModel;
class wxStaticText;

// One item row.
struct CRssRecord {
    CComPtr<IRssItem> item;
    unsigned long id = 0;
    std::string title;
    std::string link;
    std::string received;
    std::string published;
    std::string key;
    bool read = false;

    // State 1 and the flag; false when it was read already.
    bool MarkRead();
    bool MarkUnread();
};

class CRssList : public wxDataViewCtrl {
public:
    enum Command : int { kMarkRead = 1282, kMarkUnread = 33211, kMarkAllRead = 33214, kDelete = 1276 };
    // A time column's room beside its text (both sides of the cell).
    static constexpr int kTimeMargin = 24;

    CRssList(wxWindow* parent, wxWindowID id);
    ~CRssList() override;

    // The rows as the report counts them: group rows and item rows in the
    // order shown.
    int GetRowCount() const;
    int GetFocusedRow() const;
    // The record of a row, null for a group row.
    CRssRecord* GetRecord(int row) const;
    void SetFocusedRow(int row);
    // Repaints the rows after their records changed.
    void Populate();

    bool Execute(int command);
    bool IsEnabled(int command) const;

    // The colours of the theme and of the configured list colours, which
    // every record list shares.
    void ApplyTheme(int theme);
    const CReportListPaintManager& GetPaintManager() const { return paint_; }
    // The text shown in the list's place, empty while the list shows.
    std::string RefusalText() const;

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void ShowChannel(WPARAM flag, IRssChannel* channel);
    void Clear();
    void ShowItem(unsigned long id);
    // A channel without items whose download was refused shows why.
    void ShowRefusal(const std::string& text);
    void RefreshLabel();
    std::vector<CRssRecord*> SelectedRecords() const;
    void OnSelection(wxDataViewEvent& event);
    void OnContextMenu(wxDataViewEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void MarkSelected(bool read);
    void MarkAll();
    void DeleteSelected();
    // Engine failures are reported; the list stays as it was.
    void ReportFailure(const char* function);

    Platform::MessageWindow messages_;
    CReportListPaintManager paint_;
    wxObjectDataPtr<CRssListModel> model_;
    bool showing_ = false;
    wxStaticText* refusal_ = nullptr;
};

// The upper pane of the feed page: a container whose only child is the list.
wxWindow* CreateRssListView(wxWindow* parent, wxWindowID id);
