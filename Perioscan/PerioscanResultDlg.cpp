/*
 * Shows one page of a search's records with ticks, paging, a detail box and an import button. The
 * search holds the records, the choices and the current page; the panel mirrors them and passes
 * the user's actions on. Init must run before the first ShowPage, since it adds the columns. A
 * paging button then marks the host page busy and asks the search for a page, and ShowPage fills
 * the list and clears the mark. Rows are tied to records by the serial number in their item data.
 * The reduced form has no ticks, target folder or import.
 */
#include "Perioscan/PerioscanResultDlg.h"
#include "SRC/WxText.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IOnlineSearch.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Perioscan/EditMultiline.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanPlugin.h"
#include "Perioscan/PerioscanSearch.h"
#include "Perioscan/PluginMessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Guid.h"
#include "Platform/UserFolders.h"
#include "SRC/VariantToString.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Perioscan {

namespace {

// The folder every import falls back to, and the answers of the page's
// folder query that name no folder to import into: none, the root, and two
// of the engine's own nodes (5 and the recycle bin 99).
constexpr std::int32_t kDefaultFolder = 2;
constexpr std::int32_t kNoImportFolders[] = {0, 1, 5, 99};
// The folder chooser's options for an import target (the engine's value).
constexpr std::int32_t kImportChooserOptions = 0x10008;

// The values index kColumns, so both must keep the same order. They are also the list's column
// positions in the full form; the reduced form has no check column, and each position there is one
// lower.
enum Column { kCheckColumn, kSerialColumn, kTitleColumn, kAuthorColumn, kJournalColumn, kYearColumn };
struct ColumnInfo {
    const char* caption;
    int width;
    // Null for the columns that are not filled from a record field.
    const char* field;
};
// The year column shows the engine's publication year ("PubYear").
constexpr ColumnInfo kColumns[] = {
    {"选择", 30, nullptr}, {"序号", 30, nullptr}, {"题名", 200, "Title"},
    {"作者", 100, "Author"}, {"刊名", 100, "Magazine"}, {"年", 50, "PubYear"},
};

// The site writes this where a record has no value.
constexpr const char* kNoValue = "无";

// The count label before the count, while a search runs and after it failed.
constexpr const char* kCountCaption = "检索结果：";
constexpr const char* kSearchingText = "正在检索，请稍候……";
constexpr const char* kSearchFailedText = "检索失败";

// The paging row: 40 pixels after the count label, then 10 between its
// controls; the list sits 14 pixels from the top in the reduced form.
constexpr int kPagingGap = 40;
constexpr int kPagingSpacing = 10;
constexpr int kReducedListTop = 14;
constexpr int kListHeight = 270;
constexpr int kMargin = 8;
// A list cell's or caption's room beside its text.
constexpr int kCellMargin = 16;

// The whole text has to be a number that fits: "12" gives 12, while "12a", " 12" and an empty text
// give nothing.
std::optional<std::int32_t> FolderIdOf(const std::string& text)
{
    std::int32_t id = 0;
    const char* end = text.data() + text.size();
    if (const auto [stop, error] = std::from_chars(text.data(), end, id); error == std::errc() && stop == end)
        return id;
    return std::nullopt;
}

// A null database, a failed call and a missing folder all end in the same null pointer, so callers
// can chain their fallbacks with a plain test.
CComPtr<ILIFolder> FolderOf(IUserTable* database, std::int32_t id)
{
    CComPtr<ILIFolder> folder;
    if (database && (FAILED(database->GetFolder(id, &folder)) || !folder))
        folder = nullptr;
    return folder;
}

// A null record, a field that cannot be read and the site's "无" all give an empty text, so the
// cell stays blank.
std::string FieldText(IIORecord* record, const char* name)
{
    Variant value;
    if (!record || FAILED(record->GetField(name, &value)))
        return {};
    std::string text = VariantToString(value);
    return text == kNoValue ? std::string() : text;
}

CComPtr<IUserTable> DatabaseOf(IPluginTask* task)
{
    CComPtr<IUserTable> database;
    if (task)
        task->GetDatabase(&database);
    return database;
}

} // namespace

