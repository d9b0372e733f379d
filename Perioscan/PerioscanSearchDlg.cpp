/*
 * Builds the term grid, year boxes and buttons of the search form and turns what the user enters
 * into the task's search setting. Init has to follow construction: it loads the configuration,
 * selects the first database and then puts the task's own setting over these defaults. The terms
 * exist twice, in rows_ and in the grid. CommitGridEdit copies grid to rows, RebuildTermList rows
 * to grid, and searching, clearing and showing a setting all commit first. OnSearch writes the
 * setting before it ends the modal form with wxID_OK or fires DoSearch, so whoever reacts finds it
 * complete.
 */
#include "Perioscan/PerioscanSearchDlg.h"
#include "SRC/WxText.h"

#include "FolIO/plugin/IPluginTask.h"
#include "Perioscan/LogicWords.h"
#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanPlugin.h"
#include "Perioscan/PerioscanSearch.h"
#include "Perioscan/PluginMessageBox.h"
#include "Perioscan/QueryBuilder.h"
#include "Perioscan/TermList.h"
#include "Perioscan/XInfoTip.h"
#include "Perioscan/YearComBoBox.h"
#include "Platform/ProgramFolder.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace Perioscan {

namespace {

// Posted to the page by the search button: the page starts the search of
// this plug-in's search page.
constexpr std::int32_t kDoSearchCode = 0x10004;

// The column widths of the term list, kept in proportion as the list grows.
constexpr int kColumnWidths[CTermRecord::kColumnCount] = {50, 150, 200};
// Indexed by column number like the widths, so the order must match the columns to which
// RebuildTermList gives its editors.
constexpr const char* kColumnCaptions[CTermRecord::kColumnCount] = {"关联符", "检索字段", "检索词"};

// The texts that differ between the two forms; the close button is not among them because only the
// update form has one.
struct Captions {
    const char* clear;
    const char* history;
    const char* search;
};

// The & marks a button's mnemonic letter. The embedded form's captions carry none and so claim no
// access key in the host page.
constexpr Captions kUpdateCaptions{"清空(&C)", "历史(&H)", "检索(&O)"};
constexpr Captions kEmbeddedCaptions{"清空", "历史", "检索"};

// The plug-in object behind the task: this plug-in's own, whose search
// history the form uses.
CComPtr<PerioscanPlugin> OwnPlugin(IPluginTask* task)
{
    CComPtr<IPlugin> plugin;
    if (!task || FAILED(task->GetPlugin(&plugin)) || !plugin)
        return {};
    GUID id{};
    // This comparison is what makes the static_cast below valid: an import plug-in with another id
    // is not a PerioscanPlugin.
    if (FAILED(plugin->get_ID(&id)) || id != kPerioscanPluginId)
        return {};
    // A failed query leaves this null and the cast keeps it null, so callers have to test the
    // result.
    const CComQIPtr<IImportPlugin> import(plugin.Get());
    return CComPtr<PerioscanPlugin>(static_cast<PerioscanPlugin*>(import.Get()));
}

} // namespace

// Only builds the controls; filling them is left to Init, which can fail and say so. messages_ is
// declared last in the class and therefore destroyed first, so its callback cannot reach members
// that are already gone.
CPerioscanSearchDlg::CPerioscanSearchDlg(wxWindow* parent, PerioscanSearch& search, Form form)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      search_(search),
      form_(form),
      messages_(this, [this](UINT message, WPARAM wParam, LPARAM lParam) { return OnMessage(message, wParam, lParam); })
{
    SetName("CPerioscanSearchDlg");
    SetBackgroundColour(*wxWHITE);
    CreateControls();
}

CPerioscanSearchDlg::~CPerioscanSearchDlg() = default;

