#include "Folivex/shell/database/NewDataBaseDlg.h"
#include "SRC/WxText.h"

#include "Folivex/core/SysManager.h"
#include "Folivex/shell/database/NewDatabase.h"
#include "Folivex/shell/database/OpenDatabase.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ComError.h"
#include "Platform/ProgramFolder.h"
#include "SRC/CatchSite.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Errors of the file system (making, copying or moving the file) rather than
// of the database engine.
constexpr int kMargin = 12;
constexpr int kBrowsePadding = 6;

bool IsStorageError(HRESULT hr)
{
    return (static_cast<std::uint32_t>(hr) & 0xFFFF0000u) == 0x80030000u;
}

} // namespace

CNewDataBaseDlg::CNewDataBaseDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, Text("新建数据库"))
{
    auto* grid = new wxFlexGridSizer(3, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, kFileLabelId, Text("数据库文件：")), 0, wxALIGN_CENTER_VERTICAL);
    // The path can be typed as well as chosen.
    path_ = new wxTextCtrl(this, kPathId, wxString(), wxDefaultPosition, wxSize(320, -1));
    grid->Add(path_, 1, wxEXPAND);
    // As wide as its caption needs, with room at its sides: a fixed 32
    // pixels could hold the toolkit's padding alone, and the button showed
    // as a blank square.
    auto* browse = new wxButton(this, kBrowseId, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    browse->SetMinSize(wxSize(browse->GetBestSize().x + 2 * kBrowsePadding, -1));
    grid->Add(browse, 0, wxALIGN_CENTER_VERTICAL);

    reminder_ = new wxStaticText(this, kReminderId, Text("提示信息"));
    reminder_->SetFont(reminder_->GetFont().Bold());
    reminder_->Hide();

    auto* remarkRow = new wxFlexGridSizer(2, 8, 8);
    remarkRow->AddGrowableCol(1);
    remarkRow->Add(new wxStaticText(this, kRemarkLabelId, Text("备 注：")));
    remark_ = new wxTextCtrl(this, kRemarkId, wxString(), wxDefaultPosition, wxSize(-1, 80), wxTE_MULTILINE);
    remarkRow->Add(remark_, 1, wxEXPAND);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);
    sizer->Add(reminder_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);
    sizer->Add(remarkRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kMargin);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, Text("确定"));
    // Enter confirms, Escape cancels.
    ok->SetDefault();
    SetEscapeId(wxID_CANCEL);
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, Text("取消")));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, kMargin);
    SetSizerAndFit(sizer);
    CentreOnScreen();

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, kBrowseId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOk(); }, wxID_OK);
}

std::string CNewDataBaseDlg::ChooseFile()
{
    const ProposedDatabaseFile proposed = ProposeDatabaseFile(path_->GetValue().utf8_string());
    wxFileDialog dialog(this, wxString(), wxString::FromUTF8(proposed.folder), wxString::FromUTF8(proposed.name),
                        Text("数据库文件(*.FVD)|*.FVD"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return DatabaseFilePath(dialog.GetPath().utf8_string());
}

void CNewDataBaseDlg::OnBrowse()
{
    const std::string path = ChooseFile();
    if (path.empty() || !AcceptReplacing(path))
        return;
    ShowReminder(path);
    path_->ChangeValue(wxString::FromUTF8(path));
    accepted_ = path;
}

bool CNewDataBaseDlg::AcceptReplacing(const std::string& path)
{
    const std::string question = OverwriteQuestion(path);
    return question.empty()
        || ShowMessageBox("", question, "", this, kCaptionMessage, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CNewDataBaseDlg::ShowReminder(const std::string& path)
{
    if (!grown_) {
        // The dialog grows once to make room for the reminder; the fields
        // below it move down.
        reminder_->Show();
        grown_ = true;
    }
    // Wrapped between characters to the room the dialog gives it between
    // its margins: the toolkit's wrap breaks at blanks only, which Chinese
    // text has none of, and the reminder ran off the dialog's edge.
    const int room = GetClientSize().x - 2 * kMargin;
    const std::string wrapped = WrapMessageText(AttachmentFolderReminder(path), room, [this](std::string_view line) {
        return reminder_->GetTextExtent(wxString::FromUTF8(line.data(), line.size())).x;
    });
    reminder_->SetLabel(wxString::FromUTF8(wrapped));
    reminder_->InvalidateBestSize();
    reminder_->SetMinSize(reminder_->GetBestSize());
    Layout();
    SetClientSize(GetClientSize().x, GetSizer()->GetMinSize().y);
    Refresh();
}

void CNewDataBaseDlg::OnBnClickedOk()
{
    const std::string typed = path_->GetValue().utf8_string();
    if (typed.find_first_not_of(" \t") == std::string::npos) {
        ShowMessageBox("", "请选择数据库文件名称。", "", this, kCaptionMessage, MB_OK | MB_ICONWARNING);
        return;
    }
    const std::string path = DatabaseFilePath(typed);
    if (path.empty()) {
        ShowMessageBox("", "请输入数据库文件的完整路径。", "", this, kCaptionMessage, MB_OK | MB_ICONWARNING);
        path_->SetFocus();
        return;
    }
    // A typed path was not examined as a chosen one was: the same question
    // before an existing file is replaced.
    if (path != accepted_ && !AcceptReplacing(path))
        return;
    accepted_ = path;
    const std::filesystem::path templatePath = Platform::ProgramPath("NewUserTab.fvt");
    std::error_code error;
    if (!std::filesystem::is_regular_file(templatePath, error)) {
        ShowMessageBox("", "数据库模板文件丢失！请重新安装", "", this, kCaptionError, MB_OK | MB_ICONERROR);
        return;
    }
    try {
        MakeNewDatabase(templatePath.string(), path, remark_->GetValue().utf8_string());
    } catch (const CComError& failure) {
        if (IsStorageError(failure.Error())) {
            ShowMessageBox("", "复制数据库模板文件失败。", "", this, kCaptionError, MB_OK | MB_ICONERROR);
            return;
        }
        ReportCaughtFailure(CATCH_SITE(this), FormatComErrorText(failure), kComErrorClause);
        EndModal(wxID_CANCEL);
        return;
    } catch (const std::exception& failure) {
        ReportCaughtFailure(CATCH_SITE(this), FormatStdExceptionMessage(failure), kStdExceptionClause);
        EndModal(wxID_CANCEL);
        return;
    }
    CAppDatabaseOpener(*GetSysManager(), GetRecentDatabases()).OpenDatabase(path);
    EndModal(wxID_OK);
}
