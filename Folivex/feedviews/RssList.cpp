/*
 * Shows a channel's items as rows grouped by day and carries out reading, marking and deleting on
 * them. Window messages bring in a channel, a theme or a command; ShowChannel turns the items into
 * records, the model owns and groups them, and the control draws them from the model. Item rows
 * are identified by the address of their record, so the groups must be rebuilt whenever records
 * are dropped. showing_ is set while the code itself changes rows or selection, which keeps
 * OnSelection from treating that as a click. Changes of read state go to the engine item first and
 * then to the record, after which the folder view is asked to refresh its label.
 */
#include "Folivex/feedviews/RssList.h"
#include "SRC/WxText.h"

#include <wx/stattext.h>

#include <algorithm>
#include <map>

#include <wx/menu.h>

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/feedviews/FeedViewRules.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ContainView.h"
#include "Folivex/ui/ExceptionBox.h"
#include "Folivex/ui/ReportColours.h"
#include "Folivex/ui/RibbonTheme.h"
#include "Platform/ComError.h"
#include "Platform/OleDate.h"
#include "SRC/TraceLog.h"

using namespace FeedViewRules;

namespace {

// A failed read or a value of another type gives an empty string, so one missing field doesn't
// stop the channel from loading.
std::string TextValue(IRssItem* item, RI_Field field)
{
    Variant value;
    if (FAILED(item->get_Value(field, &value)) || value.Type() != VT_BSTR)
        return {};
    return value.StringValue();
}

// Like TextValue, but 0.0 stands for a missing date.
double DateValue(IRssItem* item, RI_Field field)
{
    Variant value;
    if (FAILED(item->get_Value(field, &value)) || value.Type() != VT_DATE)
        return 0.0;
    return value.DoubleValue();
}

} // namespace

bool CRssRecord::MarkRead()
{
    if (read)
        return false;
    // Despite its name, emNoRead is the state of an item that has been read; ShowChannel reads it
    // the same way. The call throws before the flag changes, so a failure leaves record and item
    // in agreement.
    ThrowIfFailed(item->put_State(emNoRead), IRssItem::kIID);
    read = true;
    return true;
}

bool CRssRecord::MarkUnread()
{
    if (!read)
        return false;
    ThrowIfFailed(item->put_State(static_cast<RI_STATE>(0)), IRssItem::kIID);
    read = false;
    return true;
}

// The rows by day group, in the order of the keys; a group row's item is its
// index + 1 in the group list, an item row's is its record.
class CRssListModel : public wxDataViewModel {
public:
    struct Group {
        std::string key;
        std::vector<CRssRecord*> rows;
    };

    // Assigning the new records destroys the old ones, and groups_ still points at those until
    // Regroup has run.
    void Reset(std::vector<std::unique_ptr<CRssRecord>> records)
    {
        records_ = std::move(records);
        Regroup();
    }

    explicit CRssListModel(const CReportListPaintManager& paint) : paint_(paint) {}

    // The map sorts the groups by key text, while rows inside a group keep the order in which the
    // channel delivered them. Each group comes from at least one record, so none is empty.
    void Regroup()
    {
        std::map<std::string, Group> byKey;
        for (const auto& record : records_) {
            Group& group = byKey[record->key];
            group.key = record->key;
            group.rows.push_back(record.get());
        }
        groups_.clear();
        for (auto& [key, group] : byKey)
            groups_.push_back(std::move(group));
        // Item rows alternate their colours inside their day group.
        places_.clear();
        // Groups of 3 and 2 rows are numbered 0, 1, 2 and 0, 1, so each day starts with the same
        // row colour.
        for (const Group& group : groups_)
            for (std::size_t i = 0; i < group.rows.size(); ++i)
                places_[group.rows[i]] = static_cast<int>(i);
        // Makes the control forget its items and ask the model again; ShowChannel and Populate
        // expand the groups afterwards.
        Cleared();
    }

