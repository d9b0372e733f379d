#include "Folivex/shell/setup/SetupFontDlg.h"
#include "SRC/WxText.h"


#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/setup/TypeSizeTable.h"
#include "Folivex/ui/FontFaces.h"

CSetupFontDlg::CSetupFontDlg(wxWindow* parent, HWND notify, CSetupFontSets& sets)
    : CSetupPage(parent, notify, true), sets_(sets) {
  auto* grid = new wxFlexGridSizer(2, 4, 6);
  auto row = [&](const char* caption, wxWindow* control) {
    grid->Add(new wxStaticText(this, wxID_ANY, U(caption)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 0, wxEXPAND);
  };
  key_ = new wxComboBox(this, kKeyId, wxString(), wxDefaultPosition, wxSize(200, -1), 0, nullptr, wxCB_READONLY);
  key_->Append(U("题录列表"));
  key_->Append(U("题录内容"));
  key_->SetSelection(1);
  row("设置项：", key_);
  face_ = new wxComboBox(this, kFaceId, wxString(), wxDefaultPosition, wxSize(200, -1), SystemFontFaces());
  row("字体：", face_);
  size_ = new wxComboBox(this, kSizeId, wxString(), wxDefaultPosition, wxSize(200, -1));
  for (const TypeSize& size : kTypeSizes) size_->Append(U(size.text));
  row("字号：", size_);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 0, wxALL, 3);
  auto* flagRow = new wxBoxSizer(wxHORIZONTAL);
  const int flagIds[] = {kBoldId, kItalicId, kUnderlineId};
  const char* flagCaptions[] = {"粗体", "斜体", "下划线"};
  for (int i = 0; i < 3; ++i) {
    flags_[i] = new wxCheckBox(this, flagIds[i], U(flagCaptions[i]));
    flagRow->Add(flags_[i], 0, wxALL, 3);
    flags_[i]->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
      Preview();
      NotifyChanged();
    });
  }
  auto* defaults = new wxButton(this, kDefaultsId, U("恢复默认"));
  flagRow->Add(defaults, 0, wxALL, 3);
  sizer->Add(flagRow);
  auto* sample = new wxStaticBoxSizer(wxVERTICAL, this, U("示例"));
  preview_ = new wxStaticText(sample->GetStaticBox(), kPreviewId, U("Aa大家好！"), wxDefaultPosition, wxSize(-1, 70),
                              wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
  sample->Add(preview_, 1, wxEXPAND | wxALL, 3);
  sizer->Add(sample, 1, wxEXPAND | wxALL, 3);
  SetSizer(sizer);

  key_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnKeyChanged(); });
  face_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    Preview();
    NotifyChanged();
  });
  for (wxComboBox* box : {face_, size_}) {
    box->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      Preview();
      NotifyChanged();
    });
  }
  size_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    Preview();
    NotifyChanged();
  });
  defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    FillControls(ShownFont{"宋体", "10"});
    Preview();
    NotifyChanged();
  });

  tagFontInfo content, list;
  GetOperateConfig().GetFontInfo("CONTENT", content);
  GetOperateConfig().GetFontInfo("LIST", list);
  sets_.Park(0, ShownFontOf(list));
  FillControls(ShownFontOf(content));
  Preview();
}

ShownFont CSetupFontDlg::ReadControls() const {
  return ShownFont{face_->GetValue().utf8_string(), size_->GetValue().utf8_string(), flags_[0]->GetValue(),
                   flags_[1]->GetValue(), flags_[2]->GetValue()};
}

void CSetupFontDlg::FillControls(const ShownFont& font) {
  // The stored face stays in the field even when it is not installed;
  // drawing then falls back to the system's font for the script.
  const int face = face_->FindString(wxString::FromUTF8(font.face));
  if (face != wxNOT_FOUND) {
    face_->SetSelection(face);
  } else {
    face_->ChangeValue(wxString::FromUTF8(font.face));
  }
  const int size = TypeSizePosition(font.sizeText);
  if (size >= 0) {
    size_->SetSelection(size);
  } else {
    size_->ChangeValue(wxString::FromUTF8(font.sizeText));
  }
  flags_[0]->SetValue(font.bold);
  flags_[1]->SetValue(font.italic);
  flags_[2]->SetValue(font.underline);
}

void CSetupFontDlg::Preview() {
  const ShownFont font = ReadControls();
  if (font.face.empty()) return;
  const int points = ResolveTypeSize(font.sizeText, 12);
  wxFontInfo info(points);
  info.FaceName(wxString::FromUTF8(font.face)).Bold(font.bold).Italic(font.italic).Underlined(font.underline);
  preview_->SetFont(wxFont(info));
  preview_->Refresh();
}

void CSetupFontDlg::OnKeyChanged() {
  const int position = key_->GetSelection();
  if (position == shown_) return;
  sets_.Park(shown_, ReadControls());
  FillControls(sets_.Parked(position));
  Preview();
  shown_ = position;
  NotifyChanged();
}