void CPerioscanSearchDlg::CreateControls()
{
    const Captions& captions = form_ == kUpdateForm ? kUpdateCaptions : kEmbeddedCaptions;
    terms_ = new wxGrid(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(420, 160)));
    terms_->SetName("5007");
    // The grid starts without rows; RebuildTermList adds them once a database is selected.
    terms_->CreateGrid(0, CTermRecord::kColumnCount);
    terms_->SetRowLabelSize(0);
    terms_->DisableDragColMove();
    terms_->DisableDragColSize();
    terms_->DisableDragRowSize();
    terms_->SetSelectionMode(wxGrid::wxGridSelectRows);
    for (int column = 0; column < CTermRecord::kColumnCount; ++column)
        terms_->SetColLabelValue(column, W(kColumnCaptions[column]));
    paint_.Apply(*terms_);
    terms_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Passes the event on to the grid's own handler, which still has to lay out the grid.
        event.Skip();
        // The columns share the list's width in their first proportion.
        const int width = terms_->GetClientSize().x;
        const int total = kColumnWidths[0] + kColumnWidths[1] + kColumnWidths[2];
        // With no width to share, the columns would get size 0, which wxGrid takes as hidden.
        if (width <= 0)
            return;
        int used = 0;
        // Each share is rounded down and the last column takes what remains, so no gap is left: at
        // width 500 the first two columns get 62 and 187 and the last gets 251.
        for (int column = 0; column + 1 < CTermRecord::kColumnCount; ++column) {
            const int share = width * kColumnWidths[column] / total;
            terms_->SetColSize(column, share);
            used += share;
        }
        // The floor matters only in a very narrow list: at width 30 the shares are 3 and 11, 16
        // remain, and the column still gets 20.
        terms_->SetColSize(CTermRecord::kColumnCount - 1, std::max(width - used, 20));
    });

    auto* timeLabel = new wxStaticText(this, wxID_ANY, W("时间："));
    timeLabel->SetName("5022");
    beginYear_ = new CYearComBoBox(this);
    beginYear_->SetName("5019");
    auto* dash = new wxStaticText(this, wxID_ANY, W("—"));
    dash->SetName("5023");
    endYear_ = new CYearComBoBox(this);
    endYear_->SetName("5020");
    auto* clear = new wxButton(this, wxID_ANY, W(captions.clear));
    clear->SetName("5006");
    auto* history = new wxButton(this, wxID_ANY, W(captions.history));
    history->SetName("5013");
    auto* searchButton = new wxButton(this, wxID_OK, W(captions.search));
    searchButton->SetName("1");

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(timeLabel, 0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(beginYear_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(4));
    bottom->Add(dash, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, FromDIP(4));
    bottom->Add(endYear_, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer();
    bottom->Add(clear, 0, wxLEFT, FromDIP(6));
    bottom->Add(history, 0, wxLEFT, FromDIP(6));
    bottom->Add(searchButton, 0, wxLEFT, FromDIP(6));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(terms_, 1, wxEXPAND | wxALL, FromDIP(8));
    // The close button joins the row after the search button. The line enters the vertical sizer
    // before the row does, which places it above the buttons.
    if (form_ == kUpdateForm) {
        auto* close = new wxButton(this, wxID_CANCEL, W("关闭(&E)"));
        close->SetName("2");
        bottom->Add(close, 0, wxLEFT, FromDIP(6));
        close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); });
        auto* line = new wxStaticLine(this);
        line->SetName("5014");
        sizer->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
    }
    sizer->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(sizer);

    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); });
    history->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnHistory(); });
    // None of the button handlers calls Skip, so a click does not travel on to the dialog. Its
    // default handling of wxID_OK would otherwise end the form even when OnSearch refuses the
    // input.
    searchButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); });
    for (wxWindow* child : GetChildren())
        if (dynamic_cast<wxStaticText*>(child))
            child->SetBackgroundColour(*wxWHITE);

    // Set before the walk below, which has to recognise the tip to leave it out. The walk comes
    // last because it reaches only windows that exist by now; a child created later gets no
    // handler.
    infoTip_ = new CXInfoTip(this);
    HideTipOnPress(this);
}

// Mouse events do not propagate to the parent window, so a handler on the form alone would miss
// presses on its controls. The function therefore binds one to the window and recurses through its
// children.
void CPerioscanSearchDlg::HideTipOnPress(wxWindow* window)
{
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
        window->Bind(type, [this](wxMouseEvent& event) {
            // Without this the press would hide the tip but no longer do its normal work in the
            // control.
            event.Skip();
            if (infoTip_)
                infoTip_->HideTip();
        });
    for (wxWindow* child : window->GetChildren())
        if (child != infoTip_)
            HideTipOnPress(child);
}

// On false the caller drops the form: RunUpdateForm returns wxID_CANCEL without showing the
// dialog, and the embedding caller destroys the panel.
bool CPerioscanSearchDlg::Init()
{
    // The history is read before the user can ask for it.
    if (const CComPtr<PerioscanPlugin> plugin = OwnPlugin(search_.Task()))
        plugin->SearchHistory();
    if (!config_.Load(Platform::ProgramPath(kPluginConfigFile))) {
        ShowPluginMessage(this, "加载配置文件失败！", "", wxOK);
        EndForm(wxID_CANCEL);
        return false;
    }
    beginYear_->FillRange(kFirstSearchYear, -1);
    endYear_->FillRange(-1, kFirstSearchYear);
    // Default span, set before ShowSetting because that may return early; it replaces both years
    // when the task's setting names a configured database.
    beginYear_->SetYear(kFirstSearchYear);
    endYear_->SetYear(CurrentYear());
    entries_ = config_.Databases();
    // With no databases configured selected_ stays empty, and OnSearch then refuses to search.
    if (!entries_.empty())
        SelectEntry(0);
    ShowSetting();
    Layout();
    return true;
}

