/*
 * Shows a modal message box built from a plan. DoModal first looks for a remembered answer;
 * failing that it makes the plan, creates the window, and has BuildTemplate measure and place the
 * controls before OnInitDialog sets focus, hold and position. Clicks and access keys meet in
 * OnCommand, while Escape, the close command and Cancel meet in OnCancel, and both end the modal
 * run with an answer worked out from the plan. Details, key, button texts and holds must be set
 * before DoModal, which reads them as it builds.
 */
#include "Folivex/ui/MessageBox.h"

#include "Folivex/ui/DialogCentring.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/utils.h>

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

wxArtID ArtOf(MsgBoxIcon icon) {
  switch (icon) {
    case MsgBoxIcon::Error: return wxART_ERROR;
    case MsgBoxIcon::Question: return wxART_QUESTION;
    case MsgBoxIcon::Information: return wxART_INFORMATION;
    case MsgBoxIcon::Warning: return wxART_WARNING;
    case MsgBoxIcon::None: break;
  }
  return {};
}

void Place(wxWindow* window, const MsgBoxRect& rect) {
  window->SetSize(rect.left, rect.top, rect.Width(), rect.Height());
}

}  // namespace

CMessageBox::CMessageBox(wxWindow* owner, const std::string& text, const std::string& caption,
                         std::uint32_t flags)
    : owner_(owner), text_(text), caption_(caption), flags_(flags) {}

int CMessageBox::DoModal() {
  // Looked up before anything is created, so a remembered answer costs no window and no sound.
  if (std::optional<int> remembered = GetRememberedAnswer(key_, flags_)) return *remembered;

  plan_ = PlanMessageBox(flags_, !details_.empty());
  // Replaced in the plan itself, before the buttons are made and measured, so the layout fits the
  // new words.
  for (MsgBoxButton& button : plan_.buttons)
    if (const auto text = buttonTexts_.find(button.id); text != buttonTexts_.end()) button.text = text->second.c_str();
  long style = wxCAPTION | wxSYSTEM_MENU;
  // A box that must be answered with a button has no close command.
  if (plan_.CanClose()) style |= wxCLOSE_BOX;
  if (flags_ & MB_TOPMOST) style |= wxSTAY_ON_TOP;
  if (!Create(owner_, wxID_ANY, FromUtf8(caption_), wxDefaultPosition, wxDefaultSize, style)) return IDCANCEL;

  BuildTemplate();
  OnInitDialog();
  // Rung before ShowModal, which does not return until the box is answered.
  if (!(flags_ & MB_NOSOUND)) wxBell();
  return ShowModal();
}

// Works in two passes: each control is created and its best size collected in metrics, then
// LayOutMessageBox turns the plan and the metrics into rectangles that are applied to the
// controls. A control created after the layout call would have no part in the box's size.
void CMessageBox::BuildTemplate() {
  MsgBoxMetrics metrics;
  metrics.hasDetails = !details_.empty();

  wxStaticBitmap* icon = nullptr;
  if (plan_.icon != MsgBoxIcon::None) {
    icon = new wxStaticBitmap(this, kIconId, wxArtProvider::GetBitmap(ArtOf(plan_.icon), wxART_MESSAGE_BOX));
    const wxSize size = icon->GetBestSize();
    metrics.iconWidth = size.x;
    metrics.iconHeight = size.y;
  }

  auto* text = new wxStaticText(this, kTextId, wxString());
  const int limit = MessageWidthLimit(wxSystemSettings::GetMetric(wxSYS_SCREEN_X, this), metrics.iconWidth);
  // Line widths are measured by the text control itself, so wrapping uses the font the message is
  // drawn in.
  const std::string wrapped = WrapMessageText(text_, limit, [text](std::string_view line) {
    return text->GetTextExtent(wxString::FromUTF8(line.data(), line.size())).x;
  });
  // The message is shown as it stands: '&' is no mnemonic here.
  text->SetLabelText(FromUtf8(wrapped));
  // Asked only after the wrapped label is set; before that the control is empty.
  const wxSize textSize = text->GetBestSize();
  metrics.textWidth = textSize.x;
  metrics.textHeight = textSize.y;

  std::vector<wxButton*> buttons;
  for (const MsgBoxButton& button : plan_.buttons) {
    auto* control = new wxButton(this, button.id, wxString::FromUTF8(button.text));
    const wxSize best = control->GetBestSize();
    // The widest and the tallest button set one common size: best sizes of 80x26 and 95x24 give
    // 95x26.
    metrics.buttonWidth = std::max(metrics.buttonWidth, best.x);
    metrics.buttonHeight = std::max(metrics.buttonHeight, best.y);
    buttons.push_back(control);
  }

  if (plan_.checkBoxKind != 0) {
    checkBox_ = new wxCheckBox(this, kCheckBoxId, wxString::FromUTF8(plan_.checkBoxText));
    const wxSize best = checkBox_->GetBestSize();
    metrics.checkBoxTextWidth = best.x;
    metrics.checkBoxHeight = std::max(metrics.checkBoxHeight, best.y);
  }

  const MsgBoxLayout layout = LayOutMessageBox(plan_, metrics);
  if (icon) Place(icon, layout.icon);
  Place(text, layout.text);
  for (std::size_t i = 0; i < buttons.size(); ++i) Place(buttons[i], layout.buttons[i]);
  if (checkBox_) Place(checkBox_, layout.checkBox);
  // at() throws if the plan names a button that does not exist, which also covers the plain index
  // on the next line.
  defaultButton_ = buttons.at(plan_.defaultButton);
  buttons[plan_.defaultButton]->SetDefault();

  // Created hidden just below the laid-out area; ToggleDetails gives it its real size when it
  // unfolds.
  if (!details_.empty()) {
    detailsField_ = new wxTextCtrl(this, kDetailsFieldId, FromUtf8(details_), wxPoint(8, layout.height),
                                   wxSize(0, 0), wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    detailsField_->Hide();
  }
  SetClientSize(layout.width, layout.height);

  Bind(wxEVT_BUTTON, &CMessageBox::OnButton, this);
  Bind(wxEVT_CHAR_HOOK, &CMessageBox::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMessageBox::OnClose, this);
  // Escape is ours to answer, not the dialog's.
  SetEscapeId(wxID_NONE);
}

void CMessageBox::OnInitDialog() {
  // Relies on BuildTemplate having set defaultButton_.
  defaultButton_->SetFocus();
  // A hold of 0 ms, or one on an id the box does not have, is ignored.
  if (wxWindow* held = held_.milliseconds > 0 ? FindWindow(held_.id) : nullptr) {
    held->Disable();
    // Counted from now: the box shows as soon as this returns.
    holdEnd_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      if (wxWindow* button = FindWindow(held_.id)) button->Enable();
    });
    holdEnd_.StartOnce(held_.milliseconds);
  }
  // Over the owner's window: an owner that is a pane (the folder tree at
  // the main window's edge) would put the box beside the window. Before the
  // main window shows, the application's top window can be a hidden one at
  // the screen's corner: the box is then centred on the screen.
  CentreOverOwner(this, owner_);
  if (flags_ & MB_SETFOREGROUND) {
    // Raised from the show event, since the window is not yet on screen at this point; Skip lets
    // other handlers see the event too.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
      event.Skip();
      if (event.IsShown()) Raise();
    });
  }
}