CPerioscanResultDlg::CPerioscanResultDlg(wxWindow* parent, PerioscanSearch& search, HWND hostPage, bool reduced)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      search_(search),
      hostPage_(hostPage),
      reduced_(reduced),
      paint_([this](int serial) {
          // Dividing after adding one less than the page size rounds up to the page of the serial.
          // If a page held 20 records, serial 20 would give 39 / 20 = 1 and serial 21 would give
          // 40 / 20 = 2.
          for (const RecordMapEntry& entry : search_.PageEntries((serial + kRecordsPerPage - 1) / kRecordsPerPage))
              if (entry.serial == serial)
                  return entry.imported;
          // A serial whose record the search does not hold counts as not imported.
          return false;
      }),
      messages_(this, [this](UINT message, WPARAM wParam, LPARAM lParam) { return OnMessage(message, wParam, lParam); })
{
    SetName("CPerioscanResultDlg");
    SetBackgroundColour(*wxWHITE);
    CreateControls();
}

CPerioscanResultDlg::~CPerioscanResultDlg() = default;

// Only makes the controls and ties their events: Init adds the columns and hides what the reduced
// form lacks, and LayoutControls sets the positions. The keyboard's tab order follows the order of
// creation, so moving a control here changes it.
void CPerioscanResultDlg::CreateControls()
{
    const auto named = [](wxWindow* window, const char* id) {
        window->SetName(id);
        return window;
    };
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SIMPLE);
    named(list_, "8002");
    checkPage_ = new wxCheckBox(this, wxID_ANY, W("全选当前页"));
    named(checkPage_, "8021");
    checkAll_ = new wxCheckBox(this, wxID_ANY, W("全选所有页"));
    named(checkAll_, "8022");
    import_ = new wxButton(this, wxID_ANY, W("导入"));
    named(import_, "8015");
    previous_ = new wxButton(this, wxID_ANY, W("上一页"));
    named(previous_, "8024");
    pageBox_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(40, -1)));
    // Room for a five-digit page number beside the box's own frame.
    pageBox_->SetInitialSize(pageBox_->GetSizeFromTextSize(pageBox_->GetTextExtent("00000").x));
    named(pageBox_, "1004");
    go_ = new wxButton(this, wxID_ANY, W("跳转"));
    named(go_, "8023");
    next_ = new wxButton(this, wxID_ANY, W("下一页"));
    named(next_, "8025");
    count_ = new wxStaticText(this, wxID_ANY, W(kCountCaption));
    named(count_, "8026");
    detail_ = new CEditMultiline(this);
    named(detail_, "1005");
    folderLabel_ = new wxStaticText(this, wxID_ANY, W("目标文件夹："));
    named(folderLabel_, "5024");
    folder_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(240, -1)), wxTE_READONLY);
    named(folder_, "15058");
    chooseFolder_ = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    named(chooseFolder_, "15059");
    note_ = new wxStaticText(this, wxID_ANY, W("标记为黄色的文献，表示已存在于数据库中！"));
    named(note_, "5025");

    for (wxStaticText* label : {count_, folderLabel_})
        label->SetBackgroundColour(*wxWHITE);
    // The note explains the colour of imported rows, so it takes its background from the same
    // source as the rows do.
    note_->SetBackgroundColour(CResultListPaintManager::ImportedColour());
    wxFont detailFont = GetFont();
    detailFont.SetPixelSize(wxSize(0, 14));
    detail_->SetFont(detailFont);

    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CPerioscanResultDlg::OnRowClicked, this);
    // These two events also come when the code ticks a row, not just the user; OnRowChecked tells
    // the cases apart by settingTicks_.
    list_->Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& event) { OnRowChecked(event, true); });
    list_->Bind(wxEVT_LIST_ITEM_UNCHECKED, [this](wxListEvent& event) { OnRowChecked(event, false); });
    checkPage_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheckPage(); });
    checkAll_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheckAllPages(); });
    import_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnImport(); });
    previous_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreviousPage(); });
    go_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGoToPage(); });
    next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNextPage(); });
    chooseFolder_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFolderForImport(); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skip lets the panel's normal size handling run as well.
        event.Skip();
        LayoutControls();
        detail_->Refresh();
    });
}