    // Destroys the record, while groups_ and places_ go on naming it until Regroup runs.
    // DeleteSelected leaves that to Populate after its loop.
    void Remove(CRssRecord* record)
    {
        records_.erase(std::remove_if(records_.begin(), records_.end(),
                                      [&](const auto& owned) { return owned.get() == record; }),
                       records_.end());
    }

    const std::vector<Group>& Groups() const { return groups_; }
    bool Empty() const { return records_.empty(); }

    // Group ids are small numbers and record ids are heap addresses, so the value alone tells them
    // apart, for up to 1024 groups. The invisible root has id 0 and passes as well, so code that
    // must tell it from a group checks IsOk first.
    static bool IsGroup(const wxDataViewItem& item) { return reinterpret_cast<std::uintptr_t>(item.GetID()) <= 1024; }
    wxDataViewItem GroupItem(std::size_t index) const
    {
        // Group 0 gets id 1, because id 0 is the invisible root.
        return wxDataViewItem(reinterpret_cast<void*>(static_cast<std::uintptr_t>(index + 1)));
    }
    static CRssRecord* Record(const wxDataViewItem& item)
    {
        return item.IsOk() && !IsGroup(item) ? static_cast<CRssRecord*>(item.GetID()) : nullptr;
    }

    // The rows as shown, group rows included.
    std::vector<wxDataViewItem> Rows() const
    {
        // Groups with 2 and 1 items give five rows: captions at 0 and 3, items at 1, 2 and 4. Row
        // numbers elsewhere in the class count this way.
        std::vector<wxDataViewItem> rows;
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            rows.push_back(GroupItem(g));
            for (CRssRecord* record : groups_[g].rows)
                rows.emplace_back(record);
        }
        return rows;
    }

    unsigned int GetColumnCount() const override { return 5; }
    wxString GetColumnType(unsigned int) const override { return "string"; }

    void GetValue(wxVariant& variant, const wxDataViewItem& item, unsigned int column) const override
    {
        if (IsGroup(item)) {
            const std::size_t index = reinterpret_cast<std::uintptr_t>(item.GetID()) - 1;
            // The caption stands in the subject column and the other cells of a group row stay
            // empty. For the root the index wraps to a huge number and fails the bounds check.
            variant = column == 1 && index < groups_.size()
                          ? Wx("日期: " + DayGroupCaption(groups_[index].key))
                          : wxString();
            return;
        }
        const CRssRecord* record = Record(item);
        switch (column) {
        case 0:
            variant = record->read ? wxString() : Wx("●");
            break;
        case 1:
            variant = Wx(record->title);
            break;
        case 2:
            variant = Wx(record->received);
            break;
        case 3:
            variant = Wx(record->published);
            break;
        default:
            variant = Wx(record->key);
            break;
        }
    }
    bool SetValue(const wxVariant&, const wxDataViewItem&, unsigned int) override { return false; }

    bool GetAttr(const wxDataViewItem& item, unsigned int, wxDataViewItemAttr& attr) const override
    {
        CRssRecord* record = Record(item);
        attr.SetColour(ReportColour(paint_.GetTextColor()));
        if (record) {
            // A record without a place is coloured like the first row of a group. Group rows get
            // no background of their own.
            const auto place = places_.find(record);
            attr.SetBackgroundColour(ReportColour(paint_.GetRowBackColor(place == places_.end() ? 0 : place->second)));
        }
        if (IsGroup(item) || (record && !record->read))
            attr.SetBold(true);
        return true;
    }

    wxDataViewItem GetParent(const wxDataViewItem& item) const override
    {
        if (!item.IsOk() || IsGroup(item))
            return wxDataViewItem();
        // Searches the groups one by one, so the cost grows with the number of items. A record
        // found in no group is reported as lying under the root.
        for (std::size_t g = 0; g < groups_.size(); ++g)
            if (std::find(groups_[g].rows.begin(), groups_[g].rows.end(), Record(item)) != groups_[g].rows.end())
                return GroupItem(g);
        return wxDataViewItem();
    }
    bool IsContainer(const wxDataViewItem& item) const override { return !item.IsOk() || IsGroup(item); }
    // Without this the control would draw only the expander column of a group row, and the caption
    // in column 1 would be missing.
    bool HasContainerColumns(const wxDataViewItem&) const override { return true; }
    unsigned int GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const override
    {
        if (!item.IsOk()) {
            for (std::size_t g = 0; g < groups_.size(); ++g)
                children.Add(GroupItem(g));
            return static_cast<unsigned int>(groups_.size());
        }
        // An item row lands here with its address as the index, which is far beyond the group
        // count, and so has no children.
        const std::size_t index = reinterpret_cast<std::uintptr_t>(item.GetID()) - 1;
        if (index >= groups_.size())
            return 0;
        for (CRssRecord* record : groups_[index].rows)
            children.Add(wxDataViewItem(record));
        return static_cast<unsigned int>(groups_[index].rows.size());
    }