void CMessageBox::OnButton(wxCommandEvent& event) { OnCommand(event.GetId()); }

void CMessageBox::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    OnCancel();
    return;
  }
  // A button's access key answers without Alt ("N" for 否(N)), as no field
  // of the box takes typing; with Alt the toolkit presses it itself.
  if (event.GetModifiers() == wxMOD_NONE || event.GetModifiers() == wxMOD_SHIFT) {
    if (const int id = MnemonicButton(plan_, event.GetKeyCode()); id != 0) {
      OnCommand(id);
      return;
    }
  }
  // Keys not used above, such as Tab and Enter, must go on to the toolkit for navigation and the
  // default button.
  event.Skip();
}

// Closing counts as Escape if the plan has an answer for it. Otherwise the close is vetoed and the
// box stays up; a close that cannot be vetoed is left to the default handling.
void CMessageBox::OnClose(wxCloseEvent& event) {
  if (IsModal() && EscapeAnswer(plan_)) {
    OnCancel();
  } else if (event.CanVeto()) {
    event.Veto();
  } else {
    event.Skip();
  }
}

void CMessageBox::OnCommand(int id) {
  // A held button's access key answers nothing either.
  if (wxWindow* button = FindWindow(id); button && !button->IsEnabled()) return;
  // Cancel takes the Escape path, so a ticked check box is not remembered with it.
  if (id == IDCANCEL) {
    OnCancel();
    return;
  }
  // Details only folds or unfolds the field; the box stays open without an answer.
  if (id == IDDETAILS) {
    ToggleDetails();
    return;
  }
  const bool checked = checkBox_ && checkBox_->GetValue();
  const int answer = ButtonAnswer(plan_, id, checked);
  // Stored under key_ before the modal run ends, where the next DoModal with that key will look
  // for it.
  if (checked) RememberAnswer(key_, answer);
  EndModal(answer);
}

void CMessageBox::OnCancel() {
  // Does nothing when the plan has no Escape answer, so such a box needs one of its other buttons.
  // The modal check keeps EndModal from being called outside a modal run.
  if (std::optional<int> answer = EscapeAnswer(plan_); answer && IsModal()) EndModal(*answer);
}

// Unfolding adds kDetailsExtraHeight and, if the box is narrower than kDetailsMinWidth, the
// missing width. A box 40 pixels short gains 40 and loses the same 40 on folding; one that is wide
// enough gains 0.
void CMessageBox::ToggleDetails() {
  if (!detailsField_) return;
  const wxSize client = GetClientSize();
  if (detailsField_->IsShown()) {
    detailsField_->Hide();
    SetClientSize(client.x - detailsAddedWidth_, client.y - kDetailsExtraHeight);
    detailsAddedWidth_ = 0;
    return;
  }
  detailsAddedWidth_ = std::max(0, kDetailsMinWidth - client.x);
  const int width = client.x + detailsAddedWidth_;
  SetClientSize(width, client.y + kDetailsExtraHeight);
  // The old client height is the field's top, so it starts where the folded box ended, with 8
  // pixels free on either side.
  detailsField_->SetSize(8, client.y, width - 16, kDetailsFieldHeight);
  detailsField_->Show();
}

// Covers the common case in one call; a caller needing SetButtonText or HoldButton makes a
// CMessageBox itself. The box lives on the stack, which works because DoModal returns only after
// the answer.
int ShowMessageBox(const std::string& key, const std::string& text, const std::string& details,
                   wxWindow* owner, const std::string& caption, std::uint32_t flags) {
  wxASSERT_MSG(wxIsMainThread(), "message boxes belong to the user-interface thread");
  if (!owner && wxTheApp) owner = wxTheApp->GetTopWindow();
  if (!owner) owner = wxGetActiveWindow();
  CMessageBox box(owner, text, caption, flags);
  if (!details.empty()) box.SetDetails(details);
  if (!key.empty()) box.SetKey(key);
  return box.DoModal();
}