void CPerioscanResultDlg::Init()
{
    IPluginTask* task = search_.Task();
    const CComPtr<IUserTable> database = DatabaseOf(task);
    CComPtr<ILIFolder> target;
    std::string stored;
    // The stored folder counts only if the text is a whole number and the database still has a
    // folder of that id; in every other case the default folder 2 is tried.
    if (database && SUCCEEDED(database->GetNamedValue(kResultFolderKey, &stored)) && !stored.empty())
        if (const std::optional<std::int32_t> id = FolderIdOf(stored))
            target = FolderOf(database.Get(), *id);
    if (!target)
        target = FolderOf(database.Get(), kDefaultFolder);
    // The task gets its target now, so an import has a folder even if the user never opens the
    // chooser.
    if (task && target)
        task->SetTargetFolder(target.Get());
    ShowTargetFolder(target.Get());

    if (reduced_)
        for (wxWindow* hidden : std::initializer_list<wxWindow*>{checkPage_, checkAll_, import_, folderLabel_, folder_,
                                                                chooseFolder_, note_})
            hidden->Hide();
    else
        list_->EnableCheckBoxes();
    // In the reduced form the serial column is added first and becomes list column 0. ShowPage and
    // FitSerialColumn shift their columns by the same one.
    for (int column = reduced_ ? kSerialColumn : kCheckColumn; column <= kYearColumn; ++column)
        list_->AppendColumn(W(kColumns[column].caption), wxLIST_FORMAT_LEFT, LeastColumnWidth(column));
    paint_.Apply(*list_);
    // The panel takes the parent's size before the layout, which works from the client size.
    if (GetParent())
        SetSize(GetParent()->GetClientSize());
    LayoutControls();
}

void CPerioscanResultDlg::ShowTargetFolder(ILIFolder* folder)
{
    std::string path;
    if (folder)
        folder->GetPath(&path);
    folder_->ChangeValue(W(path));
}

// Stacks the parts from top to bottom: the tool row (full form only), the list at its fixed
// height, the paging row, and the detail box in what is left. Each top is computed from the part
// above, so a change of one height moves everything below it.
void CPerioscanResultDlg::LayoutControls()
{
    const wxSize client = GetClientSize();
    const int margin = FromDIP(kMargin);
    int top = FromDIP(kReducedListTop);
    if (!reduced_) {
        int left = margin;
        for (wxWindow* window : std::initializer_list<wxWindow*>{checkPage_, checkAll_, import_}) {
            window->SetPosition(wxPoint(left, margin));
            left += window->GetBestSize().x + FromDIP(kPagingSpacing);
        }
        left += FromDIP(kPagingGap);
        const int rowHeight = import_->GetBestSize().y;
        for (wxWindow* window : std::initializer_list<wxWindow*>{folderLabel_, folder_, chooseFolder_}) {
            const wxSize size = window->GetSize();
            // Half the difference in height centres the control in the row: one 20 high in a row
            // of 30 starts 5 lower.
            window->SetPosition(wxPoint(left, margin + (rowHeight - size.y) / 2));
            left += size.x + FromDIP(4);
        }
        top = margin + rowHeight + margin;
    }
    const int listHeight = FromDIP(kListHeight);
    // The lower bounds keep the sizes positive while the panel is tiny. At normal scale a client
    // width of 0 would give -16 for the list, and 50 is used instead.
    list_->SetSize(margin, top, std::max(client.x - 2 * margin, 50), listHeight);
    const int pagingTop = top + listHeight + margin;
    LayoutPagingRow(pagingTop);
    const int detailTop = pagingTop + go_->GetSize().y + margin;
    detail_->SetSize(margin, detailTop, std::max(client.x - 2 * margin, 50), std::max(client.y - detailTop - margin, 40));
}

// Places the row from left to right, starting from the width of the count label. Whoever changes
// that label must lay out again, or the buttons keep the place that fitted the old text.
void CPerioscanResultDlg::LayoutPagingRow(int top)
{
    const int rowHeight = go_->GetBestSize().y;
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    wxSize text = dc.GetTextExtent(count_->GetLabel());
    // The label draws itself: the room it asks for, where that is more.
    text.IncTo(count_->GetBestSize());
    count_->SetSize(FromDIP(kMargin), top + (rowHeight - text.y) / 2, text.x, text.y);
    int left = FromDIP(kMargin) + text.x + FromDIP(kPagingGap);
    for (wxWindow* window : std::initializer_list<wxWindow*>{previous_, pageBox_, go_, next_, note_}) {
        // The buttons take their best size, while the page box keeps the five-digit width it was
        // given when made, and the note its current size.
        const wxSize size = window == note_ || window == pageBox_ ? window->GetSize() : window->GetBestSize();
        window->SetSize(left, top + (rowHeight - size.y) / 2, size.x, size.y);
        left += size.x + FromDIP(kPagingSpacing);
    }
}

