#pragma once
// CFileEditCtrl: an edit box for file or folder names with a button inside
// its frame (left or right, three dots or a picture). The button and
// Ctrl+period do not browse: the parent is told (WM_FILEEDIT_BUTTON) and
// decides. Names come from the ";"-separated text; dropped files fill it.
//
//   auto* box = new CFileEditCtrl(this, id);
//   box->SetFlags(FileEditFlags::kFileOpen | FileEditFlags::kButtonLeft);
//   box->SetButtonWidth(30);

#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/filedlg.h>
#include <wx/panel.h>

#include "Folivex/ui/controls/FileEditRules.h"

class wxTextCtrl;

// What the control tells its parent after files were dropped; the int is 3.
wxDECLARE_EVENT(FOLIVEX_EVT_FILEEDIT_DROP, wxCommandEvent);

class CFileEditCtrl : public wxPanel {
 public:
  CFileEditCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

  // False, changing nothing, for a set without exactly one mode.
  bool SetFlags(std::uint32_t flags);
  bool ModifyFlags(std::uint32_t remove, std::uint32_t add) { return SetFlags((flags_ & ~remove) | add); }
  std::uint32_t GetFlags() const { return flags_; }
  // -1: 80 % of the box's height. Returns the width the button had.
  int SetButtonWidth(int width);
  int ButtonWidth() const;
  // A null bitmap brings the three dots back.
  void SetButtonImage(const wxBitmap& bitmap);

  wxTextCtrl* Edit() const { return edit_; }
  // The names of the text; a relative entry lies in the common folder.
  std::vector<std::string> Names() const;
  // The file dialog the file modes prepare (open or save, one or several).
  std::unique_ptr<wxFileDialog> MakeFileDialog() const;

  // The button was clicked (or Ctrl+period pressed): the parent is told.
  void OnButton();
  // Files dropped from the desktop.
  void OnDropFiles(const std::vector<std::string>& files);

 private:
  void Layout2();
  void PaintButton(wxPaintEvent& event);
  // Selects the text once after the box got the keyboard.
  void SelectPending();

  std::uint32_t flags_ = 0;
  int buttonWidth_ = -1;
  bool hot_ = false;
  bool pressed_ = false;
  // The box got the keyboard and its text is not selected yet.
  bool selectPending_ = false;
  wxBitmap picture_;
  wxTextCtrl* edit_ = nullptr;
  wxWindow* button_ = nullptr;
};
