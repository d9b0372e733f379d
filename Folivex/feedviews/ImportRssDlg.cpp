/*
 * Lets the user pick an OPML file, shows its outlines as a tree with check boxes and imports the
 * ticked ones into the feed tree. LoadFile fills rows_ and ticks_ side by side, one entry per
 * outline at the same index, and the later steps rely on that match. A click on a box spreads
 * through ticks_ and is written back to the list. OK first makes sure the list belongs to the path
 * in the box, then walks the top-level rows and lets ImportRow descend into their groups.
 */
#include "Folivex/feedviews/ImportRssDlg.h"
#include "SRC/WxText.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/feedviews/DialogPlacement.h"
#include "Folivex/feedviews/RssFolderView.h"
#include "Folivex/ui/ExceptionBox.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "SRC/TraceLog.h"

namespace {

} // namespace

CImportRssDlg::CImportRssDlg(wxWindow* parent, CRssFolderView* tree)
    : wxDialog(parent, 182, Wx("导入RSS"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      tree_(tree)
{
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    pathRow->Add(new wxStaticText(this, wxID_ANY, Wx("OPML文件：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    path_ = new wxTextCtrl(this, kPathId);
    pathRow->Add(path_, 1, wxEXPAND | wxRIGHT, 6);
    pathRow->Add(new wxButton(this, kBrowseId, Wx("浏览")));
    report_ = new wxTreeListCtrl(this, kReportId, wxDefaultPosition, wxSize(560, 320), wxTL_CHECKBOX | wxTL_SINGLE);
    report_->AppendColumn(Wx("标题"), 250);
    report_->AppendColumn(Wx("频道地址"), 292);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, Wx("确定")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, Wx("取消")));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(pathRow, 0, wxEXPAND | wxALL, 10);
    top->Add(report_, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CImportRssDlg::OnBrowse, this, kBrowseId);
    Bind(wxEVT_BUTTON, &CImportRssDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_CHAR_HOOK, &CImportRssDlg::OnCharHook, this);
    report_->Bind(wxEVT_TREELIST_ITEM_CHECKED, &CImportRssDlg::OnChecked, this);
    // Placed last, because centring uses the size SetSizerAndFit has just set.
    CentreOnMainWindow(this);
}

void CImportRssDlg::OnCharHook(wxKeyEvent& event)
{
    // Enter closes the dialog only on its buttons.
    // Enter in the path box reads the file typed there.
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !dynamic_cast<wxButton*>(FindFocus())) {
        // Reading the same file again would throw away the ticks the user has set.
        if (FindFocus() == path_ && path_->GetValue().utf8_string() != loadedPath_)
            LoadFile(path_->GetValue().utf8_string());
        // Without Skip the key ends here and does not press the default button.
        return;
    }
    event.Skip();
}

void CImportRssDlg::OnBrowse(wxCommandEvent&)
{
    wxFileDialog dialog(this, wxEmptyString, wxEmptyString, "*.opml", Wx("OPML文件(*.opml)|*.opml|所有文件(*.*)|*.*"),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        LoadFile(dialog.GetPath().utf8_string());
}

bool CImportRssDlg::LoadFile(const std::string& path)
{
    report_->DeleteAllItems();
    rows_.clear();
    ticks_.clear();
    path_->SetValue(Wx(path));
    // Recorded before the read, so a file that fails is not read again by the next Enter or OK; OK
    // then meets the empty rows_ and asks for another file.
    loadedPath_ = path;
    std::vector<OutlineRow> outlines;
    try {
        CComPtr<IOPML> opml;
        ThrowIfFailed(CreateInstance(RssLib::CLSID_OPML, &opml), IOPML::kIID);
        // A file the engine cannot read yields no outlines.
        if (SUCCEEDED(opml->Load(Variant(path))))
            outlines = ReadOutlineRows(opml);
        TakeErrorInfo();
    } catch (const CComError& error) {
        TakeErrorInfo();
        TRACE_LOG(TraceLevel::Exception, "%s[Exception:%d]", error.Description().c_str(), 7);
        ShowExceptionBox(error.Description(), this);
        return false;
    }
    if (outlines.empty()) {
        ShowMessageBox("", "您所指定的文件中不含RSS条目或文件格式不对！", "", this, "消息", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    for (OutlineRow& outline : outlines) {
        // rows_ holds just the outlines already added, so a parent has to come before its
        // children.
        const wxTreeListItem parent = outline.parent < 0 ? report_->GetRootItem() : rows_[outline.parent].item;
        const wxTreeListItem item = report_->AppendItem(parent, Wx(outline.info.Title));
        const bool ticked = outline.refusal.empty();
        report_->CheckItem(item, ticked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
        if (!outline.info.IsGroup)
            report_->SetItemText(item, 1, Wx(ticked ? outline.info.XmlUrl
                                                    : outline.info.XmlUrl + "（" + outline.refusal + "）"));
        ticks_.push_back({outline.parent, ticked});
        // Last, because the moves empty the texts the lines above still read.
        rows_.push_back({item, std::move(outline.info), std::move(outline.refusal)});
    }
    for (const Row& row : rows_)
        report_->Expand(row.item);
    return true;
}

int CImportRssDlg::RowOf(wxTreeListItem item) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].item == item)
            return static_cast<int>(i);
    return -1;
}

void CImportRssDlg::OnChecked(wxTreeListEvent& event)
{
    const int row = RowOf(event.GetItem());
    if (row < 0)
        return;
    // The list already shows the click but ticks_ does not, so the states are read back before
    // they spread.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        ticks_[i].ticked = report_->GetCheckedState(rows_[i].item) == wxCHK_CHECKED;
    FeedViewRules::PropagateTick(ticks_, row, ticks_[row].ticked);
    // A channel whose address is refused stays unticked.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        ticks_[i].ticked = ticks_[i].ticked && rows_[i].refusal.empty();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        report_->CheckItem(rows_[i].item, ticks_[i].ticked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
}

void CImportRssDlg::ImportRow(std::size_t row, wxTreeItemId parent)
{
    // An unticked group takes its whole subtree with it, so a channel is imported only when every
    // ancestor is ticked as well.
    if (report_->GetCheckedState(rows_[row].item) != wxCHK_CHECKED || !rows_[row].refusal.empty())
        return;
    const wxTreeItemId target = tree_->GetImportTarget(parent);
    if (!rows_[row].info.IsGroup) {
        // A channel whose target does not hold channels goes into the group named after the file.
        const wxTreeItemId group = tree_->HoldsChannels(target) ? target : FileGroup();
        if (group.IsOk() && tree_->ImportChannel(rows_[row].info, group))
            ++imported_;
        return;
    }
    const wxTreeItemId group = tree_->ImportGroup(rows_[row].info.Title, target);
    if (!group.IsOk())
        return;
    // Parents come before their children, so the search starts behind row. The comparison picks
    // direct children; deeper ones follow by recursion.
    for (std::size_t child = row + 1; child < rows_.size(); ++child)
        if (ticks_[child].parent == static_cast<int>(row))
            ImportRow(child, group);
}

wxTreeItemId CImportRssDlg::FileGroup()
{
    // Made for the first channel that needs it and shared by the rest, so a file without such
    // channels adds no extra group. If making it fails, the next channel tries again.
    if (!fileGroup_.IsOk()) {
        std::string name = std::filesystem::path(loadedPath_).stem().string();
        fileGroup_ = tree_->ImportGroup(name.empty() ? std::string("导入的频道") : name, tree_->GetRootItem());
    }
    return fileGroup_;
}

bool CImportRssDlg::ReadyToImport()
{
    // A path typed over the list's file is read first, so that what is
    // imported is the file the box names; its outlines are shown to be ticked.
    const std::string typed = path_->GetValue().utf8_string();
    if (!typed.empty() && typed != loadedPath_) {
        LoadFile(typed);
        return false;
    }
    if (rows_.empty()) {
        ShowMessageBox("", typed.empty() ? "请选择要导入的文件" : "请重新选择要导入的文件", "", this, "消息",
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

bool CImportRssDlg::ImportTicked()
{
    // Cleared on every run, so that answers kept from one import do not decide the next.
    ClearSessionAnswer("ChannelExist");
    ClearSessionAnswer("ChannelGroupExist");
    if (!ReadyToImport())
        return false;
    // Both start afresh for each import; a fileGroup_ kept from before would take in the channels
    // of another file.
    imported_ = 0;
    fileGroup_ = wxTreeItemId();
    // Top-level rows pass an invalid id, which leaves GetImportTarget to choose where they go.
    for (std::size_t row = 0; row < rows_.size(); ++row)
        if (ticks_[row].parent == -1)
            ImportRow(row, wxTreeItemId());
    return true;
}

void CImportRssDlg::OnOk(wxCommandEvent&)
{
    // Checked while the dialog is still enabled, since it may show a message or a new list and
    // stay open. ImportTicked checks once more for itself.
    if (!ReadyToImport())
        return;
    // Hiding a modal dialog ends it here, with Cancel: the dialog is only
    // disabled while the outlines are imported, so it still ends with OK.
    Disable();
    ImportTicked();
    EndModal(wxID_OK);
}