// Shows the result's size, writes it into the task's setting and adds that setting to the search
// history. The count is written first so that the setting handed to the history already carries
// it.
void CPerioscanResultDlg::ShowCount(int total, int pageCount)
{
    count_->SetLabel(W(kCountCaption) + wxString::Format(W("共%d条，%d页"), total, pageCount));
    pageBox_->ChangeValue("1");
    LayoutControls();
    IPluginTask* task = search_.Task();
    const CComPtr<ISearchSetting> setting = SearchSettingOf(task);
    if (!setting)
        return;
    SearchSettingData data = ReadSettingData(setting.Get());
    // A negative total is stored as 0; converted directly, -1 would become 4294967295.
    data.resultCount = static_cast<std::uint32_t>(std::max(total, 0));
    WriteSettingData(setting.Get(), data);
    CComPtr<IPlugin> plugin;
    if (!task || FAILED(task->GetPlugin(&plugin)) || !plugin)
        return;
    GUID id{};
    // The id has to match before the cast below, which is valid only for an object of this
    // plug-in's own class.
    if (FAILED(plugin->get_ID(&id)) || id != kPerioscanPluginId)
        return;
    const CComQIPtr<IImportPlugin> import(plugin.Get());
    if (const CComPtr<ISearchHistory> history = static_cast<PerioscanPlugin*>(import.Get())->SearchHistory())
        history->Add(setting.Get());
}

void CPerioscanResultDlg::ShowSearching()
{
    list_->DeleteAllItems();
    detail_->Clear();
    // This exact label also marks a search that has no count yet; ShowFailure compares against it.
    count_->SetLabel(W(kCountCaption) + W(kSearchingText));
    LayoutControls();
}

void CPerioscanResultDlg::ShowFailure(const std::string& text)
{
    // The failure caption replaces the label only while it still says that the search is running.
    // Once a count is shown, a later failure leaves it in place and appears in the detail box
    // alone.
    if (count_->GetLabel() == W(kCountCaption) + W(kSearchingText)) {
        count_->SetLabel(W(kCountCaption) + W(kSearchFailedText));
        LayoutControls();
    }
    detail_->SetValue(W(text));
}

void CPerioscanResultDlg::ShowPage(int page)
{
    list_->DeleteAllItems();
    const std::vector<RecordMapEntry> entries = search_.PageEntries(page);
    const auto total = static_cast<std::uint32_t>(search_.Total());
    // Both bounds are compared as unsigned numbers, so a negative value turns into a very large
    // one and sets no bound.
    const auto limit = static_cast<std::uint32_t>(search_.RecordLimit());
    const int first = FirstSerialOfPage(page);
    // Walks the serials of the page and not the records at hand, so each record has its row even
    // before its data is there. The last page ends early: starting at serial 41 with a total of
    // 45, it gets five rows.
    for (int serial = first; serial < first + kRecordsPerPage; ++serial) {
        const auto unsignedSerial = static_cast<std::uint32_t>(serial);
        if (unsignedSerial > total || unsignedSerial > limit)
            break;
        const long row = list_->InsertItem(list_->GetItemCount(), wxString());
        // The handlers find the record through this number, never through the row index, which
        // starts again at 0 on each page.
        list_->SetItemData(row, serial);
        const int serialColumn = reduced_ ? 0 : kSerialColumn;
        list_->SetItem(row, serialColumn, wxString::Format("%d", serial));
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&](const RecordMapEntry& e) { return e.serial == serial; });
        // Without a record the row shows just its serial and stays unticked.
        if (entry == entries.end())
            continue;
        // The title goes to list column 2, or to column 1 in the reduced form, where the check
        // column is missing.
        for (int column = kTitleColumn; column <= kYearColumn; ++column)
            list_->SetItem(row, column - (reduced_ ? 1 : 0), W(FieldText(entry->record.Get(), kColumns[column].field)));
        // A tick made on this page before stays; an imported record is not
        // chosen again.
        if (!reduced_)
            ShowTick(row, entry->chosen && !entry->imported);
    }
    FitSerialColumn();
    PaintRows();
    detail_->Clear();
    // Zero takes back the busy mark that OnGoToPage set with 1.
    PostMessage(hostPage_, WM_PLUGIN_BUSY, 0, 0);
}

