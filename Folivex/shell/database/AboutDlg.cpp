#include "Folivex/shell/database/AboutDlg.h"

#include "Folivex/shell/database/FileUtilities.h"
#include "Platform/ProgramFolder.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, wxString::FromUTF8("关于 医学Folivex"))
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The program's icon is the main window's, when it has one.
    wxWindow* main = parent ? wxGetTopLevelParent(parent) : wxTheApp->GetTopWindow();
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(main);
        frame && frame->GetIcon().IsOk())
        row->Add(new wxStaticBitmap(this, wxID_ANY, frame->GetIcon()), 0, wxRIGHT, 12);
    row->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("医学Folivex 版本")), 0, wxRIGHT, 8);
    const std::string version = GetFileVersionString(Platform::GetExecutablePath().string());
    row->Add(new wxStaticText(this, kVersionId, wxString::FromUTF8(version)), 0);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxEXPAND | wxALL, 16);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, wxString::FromUTF8("确定"));
    ok->SetDefault();
    SetEscapeId(wxID_OK);
    buttons->AddButton(ok);
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
    // Wide enough for its title beside the window manager's buttons: fitted
    // to its one line of content the box cut the title to "关于 医… livex".
    wxFont titleFont = GetFont();
    titleFont.MakeBold();
    int titleWidth = 0;
    GetTextExtent(GetTitle(), &titleWidth, nullptr, nullptr, nullptr, &titleFont);
    constexpr int kTitleButtons = 160;
    if (GetClientSize().x < titleWidth + kTitleButtons)
        SetClientSize(titleWidth + kTitleButtons, GetClientSize().y);
    CentreOnParent();
}
