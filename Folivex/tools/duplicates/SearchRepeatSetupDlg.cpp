#include "Folivex/tools/duplicates/SearchRepeatSetupDlg.h"
#include "SRC/WxText.h"

#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/OperateConfig.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

RemovalFlags ToRemovalFlags(const tagSearchRepeat& settings) {
  return {settings.DeleteToRecycle, settings.WithFullFile, settings.WithNote, settings.WithPic, settings.Latest};
}

void ApplyRemovalFlags(const RemovalFlags& flags, tagSearchRepeat& settings) {
  settings.DeleteToRecycle = flags.deleteToRecycle;
  settings.WithFullFile = flags.withFullText;
  settings.WithNote = flags.withNote;
  settings.WithPic = flags.withPicture;
  settings.Latest = flags.latest;
}

CSearchRepeatSetupDlg::CSearchRepeatSetupDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, U("自动除重设置")) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, U("自动删除重复文献条件"));
  wxWindow* group = box->GetStaticBox();
  latest_ = new wxRadioButton(group, kLatestId, U("保留最新的"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  oldest_ = new wxRadioButton(group, kOldestId, U("保留最旧的"));
  fullText_ = new wxCheckBox(group, kFullTextId, U("如果有全文，则保留有全文的（其次按时间条件除重）"));
  note_ = new wxCheckBox(group, kNoteId, U("如果有笔记，则保留有笔记的（其次按时间条件除重）"));
  picture_ = new wxCheckBox(group, kPictureId, U("如果有图片，则保留有图片的（其次按时间条件除重）"));
  recycle_ = new wxCheckBox(group, kRecycleId, U("将重复文献删除到回收站（回收站中的文献可以恢复删除）"));
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  radios->Add(latest_, 0, wxRIGHT, 16);
  radios->Add(oldest_);
  box->Add(radios, 0, wxALL, 6);
  for (wxWindow* check : {static_cast<wxWindow*>(fullText_), static_cast<wxWindow*>(note_),
                          static_cast<wxWindow*>(picture_), static_cast<wxWindow*>(recycle_)})
    box->Add(check, 0, wxALL, 6);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, kSaveId, U("保存")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, U("取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(box, 1, wxEXPAND | wxALL, 10);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  CentreOnScreen();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); }, kSaveId);
  // Enter is swallowed: no default button answers it.
  Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_RETURN && event.GetKeyCode() != WXK_NUMPAD_ENTER) event.Skip();
  });
  SetFlags(flags_);
}

void CSearchRepeatSetupDlg::SetFlags(const RemovalFlags& flags) {
  flags_ = flags;
  latest_->SetValue(flags.latest);
  oldest_->SetValue(!flags.latest);
  fullText_->SetValue(flags.withFullText);
  note_->SetValue(flags.withNote);
  picture_->SetValue(flags.withPicture);
  recycle_->SetValue(flags.deleteToRecycle);
}

void CSearchRepeatSetupDlg::OnSave() {
  const RemovalFlags chosen{recycle_->GetValue(), fullText_->GetValue(), note_->GetValue(), picture_->GetValue(),
                            latest_->GetValue()};
  const bool stored = CatchAtSite(CATCH_SITE(this), [&] {
    COperateConfig& config = GetOperateConfig();
    tagSearchRepeat settings;
    config.GetSearchRepeat(settings);
    ApplyRemovalFlags(chosen, settings);
    config.SetSearchRepeat(settings);
    return true;
  }, false);
  if (!stored) return;
  flags_ = chosen;
  EndModal(wxID_OK);
}