void CPerioscanResultDlg::FitSerialColumn()
{
    // The page's last serial is its widest; a column narrower than it cut
    // numbers of four digits.
    const int column = reduced_ ? 0 : kSerialColumn;
    // An empty list gives -1 here and an empty text below, and the column falls back to its least
    // width.
    const long last = list_->GetItemCount() - 1;
    const wxString widest = last >= 0 ? list_->GetItemText(last, column) : wxString();
    // The width is looked up by the column's place in kColumns but set at its place in the list,
    // and the two differ in the reduced form.
    list_->SetColumnWidth(column, std::max(LeastColumnWidth(kSerialColumn),
                                           list_->GetTextExtent(widest).x + FromDIP(kCellMargin)));
}

// Takes a Column value, not a list position. It measures with the list's font, so the list must
// exist.
int CPerioscanResultDlg::LeastColumnWidth(int column) const
{
    // Never narrower than the caption ("选择" was cut at 30).
    return std::max(FromDIP(kColumns[column].width),
                    list_->GetTextExtent(W(kColumns[column].caption)).x + FromDIP(kCellMargin));
}

void CPerioscanResultDlg::PaintRows()
{
    if (reduced_)
        return;
    for (long row = 0; row < list_->GetItemCount(); ++row) {
        // An invalid colour means that the row needs no mark. The list's own background is then
        // set outright, so that a row loses a colour it had before.
        const wxColour colour = paint_.RowBackground(static_cast<int>(list_->GetItemData(row)));
        list_->SetItemBackgroundColour(row, colour.IsOk() ? colour : list_->GetBackgroundColour());
    }
    list_->Refresh();
}

void CPerioscanResultDlg::ShowTick(long row, bool ticked)
{
    // CheckItem raises the same event as a click of the user. The flag keeps OnRowChecked from
    // passing it on, so a tick set here changes the screen and not the search's choices; callers
    // that want both call SetChosen themselves.
    settingTicks_ = true;
    list_->CheckItem(row, ticked);
    settingTicks_ = false;
}

void CPerioscanResultDlg::OnRowChecked(wxListEvent& event, bool checked)
{
    if (settingTicks_)
        return;
    search_.SetChosen(static_cast<int>(list_->GetItemData(event.GetIndex())), checked);
}

void CPerioscanResultDlg::OnRowClicked(wxListEvent& event)
{
    const long row = event.GetIndex();
    const int serial = static_cast<int>(list_->GetItemData(row));
    // Selecting a row does not tick it; the search just receives the tick as it stands.
    if (!reduced_)
        search_.SetChosen(serial, list_->IsItemChecked(row));
    ShowDetail(serial);
}

void CPerioscanResultDlg::ShowDetail(int serial)
{
    // The captions are read from the template on the first call and kept for the panel's life. If
    // the template cannot be loaded, the map stays empty and the details appear without captions.
    if (!captions_) {
        captions_ = std::make_unique<std::map<std::string, std::string>>();
        CComPtr<ITemplates> templates;
        CComPtr<ITemplate> journalArticle;
        if (SUCCEEDED(CreateInstance(CLSID_Templates, &templates)) && templates &&
            SUCCEEDED(templates->Load(Variant(Platform::UserCopyOf("Template.xml").ForReading().string()))) &&
            templates->GetTemplate(Variant(FormatGuid(kJournalArticleType)), &journalArticle) == S_OK && journalArticle) {
            std::int32_t count = 0;
            journalArticle->GetFieldCount(&count);
            for (std::int32_t index = 0; index < count; ++index) {
                CComPtr<ITemplateField> field;
                std::string name;
                std::string caption;
                if (SUCCEEDED(journalArticle->GetField(Variant(index), &field)) && field &&
                    SUCCEEDED(field->GetName(&name)) && SUCCEEDED(field->GetCaption(&caption)))
                    (*captions_)[name] = caption;
            }
        }
    }
    CComPtr<IIORecord> record;
    // Finds the page by the same rounding up as the paint callback. With no match the record stays
    // null, the field count stays 0 and the box is emptied.
    for (const RecordMapEntry& entry : search_.PageEntries((serial + kRecordsPerPage - 1) / kRecordsPerPage))
        if (entry.serial == serial)
            record = entry.record;
    std::string text;
    std::int32_t count = 0;
    if (record)
        record->GetFieldCount(&count);
    for (std::int32_t index = 0; index < count; ++index) {
        std::string name;
        Variant value;
        if (FAILED(record->GetFieldName(index, &name)) || FAILED(record->GetFieldValue(index, &value)))
            continue;
        std::string shown = VariantToString(value);
        if (shown.empty() || shown == kNoValue)
            continue;
        // The type is shown as this fixed word, whatever value the record holds.
        if (name == "Type")
            shown = "期刊";
        const auto caption = captions_->find(name);
        // A field captioned "题名" with the value "Abc" becomes the line "【题名】Abc"; a field without
        // a caption keeps the brackets empty.
        text += "【" + (caption == captions_->end() ? std::string() : caption->second) + "】" + shown + "\n";
    }
    detail_->ChangeValue(W(text));
    // Brings the start of the new text into view.
    detail_->ShowPosition(0);
}