// Makes the fields and rows those of another database. The rows are built afresh, so typed terms
// are lost unless the caller puts them back; `entry` must be a valid index into entries_.
void CPerioscanSearchDlg::SelectEntry(std::size_t entry)
{
    selected_ = entry;
    fields_ = config_.Fields(entries_[entry]);
    rows_ = TermRowsFor(fields_);
    RebuildTermList();
}

void CPerioscanSearchDlg::RebuildTermList()
{
    // An open editor belongs to a cell, so it is closed before the rows are deleted under it.
    if (terms_->IsCellEditControlEnabled())
        terms_->DisableCellEditControl();
    if (const int rows = terms_->GetNumberRows(); rows > 0)
        terms_->DeleteRows(0, rows);
    terms_->AppendRows(static_cast<int>(rows_.size()));
    // A word with code 0 is left out of the drop-down, and the choice editor accepts nothing that
    // is not listed, so the user cannot enter it.
    wxArrayString logicWords;
    for (const LogicWord& word : kLogicWords)
        if (word.code != 0)
            logicWords.Add(W(word.shown));
    wxArrayString captions;
    for (const SearchField& field : fields_)
        captions.Add(W(field.name));
    // Made anew on each rebuild because the field names change with the database. The grid takes
    // over the references to attribute and editor, so nothing is released here.
    auto* logicColumn = new wxGridCellAttr;
    logicColumn->SetEditor(new wxGridCellChoiceEditor(logicWords));
    terms_->SetColAttr(CTermRecord::kLogic, logicColumn);
    auto* fieldColumn = new wxGridCellAttr;
    fieldColumn->SetEditor(new wxGridCellChoiceEditor(captions));
    terms_->SetColAttr(CTermRecord::kField, fieldColumn);
    for (std::size_t row = 0; row < rows_.size(); ++row)
        for (int column = 0; column < CTermRecord::kColumnCount; ++column) {
            const CTermRecordItem& item = rows_[row].Item(column);
            terms_->SetCellValue(static_cast<int>(row), column, W(item.Text()));
            // A locked cell is also skipped by CommitGridEdit, so for it the row item stays the
            // source of the text.
            terms_->SetReadOnly(static_cast<int>(row), column, !item.Editable());
        }
    terms_->ForceRefresh();
}

void CPerioscanSearchDlg::CommitGridEdit()
{
    // Text in an open editor reaches its cell only when saved. Without this, a term still being
    // typed when the user presses Return would be missing from the search.
    if (terms_->IsCellEditControlEnabled()) {
        terms_->SaveEditControlValue();
        terms_->DisableCellEditControl();
    }
    // The grid holds what the user typed; the rows follow it.
    for (std::size_t row = 0; row < rows_.size() && row < static_cast<std::size_t>(terms_->GetNumberRows()); ++row)
        for (int column = 0; column < CTermRecord::kColumnCount; ++column)
            if (rows_[row].Item(column).Editable())
                rows_[row].Item(column).SetText(terms_->GetCellValue(static_cast<int>(row), column).utf8_string());
}

// A setting whose database is not in the configuration leaves the form as it is.
void CPerioscanSearchDlg::ShowSetting(ISearchSetting* given)
{
    CComPtr<ISearchSetting> setting(given);
    if (!setting)
        setting = SearchSettingOf(search_.Task());
    if (!setting)
        return;
    const SearchSettingData data = ReadSettingData(setting.Get());
    std::optional<std::size_t> found;
    // Both ids have to match, and the first matching entry wins.
    for (std::size_t entry = 0; entry < entries_.size() && !found; ++entry)
        if (entries_[entry].netDbId == data.netDbId && entries_[entry].dbId == data.subDbId)
            found = entry;
    if (!found)
        return;
    CommitGridEdit();
    SelectEntry(*found);
    // Must follow SelectEntry, which replaces fields_ and rows_. That call has already drawn the
    // rows without these terms, hence the second rebuild.
    PutTermsIntoRows(data.terms, fields_, rows_);
    RebuildTermList();
    beginYear_->SetYear(data.beginYear);
    endYear_->SetYear(data.endYear);
}