private:
    // Refers to the paint manager of the list, so new theme colours reach GetAttr at the next
    // repaint without the model being told.
    const CReportListPaintManager& paint_;
    // Owns the records; the pointers in groups_, places_ and the item ids refer to these objects.
    std::vector<std::unique_ptr<CRssRecord>> records_;
    std::vector<Group> groups_;
    std::map<const CRssRecord*, int> places_;
};

// The model takes a reference to paint_, which is declared before model_ and so is constructed
// first. model_ adopts the reference count the new object starts with, and AssociateModel adds one
// for the control.
CRssList::CRssList(wxWindow* parent, wxWindowID id)
    : wxDataViewCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxDV_MULTIPLE | wxDV_ROW_LINES | wxBORDER_NONE),
      messages_(this, WindowNumbers::RssList, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }),
      paint_(DesktopReportColors()),
      model_(new CRssListModel(paint_))
{
    AssociateModel(model_.get());
    AppendTextColumn("", 0, wxDATAVIEW_CELL_INERT, 35, wxALIGN_CENTER);
    AppendTextColumn(Wx("主题"), 1, wxDATAVIEW_CELL_INERT, 360, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE);
    // The time columns hold the widest time the list writes, in the font it
    // is drawn with, with the cell's margins.
    const int timeWidth = std::max(160, GetTextExtent(Wx(FeedViewRules::kWidestItemTime)).x + FromDIP(kTimeMargin));
    AppendTextColumn(Wx("接收时间"), 2, wxDATAVIEW_CELL_INERT, timeWidth, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    AppendTextColumn(Wx("发布时间"), 3, wxDATAVIEW_CELL_INERT, timeWidth, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    AppendTextColumn(Wx("日期"), 4, wxDATAVIEW_CELL_INERT, 1)->SetHidden(true);
    Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CRssList::OnSelection, this);
    Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &CRssList::OnContextMenu, this);
    Bind(wxEVT_CHAR_HOOK, &CRssList::OnKey, this);
    Bind(wxEVT_SET_FOCUS, &CRssList::OnFocus, this);
    // Shown in the list's place when the channel's last download was
    // refused and it holds no items.
    refusal_ = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize, wxST_NO_AUTORESIZE);
    refusal_->Hide();
    // The text is a sibling of the list, since a child would vanish along with the hidden list,
    // and it is sized here to fill the parent. Skip lets the parent's own size handling run too.
    parent->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        refusal_->SetSize(GetParent()->GetClientSize());
        event.Skip();
    });
    ApplyTheme(AppProfile().GetProfileInt(RibbonTheme::kProfileSection, RibbonTheme::kProfileEntry, 1));
}

