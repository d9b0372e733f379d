#include "Folivex/ui/controls/FileEditCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/dnd.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "Folivex/core/PrivateMessages.h"
#include "Platform/MessageWindow.h"

wxDEFINE_EVENT(FOLIVEX_EVT_FILEEDIT_DROP, wxCommandEvent);

namespace {

class DropTarget : public wxFileDropTarget {
 public:
  explicit DropTarget(CFileEditCtrl& control) : control_(control) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::string> files;
    for (const wxString& name : names) files.push_back(name.utf8_string());
    control_.OnDropFiles(files);
    return true;
  }

 private:
  CFileEditCtrl& control_;
};

// The grey of a colour as the button shows it while the box is cold.
wxColour Grey(const wxColour& c) {
  const int grey = (c.Red() * 30 + c.Green() * 59 + c.Blue() * 11) / 100;
  return wxColour(grey, grey, grey);
}

}  // namespace

CFileEditCtrl::CFileEditCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_SIMPLE) {
  edit_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  button_ = new wxWindow(this, wxID_ANY);
  button_->SetBackgroundStyle(wxBG_STYLE_PAINT);
  button_->Bind(wxEVT_PAINT, &CFileEditCtrl::PaintButton, this);
  button_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    pressed_ = true;
    edit_->SetFocus();
    button_->Refresh();
  });
  button_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    const bool over = wxRect(button_->GetClientSize()).Contains(event.GetPosition());
    pressed_ = false;
    button_->Refresh();
    if (over) OnButton();
  });
  for (wxWindow* part : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(edit_), button_}) {
    part->Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& event) {
      hot_ = true;
      button_->Refresh();
      event.Skip();
    });
    part->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
      hot_ = edit_->HasFocus();
      button_->Refresh();
      event.Skip();
    });
  }
  edit_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.ControlDown() && (event.GetKeyCode() == '.' || event.GetKeyCode() == WXK_NUMPAD_DECIMAL)) {
      OnButton();
      return;
    }
    event.Skip();
  });
  // The box's text is selected once it has the keyboard, so that what is
  // typed replaces it. The click that gave the keyboard places the caret
  // after this handler, so the selection waits for the click; a key typed
  // before then selects it at once and goes into the selection's place,
  // never to be selected and replaced by the keys after it.
  edit_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    selectPending_ = true;
    edit_->CallAfter([this] { SelectPending(); });
    event.Skip();
  });
  edit_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    SelectPending();
    event.Skip();
  });
  edit_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    selectPending_ = false;
    event.Skip();
  });
  SetDropTarget(new DropTarget(*this));
  Bind(wxEVT_SIZE, [this](wxSizeEvent&) { Layout2(); });
  SetFlags(FileEditFlags::kFileOpen);
}

bool CFileEditCtrl::SetFlags(std::uint32_t flags) {
  if (!FileEditRules::AreFlagsValid(flags)) return false;
  flags_ = flags;
  Layout2();
  return true;
}

int CFileEditCtrl::ButtonWidth() const { return FileEditRules::ButtonWidth(buttonWidth_, GetClientSize().y); }

int CFileEditCtrl::SetButtonWidth(int width) {
  const int old = ButtonWidth();
  buttonWidth_ = width;
  Layout2();
  return old;
}

void CFileEditCtrl::SetButtonImage(const wxBitmap& bitmap) {
  picture_ = bitmap;
  button_->Refresh();
}

void CFileEditCtrl::Layout2() {
  const wxSize client = GetClientSize();
  const int width = std::min(ButtonWidth(), client.x);
  const bool left = flags_ & FileEditFlags::kButtonLeft;
  button_->SetSize(left ? 0 : client.x - width, 0, width, client.y);
  edit_->SetSize(left ? width : 0, 0, client.x - width, client.y);
}

void CFileEditCtrl::PaintButton(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(button_);
  const wxSize size = button_->GetClientSize();
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
  dc.Clear();
  if (size.x < 3 || size.y < 3) return;
  const int shift = pressed_ ? 1 : 0;
  const bool grey = !hot_ && (flags_ & FileEditFlags::kGreyWhenCold);
  if (pressed_) {
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
  }
  if (picture_.IsOk()) {
    wxBitmap shown = grey ? wxBitmap(picture_.ConvertToImage().ConvertToGreyscale(0.30, 0.59, 0.11)) : picture_;
    if (!IsEnabled()) shown = shown.ConvertToDisabled();
    dc.DrawBitmap(shown, (size.x - shown.GetWidth()) / 2 + shift, (size.y - shown.GetHeight()) / 2 + shift, true);
    return;
  }
  // Three dots: a quarter of the width apart, a tenth of it wide.
  const int w = size.x, gap = w / 4, d = std::max(1, w / 10);
  int x = w / 2 + shift - gap - (w % 4 == 0 ? 1 : 0);
  const int y = shift + size.y / 2 - w / 20;
  wxColour colour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
  if (grey) colour = Grey(colour);
  if (!IsEnabled()) colour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  dc.SetPen(wxPen(colour));
  dc.SetBrush(wxBrush(colour));
  for (int i = 0; i < 3; ++i, x += gap) {
    if (d <= 1) dc.DrawPoint(x, y);
    else dc.DrawEllipse(x, y, d, d);
  }
}

void CFileEditCtrl::OnButton() {
  if (HWND parent = Platform::MessageWindow::FromWindow(GetParent())) SendMessage(parent, WM_FILEEDIT_BUTTON);
}

void CFileEditCtrl::OnDropFiles(const std::vector<std::string>& files) {
  const wxString text = wxString::FromUTF8(FileEditRules::JoinDropped(files, flags_));
  wxCommandEvent dropped(FOLIVEX_EVT_FILEEDIT_DROP, GetId());
  dropped.SetEventObject(this);
  dropped.SetInt(3);
  dropped.SetString(text);
  // A parent that takes the drop keeps the text as it is.
  if (GetParent() && GetParent()->GetEventHandler()->ProcessEvent(dropped)) return;
  edit_->SetValue(text);
}

std::vector<std::string> CFileEditCtrl::Names() const {
  const FileEditRules::Names names = FileEditRules::ParseNames(edit_->GetValue().utf8_string(), flags_);
  std::vector<std::string> full;
  for (std::size_t i = 0; i < names.names.size(); ++i) full.push_back(FileEditRules::FullName(names, i));
  return full;
}

void CFileEditCtrl::SelectPending() {
  if (!selectPending_) return;
  selectPending_ = false;
  edit_->SelectAll();
}

std::unique_ptr<wxFileDialog> CFileEditCtrl::MakeFileDialog() const {
  if (flags_ & FileEditFlags::kFolder) return nullptr;
  long style = flags_ & FileEditFlags::kFileOpen ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
  if (flags_ & FileEditFlags::kMultiple) style |= wxFD_MULTIPLE;
  return std::make_unique<wxFileDialog>(const_cast<CFileEditCtrl*>(this), "Browse for File", wxString(), wxString(),
                                        "All Files (*.*)|*.*", style);
}