// Nothing is written until the checks have passed, so refused input leaves the task's setting
// untouched.
void CPerioscanSearchDlg::OnSearch()
{
    CommitGridEdit();
    if (!selected_) {
        ShowPluginMessage(this, "请选择数据库。", "检查输入", wxOK | wxICON_WARNING);
        return;
    }
    if (!HasTerms(rows_)) {
        ShowPluginMessage(this, "请在列表中输入检索条件。", "检查输入", wxOK | wxICON_WARNING);
        return;
    }
    const CComPtr<ISearchSetting> setting = SearchSettingOf(search_.Task());
    if (!setting)
        return;
    // Starts from the stored setting so that values the form does not handle are written back with
    // it.
    SearchSettingData data = ReadSettingData(setting.Get());
    const DatabaseEntry& entry = entries_[*selected_];
    data.netDbId = entry.netDbId;
    data.subDbId = entry.dbId;
    data.terms = TermsFromRows(rows_, fields_);
    // Works from `data` alone, so the database and the terms have to be in it first.
    BuildExpressions(data);
    std::tie(data.beginYear, data.endYear) = OrderedYears(beginYear_->GetYear(), endYear_->GetYear(), CurrentYear());
    WriteSettingData(setting.Get(), data);
    if (form_ == kUpdateForm)
        EndForm(wxID_OK);
    else
        search_.FireDoSearch(kDoSearchCode, 0);
}

// Empties only the term column; logic words, fields, database and years stay. The commit first
// keeps pending choices in those other columns and closes an editor that could still hold an old
// term.
void CPerioscanSearchDlg::OnClear()
{
    CommitGridEdit();
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        rows_[row].Item(CTermRecord::kTerm).SetText(std::string());
        terms_->SetCellValue(static_cast<int>(row), CTermRecord::kTerm, wxString());
    }
}

void CPerioscanSearchDlg::OnHistory()
{
    const CComPtr<PerioscanPlugin> plugin = OwnPlugin(search_.Task());
    const CComPtr<ISearchHistory> history = plugin ? plugin->SearchHistory() : CComPtr<ISearchHistory>();
    if (!history)
        return;
    history->ShowHistory(GetSafeHwnd());
    // Read as soon as ShowHistory returns, so the choice must have been made by then. A negative
    // index means no choice, and the form keeps its contents.
    std::int32_t index = -1;
    if (FAILED(history->GetSelectedIndex(&index)) || index < 0)
        return;
    CComPtr<ISearchSetting> setting;
    if (SUCCEEDED(history->GetItem(index, &setting)) && setting)
        ShowSetting(setting.Get());
}

// The close button, Escape and the title bar's close button all end here, so the mode test applies
// to each of them.
void CPerioscanSearchDlg::OnClose()
{
    // Only a record update with the user may be abandoned here; the
    // embedded form stays with its page.
    if (search_.Mode() == kModeUpdateWithUser)
        EndForm(wxID_CANCEL);
}

void CPerioscanSearchDlg::EndForm(int code)
{
    auto* dialog = dynamic_cast<wxDialog*>(GetParent());
    // EndModal is valid only while the dialog runs modally. For the embedded form the call does
    // nothing.
    if (form_ == kUpdateForm && dialog && dialog->IsModal())
        dialog->EndModal(code);
}

LRESULT CPerioscanSearchDlg::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_PLUGIN_PRETRANSLATE && wParam) {
        // The message carries a pointer to the key data, which is read during the call and not
        // kept.
        const auto* key = reinterpret_cast<const PluginKey*>(wParam);
        if (key->alt || key->control)
            return 0;
        if (key->keyCode == WXK_RETURN || key->keyCode == WXK_NUMPAD_ENTER) {
            OnSearch();
            return 1;
        }
        // Counts as handled even when OnClose leaves the form open.
        if (key->keyCode == WXK_ESCAPE) {
            OnClose();
            return 1;
        }
    }
    // WM_PLUGIN_TASK_HANDLED and every other message: nothing to do.
    return 0;
}

int CPerioscanSearchDlg::RunUpdateForm(wxWindow* parent, PerioscanSearch& search)
{
    wxDialog dialog(parent, wxID_ANY, W("Perioscan文献检索"), wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog.SetName(wxString::Format("%d", kUpdateTemplate));
    // Escape and the title bar's close button end the form only as its own
    // close button does.
    dialog.SetEscapeId(wxID_NONE);
    // The dialog is the form's parent and deletes it on leaving this function, on the early return
    // too.
    auto* form = new CPerioscanSearchDlg(&dialog, search, kUpdateForm);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(form, 1, wxEXPAND);
    dialog.SetSizerAndFit(sizer);
    if (!form->Init())
        return wxID_CANCEL;
    // The event is not skipped, so the dialog's default closing does not run; only EndModal,
    // reached through OnClose, ends it.
    dialog.Bind(wxEVT_CLOSE_WINDOW, [form](wxCloseEvent& event) {
        if (event.CanVeto())
            event.Veto();
        form->OnClose();
    });
    // The hook sees a key before the focused control does, so all keys but Escape must be skipped
    // for typing to work.
    dialog.Bind(wxEVT_CHAR_HOOK, [form](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            form->OnClose();
        else
            event.Skip();
    });
    dialog.CentreOnParent();
    return dialog.ShowModal();
}

} // namespace Perioscan