void CRssList::ApplyTheme(int theme)
{
    tagListColor colors;
    GetOperateConfig().GetListColor(colors);
    paint_.SetListColor(colors);
    paint_.SetTheme(theme);
    paint_.RefreshMetrics();
    SetBackgroundColour(ReportColour(paint_.GetBackColor()));
    // Cell colours are fetched from paint_ while drawing, so a repaint is enough and the rows
    // needn't be rebuilt.
    Refresh();
}

// Defined here because releasing model_ needs the full CRssListModel type, which the header only
// declares.
CRssList::~CRssList() = default;

LRESULT CRssList::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_RSS_SHOW_CHANNEL:
        // The channel pointer is used only during the call and isn't kept.
        ShowChannel(wParam, reinterpret_cast<IRssChannel*>(lParam));
        return 0;
    case WM_RSS_CLEAR_LIST:
        Clear();
        return 0;
    case WM_THEME_CHANGED:
        ApplyTheme(static_cast<int>(wParam));
        return 0;
    case WM_COMMAND:
        return Execute(static_cast<int>(wParam)) ? 1 : 0;
    case WM_UPDATE_COMMAND_UI:
        // Answers for the list's own four commands; 0 tells the sender that the command isn't one
        // of them.
        switch (static_cast<int>(wParam)) {
        case kMarkRead:
        case kMarkUnread:
        case kMarkAllRead:
        case kDelete:
            return IsEnabled(static_cast<int>(wParam)) ? kCommandEnabled : kCommandDisabled;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

void CRssList::ReportFailure(const char* function)
{
    auto info = TakeErrorInfo();
    // The fixed text is used when there is no error information or its description is empty. The
    // function name goes to the trace only, not into the box.
    const std::string text = info && !info->description.empty() ? info->description : "函数运行产生COM异常";
    TRACE_LOG(TraceLevel::Exception, "%s[Exception:%d]", (std::string(function) + ":" + text).c_str(), 7);
    ShowExceptionBox(text, this);
}

void CRssList::ShowChannel(WPARAM flag, IRssChannel* channel)
{
    if (!channel)
        return;
    // The records are collected aside and handed to the model once all have been read, so a
    // failure halfway leaves the old list on screen.
    std::vector<std::unique_ptr<CRssRecord>> records;
    try {
        CComPtr<IRssItemCollection> items;
        ThrowIfFailed(channel->get_Items(&items), IRssChannel::kIID);
        std::int32_t count = 0;
        items->get_Count(&count);
        // Taken once, so all items are grouped against the same day even if midnight passes while
        // they load.
        const double today = OleDateNow();
        for (std::int32_t i = 0; i < count; ++i) {
            auto record = std::make_unique<CRssRecord>();
            ThrowIfFailed(items->get_Item(i, &record->item), IRssItemCollection::kIID);
            IRssItem* item = record->item;
            Variant id;
            item->get_Value(emITID, &id);
            // An item whose id can't be read as a number gets 0, the value ShowItem also receives
            // when there is nothing to show.
            record->id = static_cast<unsigned long>(id.ToInt64().value_or(0));
            record->title = TextValue(item, emTitle);
            record->link = TextValue(item, emLink);
            const double received = DateValue(item, emDownTime);
            record->received = FormatItemTime(received);
            record->published = FormatPublishedTime(DateValue(item, emPubDate));
            record->key = DayGroupKey(received, today);
            RI_STATE state{};
            item->get_State(&state);
            record->read = state == emNoRead;
            records.push_back(std::move(record));
        }
    } catch (const CComError&) {
        ReportFailure("CRssList::OnShowChannel");
        return;
    }
    showing_ = true;
    model_->Reset(std::move(records));
    for (std::size_t g = 0; g < model_->Groups().size(); ++g)
        Expand(model_->GroupItem(g));
    showing_ = false;
    std::string refusal;
    // The reason for a refusal is asked for only when there are no items; a channel with rows
    // shows them even if its last download was refused.
    if (model_->Empty())
        channel->get_FetchRefusal(&refusal);
    ShowRefusal(refusal);
    if (model_->Empty()) {
        ShowItem(0);
        return;
    }
    // Row 0 is the first caption and row 1 the first item. Flag 0 selects that item, other values
    // only the caption. SetFocusedRow keeps OnSelection quiet, so the item has to be shown
    // explicitly, and it isn't marked read here.
    SetFocusedRow(flag == 0 ? 1 : 0);
    if (flag == 0)
        ShowItem(model_->Groups().front().rows.front()->id);
}

// The empty refusal text also brings the list back if a refusal had taken its place.
void CRssList::Clear()
{
    model_->Reset({});
    ShowRefusal({});
}

std::string CRssList::RefusalText() const
{
    return refusal_->IsShown() ? refusal_->GetLabel().utf8_string() : std::string();
}

void CRssList::ShowRefusal(const std::string& text)
{
    refusal_->SetLabel(Wx(text));
    refusal_->SetSize(GetParent()->GetClientSize());
    // Exactly one of the two is shown, depending on whether there is text; RefusalText relies on
    // this.
    refusal_->Show(!text.empty());
    Show(text.empty());
}

void CRssList::ShowItem(unsigned long id)
{
    SendMessage(GetRegisteredWindow(WindowNumbers::RssView), WM_RSS_SHOW_ITEM, id, 0);
}

void CRssList::RefreshLabel()
{
    SendMessage(GetRegisteredWindow(WindowNumbers::RssFolderView), WM_RSS_REFRESH_LABEL, 0, 0);
}

int CRssList::GetRowCount() const
{
    return static_cast<int>(model_->Rows().size());
}

int CRssList::GetFocusedRow() const
{
    const wxDataViewItem current = GetCurrentItem();
    const auto rows = model_->Rows();
    const auto found = std::find(rows.begin(), rows.end(), current);
    // -1 means that no row is current, or that the current item isn't among the model's rows.
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

CRssRecord* CRssList::GetRecord(int row) const
{
    const auto rows = model_->Rows();
    return row >= 0 && row < static_cast<int>(rows.size()) ? CRssListModel::Record(rows[row]) : nullptr;
}

// Ignores a row out of range. It clears showing_ at the end and doesn't restore an earlier value,
// so it belongs outside other stretches that set the flag, and callers must call ShowItem
// themselves.
void CRssList::SetFocusedRow(int row)
{
    const auto rows = model_->Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    showing_ = true;
    UnselectAll();
    SetCurrentItem(rows[row]);
    Select(rows[row]);
    EnsureVisible(rows[row]);
    showing_ = false;
}

void CRssList::Populate()
{
    model_->Regroup();
    for (std::size_t g = 0; g < model_->Groups().size(); ++g)
        Expand(model_->GroupItem(g));
}

std::vector<CRssRecord*> CRssList::SelectedRecords() const
{
    wxDataViewItemArray selected;
    GetSelections(selected);
    std::vector<CRssRecord*> records;
    // Caption rows have no record and drop out, so selecting a caption doesn't stand for the items
    // below it.
    for (const wxDataViewItem& item : selected)
        if (CRssRecord* record = CRssListModel::Record(item))
            records.push_back(record);
    return records;
}

void CRssList::OnSelection(wxDataViewEvent& event)
{
    if (showing_)
        return;
    CRssRecord* record = CRssListModel::Record(event.GetItem());
    if (!record)
        return;
    ShowItem(record->id);
    // With Shift or Ctrl held the user is extending a selection, so the item is shown but stays
    // unread.
    if (wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_CONTROL))
        return;
    try {
        // Repaint and recount are needed only if the state changed; clicking an item already read
        // skips both.
        if (record->MarkRead()) {
            Refresh();
            RefreshLabel();
        }
    } catch (const CComError&) {
        ReportFailure("CRssList::OnReportItemClick");
    }
}

void CRssList::OnContextMenu(wxDataViewEvent&)
{
    wxMenu menu;
    // Menu item ids stay below 32767; the items carry their commands here.
    std::map<int, int> commands;
    for (const auto& [command, text] : {std::pair{kMarkRead, "标为已读"}, {kMarkUnread, "标为未读"}, {kDelete, "删除"}})
        commands[menu.Append(wxID_ANY, Wx(text))->GetId()] = command;
    // The handler refers to the local map, which works because PopupMenu returns only after the
    // menu is dismissed.
    menu.Bind(wxEVT_MENU, [this, &commands](wxCommandEvent& e) { Execute(commands[e.GetId()]); });
    PopupMenu(&menu);
}

void CRssList::OnKey(wxKeyEvent& event)
{
    if (event.ControlDown() && (event.GetKeyCode() == 'A' || event.GetKeyCode() == 'a')) {
        // Keeps OnSelection from showing an item and marking it read on account of the select-all.
        // The key is not passed on.
        showing_ = true;
        SelectAll();
        showing_ = false;
        return;
    }
    event.Skip();
}

void CRssList::OnFocus(wxFocusEvent& event)
{
    CommandRouting::NoteActiveView(WindowNumbers::RssList);
    event.Skip();
}

bool CRssList::IsEnabled(int command) const
{
    // Only marking everything read depends on the list having items; the other commands stay
    // enabled even with nothing selected.
    return command != kMarkAllRead || !model_->Empty();
}

bool CRssList::Execute(int command)
{
    switch (command) {
    case kMarkRead:
        MarkSelected(true);
        return true;
    case kMarkUnread:
        MarkSelected(false);
        return true;
    case kMarkAllRead:
        MarkAll();
        return true;
    case kDelete:
        DeleteSelected();
        return true;
    default:
        return false;
    }
}

void CRssList::MarkSelected(bool read)
{
    try {
        // Records already in the wanted state are left alone. The first failure ends the loop but
        // earlier changes stand, so the repaint and recount below run in either case.
        for (CRssRecord* record : SelectedRecords())
            read ? record->MarkRead() : record->MarkUnread();
    } catch (const CComError&) {
        ReportFailure("CRssList::OnMarkRead");
    }
    Refresh();
    RefreshLabel();
}

void CRssList::MarkAll()
{
    try {
        for (const auto& group : model_->Groups())
            for (CRssRecord* record : group.rows)
                record->MarkRead();
    } catch (const CComError&) {
        ReportFailure("CRssList::OnMarkAllRead");
    }
    Refresh();
    RefreshLabel();
}

void CRssList::DeleteSelected()
{
    // The selection is copied first, because the loop destroys records. An item is deleted in the
    // engine before its record goes; on a failure that record and the ones after it stay in the
    // list.
    const std::vector<CRssRecord*> records = SelectedRecords();
    for (CRssRecord* record : records) {
        if (FAILED(record->item->Delete())) {
            ReportFailure("CRssList::OnDelete");
            break;
        }
        model_->Remove(record);
    }
    Populate();
    const int rows = GetRowCount();
    if (rows == 0) {
        ShowItem(0);
    } else {
        // The last row is an item, as no group is empty: groups of 2 and 1 items give five rows,
        // and row 4 is the item of the second group.
        const int last = rows - 1;
        SetFocusedRow(last);
        if (CRssRecord* record = GetRecord(last)) {
            ShowItem(record->id);
            try {
                // SetFocusedRow muted OnSelection, so the newly shown item is marked read here.
                // The RefreshLabel below covers both the deletion and this change.
                if (record->MarkRead())
                    Refresh();
            } catch (const CComError&) {
                ReportFailure("CRssList::OnDelete");
            }
        }
    }
    RefreshLabel();
}

wxWindow* CreateRssListView(wxWindow* parent, wxWindowID id)
{
    // Callers get the container, not the list itself; the lambda creates the list as a child of
    // the window it is given.
    return new CContainView(parent, id, [](wxWindow* view, wxWindowID childId) { return new CRssList(view, childId); });
}
