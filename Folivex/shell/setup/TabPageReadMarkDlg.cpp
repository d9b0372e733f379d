#include "Folivex/shell/setup/TabPageReadMarkDlg.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Folivex/core/OperateConfig.h"

namespace {

constexpr int kIcon = 16;

// The colours of the five tags as the literature list draws them.
const wxColour kTagColours[5] = {wxColour(220, 50, 47), wxColour(240, 160, 30), wxColour(60, 170, 60),
                                 wxColour(40, 110, 210), wxColour(140, 70, 180)};

}  // namespace

wxBitmap CTabPageReadMarkDlg::MakeIconStrip() {
  wxBitmap strip(5 * kIcon, kIcon);
  wxMemoryDC dc(strip);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  for (int i = 0; i < 5; ++i) {
    dc.SetBrush(wxBrush(kTagColours[i]));
    dc.SetPen(wxPen(kTagColours[i].ChangeLightness(70)));
    // A flag: a pole and a pennant.
    dc.DrawRectangle(i * kIcon + 3, 2, 2, 12);
    const wxPoint pennant[] = {{i * kIcon + 5, 2}, {i * kIcon + 14, 5}, {i * kIcon + 5, 9}};
    dc.DrawPolygon(3, pennant);
  }
  dc.SelectObject(wxNullBitmap);
  return strip;
}

CTabPageReadMarkDlg::CTabPageReadMarkDlg(wxWindow* parent, HWND notify)
    : CSetupPage(parent, notify, true), strip_(MakeIconStrip()) {
  tagReadMark info;
  GetOperateConfig().GetReadMark(info);
  const std::string* tags[] = {&info.Tag1, &info.Tag2, &info.Tag3, &info.Tag4, &info.Tag5};
  const char* captions[] = {"标记一 含义：", "标记二 含义：", "标记三 含义：", "标记四 含义：", "标记五 含义："};
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  for (int i = 0; i < 5; ++i) {
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(captions[i])), 0, wxALIGN_CENTER_VERTICAL);
    boxes_[i] = new wxTextCtrl(this, kIds[i], wxString::FromUTF8(*tags[i]), wxDefaultPosition, wxSize(180, -1));
    boxes_[i]->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { NotifyChanged(); });
    grid->Add(boxes_[i]);
    grid->AddSpacer(kIcon + 6);  // where the tag's icon is drawn
  }
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 0, wxALL, 8);
  SetSizer(sizer);
  Bind(wxEVT_PAINT, &CTabPageReadMarkDlg::OnPaint, this);
}

void CTabPageReadMarkDlg::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!strip_.IsOk()) return;
  const int slice = strip_.GetWidth() / 5;
  wxMemoryDC source(strip_);
  for (int i = 0; i < 5; ++i) {
    const wxRect box = boxes_[i]->GetRect();
    dc.Blit(box.GetRight() + 1 + 3, box.y + 3, slice, strip_.GetHeight(), &source, i * slice, 0);
  }
}

CSetupPage::SaveResult CTabPageReadMarkDlg::Save() {
  tagReadMark info;
  GetOperateConfig().GetReadMark(info);
  std::string* tags[] = {&info.Tag1, &info.Tag2, &info.Tag3, &info.Tag4, &info.Tag5};
  for (int i = 0; i < 5; ++i) *tags[i] = boxes_[i]->GetValue().utf8_string();
  return GetOperateConfig().SetReadMark(info) ? SaveResult::kStored : SaveResult::kNotWritten;
}
