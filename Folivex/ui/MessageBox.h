#pragma once
// The program's message box. It looks like the system's but is sized to its
// text, speaks Chinese on its buttons, has extra button sets (yes to all, no
// to all, skip, ignore all, continue), an optional check box ("不要再询问我",
// "不要再告诉我", "不要再显示") whose answer is remembered for the rest of the
// process under a key the caller gives, and an optional Details button that
// unfolds a text field under the box. What it shows and answers is decided
// by MessageBoxLogic; this class only shows it.
//
//   ClearSessionAnswer("_AppealAsk1_");        // before the batch
//   for (...)
//     if (ShowMessageBox("_AppealAsk1_", text, "", this, kCaptionQuestion,
//                        MB_YESNO | MB_ICONQUESTION | MB_DONT_ASK_AGAIN) & IDYES) ...

#include <cstdint>
#include <map>
#include <string>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "Folivex/ui/MessageBoxLogic.h"

class wxCheckBox;
class wxTextCtrl;

class CMessageBox : public wxDialog {
 public:
  // Fixed ids of the box's controls, besides the buttons (whose ids are the
  // answers).
  static constexpr int kIconId = 1000;
  static constexpr int kTextId = 1001;
  static constexpr int kDetailsFieldId = 303;
  static constexpr int kCheckBoxId = 5555;

  CMessageBox(wxWindow* owner, const std::string& text, const std::string& caption, std::uint32_t flags);

  void SetDetails(const std::string& details) { details_ = details; }
  void SetKey(const std::string& key) { key_ = key; }
  // The button answering `id` says `text` (its access key after "&")
  // instead of the set's own word: a question whose yes is a deed ("导入").
  void SetButtonText(int id, const std::string& text) { buttonTexts_[id] = text; }
  // The button answering `id` takes no click and no key for the first
  // `milliseconds` the box is up, greyed meanwhile: a click the user aimed
  // at what stood there before the box came (the second of a double click)
  // cannot answer it.
  void HoldButton(int id, int milliseconds) { held_ = {id, milliseconds}; }

  // A remembered answer at once, without a window; otherwise shows the box
  // modally and returns the pressed button's answer (IDCANCEL when the window
  // cannot be made).
  int DoModal();

 private:
  void BuildTemplate();
  void OnInitDialog();
  void OnButton(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnCommand(int id);
  // Escape, the close command and the Cancel button.
  void OnCancel();
  void ToggleDetails();

  wxWindow* owner_;
  std::string text_;
  std::string caption_;
  std::string details_;
  std::string key_;
  std::uint32_t flags_;
  std::map<int, std::string> buttonTexts_;
  struct Hold {
    int id = 0;
    int milliseconds = 0;
  } held_;
  wxTimer holdEnd_;
  MsgBoxPlan plan_;
  wxCheckBox* checkBox_ = nullptr;
  wxTextCtrl* detailsField_ = nullptr;
  wxWindow* defaultButton_ = nullptr;
  // The width the box gained when the details unfolded, given back when they
  // fold.
  int detailsAddedWidth_ = 0;
};

// Shows the program's message box and returns its answer. Without an owner
// the box belongs to the application's main window, or else to the active
// window. An empty key remembers nothing; empty details show no Details
// button. User-interface thread only.
int ShowMessageBox(const std::string& key, const std::string& text, const std::string& details,
                   wxWindow* owner, const std::string& caption, std::uint32_t flags);