// Reads the leading number and ignores what follows: "12abc" gives 12. An empty box, "abc" or a
// number too large for an int gives 0, which no page has.
int CPerioscanResultDlg::PageBoxNumber() const
{
    const std::string text = pageBox_->GetValue().utf8_string();
    int number = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() ? number : 0;
}

// The one way to another page: the previous and next buttons write their target into the box and
// then come here, so the range check is made in one place.
void CPerioscanResultDlg::OnGoToPage()
{
    int page = PageBoxNumber();
    if (page <= 0)
        return;
    // Every page the count announces can be reached.
    const int pages = search_.PageCount();
    if (page > pages) {
        page = pages;
        pageBox_->ChangeValue(wxString::Format("%d", page));
    }
    // With no pages at all the clamp above gives 0, which stops here. The current page is not
    // loaded again, and no busy mark is set for it.
    if (page < 1 || page == search_.CurrentPage())
        return;
    // Posted before the search is asked, so that the message clearing the mark comes later in the
    // queue even if the page is shown during the call.
    PostMessage(hostPage_, WM_PLUGIN_BUSY, 1, 0);
    list_->DeleteAllItems();
    // SetValue raises no event, so OnCheckPage does not run and the choices made on the page being
    // left survive.
    checkPage_->SetValue(false);
    search_.GoToPage(page);
}

void CPerioscanResultDlg::OnPreviousPage()
{
    // Counts from the number in the box, not from the page on screen. An unreadable box counts as
    // 0 and does nothing.
    const int page = PageBoxNumber();
    if (page <= 1)
        return;
    pageBox_->ChangeValue(wxString::Format("%d", page - 1));
    OnGoToPage();
}

void CPerioscanResultDlg::OnNextPage()
{
    // An unreadable box counts as 0 here, so the step leads to page 1.
    const int page = PageBoxNumber();
    if (page >= search_.PageCount())
        return;
    pageBox_->ChangeValue(wxString::Format("%d", page + 1));
    OnGoToPage();
}

void CPerioscanResultDlg::OnCheckPage()
{
    // Only this page's rows: the ticks of other pages stay as the user left
    // them.
    const bool state = checkPage_->GetValue();
    for (long row = 0; row < list_->GetItemCount(); ++row) {
        ShowTick(row, state);
        // ShowTick keeps its event from the search, so the choice has to be passed on here.
        search_.SetChosen(static_cast<int>(list_->GetItemData(row)), state);
    }
    list_->Refresh();
}

void CPerioscanResultDlg::OnCheckAllPages()
{
    const bool state = checkAll_->GetValue();
    // Setting the box raises no event, so the page's handler is called by hand.
    checkPage_->SetValue(state);
    OnCheckPage();
    // Reaches the records the search holds at this moment. For the others, OnImport hands over the
    // state of the box through SetImportAll.
    for (int page = 1; page <= search_.PageCount(); ++page)
        for (const RecordMapEntry& entry : search_.PageEntries(page))
            search_.SetChosen(entry.serial, state);
}

void CPerioscanResultDlg::OnImport()
{
    bool ticked = false;
    for (long row = 0; row < list_->GetItemCount() && !ticked; ++row)
        ticked = list_->IsItemChecked(row);
    if (!ticked) {
        ShowPluginMessage(this, "请选择要导入的题录", "选择", wxOK | wxICON_WARNING);
        return;
    }
    // Has to come before ImportChosen, which takes no argument and is told here whether all pages
    // are wanted.
    search_.SetImportAll(checkAll_->GetValue());
    checkPage_->SetValue(false);
    // The rows go unticked on screen only: a walk over the pages still to
    // come collects the choices of this one after this returns. The search
    // tells the page when the import is done.
    search_.ImportChosen();
    for (long row = 0; row < list_->GetItemCount(); ++row) {
        ShowTick(row, false);
        list_->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    }
    PaintRows();
}

// Tries the folder stored at the last choice, then the host page's answer, then folder 2. An
// answer of 12 is used if the database has that folder; 5 or 99 goes straight on to the default.
// Without a database the result is null.
CComPtr<ILIFolder> CPerioscanResultDlg::DefaultImportFolder()
{
    const CComPtr<IUserTable> database = DatabaseOf(search_.Task());
    std::string stored;
    if (database && SUCCEEDED(database->GetNamedValue(kPluginFolderKey, &stored)) && !stored.empty())
        if (const std::optional<std::int32_t> id = FolderIdOf(stored))
            if (CComPtr<ILIFolder> folder = FolderOf(database.Get(), *id))
                return folder;
    // Sent and not posted, because the answer is needed at once.
    const auto asked = static_cast<std::int32_t>(SendMessage(hostPage_, WM_PLUGIN_QUERY_FOLDER, 1, 0));
    if (std::find(std::begin(kNoImportFolders), std::end(kNoImportFolders), asked) == std::end(kNoImportFolders))
        if (CComPtr<ILIFolder> folder = FolderOf(database.Get(), asked))
            return folder;
    return FolderOf(database.Get(), kDefaultFolder);
}

// Stores the id as decimal text, the form FolderIdOf reads back. True only if every step
// succeeded; a null folder or a missing database gives false.
bool CPerioscanResultDlg::StoreFolderKey(const char* key, ILIFolder* folder)
{
    const CComPtr<IUserTable> database = DatabaseOf(search_.Task());
    std::int32_t id = 0;
    return database && folder && SUCCEEDED(folder->GetId(&id)) &&
           SUCCEEDED(database->SetNamedValue(key, std::to_string(id)));
}

void CPerioscanResultDlg::ChooseFolderForImport()
{
    IPluginTask* task = search_.Task();
    const CComPtr<IUserTable> database = DatabaseOf(task);
    CComPtr<IFolderChooser> chooser;
    if (!task || FAILED(CreateInstance(CLSID_FolderChooser, &chooser)) || !chooser)
        return;
    const CComPtr<ILIFolder> preselected = DefaultImportFolder();
    chooser->SetDatabase(database.Get());
    chooser->SetSelectedFolder(preselected.Get());
    chooser->SetOptions(kImportChooserOptions);
    // Any answer but S_OK, such as a cancelled dialog, leaves the target and the stored keys as
    // they were.
    if (chooser->ShowDialog(GetSafeHwnd()) != S_OK)
        return;
    CComPtr<ILIFolder> chosen;
    if (chooser->GetSelectedFolder(&chosen) != S_OK || !chosen)
        return;
    task->SetTargetFolder(chosen.Get());
    // Two keys are kept: this one preselects the folder the next time the chooser opens, and the
    // one below gives Init the target of the next search.
    bool stored = StoreFolderKey(kPluginFolderKey, chosen.Get());
    CComPtr<ILIFolder> target;
    // The target is read back from the task, so the box and the second key show what the task
    // really holds.
    task->GetTargetFolder(&target);
    // The call stands before the "&&" so that the second key is written even when the first could
    // not be.
    stored = StoreFolderKey(kResultFolderKey, target.Get()) && stored;
    ShowTargetFolder(target.Get());
    // The import goes to the folder chosen either way; only the next
    // search's default is lost.
    if (!stored)
        ShowPluginMessage(this, "目标文件夹无法保存，下次检索将使用默认文件夹。", "错误", wxOK | wxICON_ERROR);
}

LRESULT CPerioscanResultDlg::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    // wParam carries the page number. Any other message that arrives here is answered with 0 and
    // changes nothing.
    if (message == WM_RESULT_SHOWPAGE)
        ShowPage(static_cast<int>(wParam));
    return 0;
}

} // namespace Perioscan
