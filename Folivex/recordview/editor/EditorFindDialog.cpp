/*
 * Searches the editor page and replaces text in it from a small dialog. Searching goes to the
 * browser's own Find through the control's web view, while replacing sends the page's script a
 * JSON array with the search text, the replacement and the case flag, in that order. The buttons
 * call the same public methods that other code can use, and an empty search text makes each of
 * them return at once. The input boxes hold the search state and are read afresh on each call.
 */
#include "Folivex/recordview/editor/EditorFindDialog.h"
#include "SRC/WxText.h"

#include <json/json.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include "Folivex/recordview/editor/HtmlEditorControl.h"
#include "SRC/CatchSite.h"

// The dialog is a child window of the control, so wxWidgets destroys it along with the control and
// control_ stays valid for as long as the dialog exists.
CEditorFindDialog::CEditorFindDialog(CHtmlEditorControl* control)
    : wxDialog(control, wxID_ANY, Text("查找/替换"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      control_(control) {
  auto* grid = new wxFlexGridSizer(2, 6, 6);
  grid->AddGrowableCol(1);
  grid->Add(new wxStaticText(this, wxID_ANY, Text("查找内容:")), 0, wxALIGN_CENTER_VERTICAL);
  // wxTE_PROCESS_ENTER is what makes the box send wxEVT_TEXT_ENTER, which is bound to FindNext
  // below.
  findText_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(220, -1), wxTE_PROCESS_ENTER);
  grid->Add(findText_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, Text("替换为:")), 0, wxALIGN_CENTER_VERTICAL);
  replaceText_ = new wxTextCtrl(this, wxID_ANY);
  grid->Add(replaceText_, 1, wxEXPAND);
  matchCase_ = new wxCheckBox(this, wxID_ANY, Text("区分大小写"));
  status_ = new wxStaticText(this, wxID_ANY, wxEmptyString);

  auto* buttons = new wxBoxSizer(wxVERTICAL);
  auto* find = new wxButton(this, wxID_FIND, Text("查找下一个"));
  auto* replace = new wxButton(this, wxID_REPLACE, Text("替换"));
  auto* replaceAll = new wxButton(this, wxID_REPLACE_ALL, Text("全部替换"));
  auto* close = new wxButton(this, wxID_CLOSE, Text("关闭"));
  for (wxButton* button : {find, replace, replaceAll, close}) buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
  find->SetDefault();

  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(grid, 0, wxEXPAND);
  left->Add(matchCase_, 0, wxTOP, 8);
  left->Add(status_, 0, wxTOP | wxEXPAND, 8);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(left, 1, wxALL | wxEXPAND, 10);
  top->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);

  find->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { FindNext(); });
  findText_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { FindNext(); });
  replace->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ReplaceCurrent(); });
  replaceAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ReplaceAll(); });
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); });
  // The event is not skipped, so closing only hides the window; the search text and case option
  // are still there when it is shown again.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
}

void CEditorFindDialog::FocusFindText() {
  findText_->SetFocus();
  findText_->SelectAll();
}

int CEditorFindDialog::SearchFlags() const {
  // Wrapping carries a search past the end of the page back to its start, so repeated calls cycle
  // through the matches.
  return wxWEBVIEW_FIND_WRAP | wxWEBVIEW_FIND_HIGHLIGHT_RESULT |
         (matchCase_->GetValue() ? wxWEBVIEW_FIND_MATCH_CASE : 0);
}

bool CEditorFindDialog::FindNext() {
  wxWebView* view = control_->GetWebView();
  if (!view || findText_->IsEmpty()) return false;
  const bool found = view->Find(findText_->GetValue(), SearchFlags()) != wxNOT_FOUND;
  status_->SetLabel(found ? wxString() : Text("没有找到。"));
  return found;
}

void CEditorFindDialog::ReplaceCurrent() {
  if (findText_->IsEmpty()) return;
  CatchAtSite(CATCH_SITE(this), [&] {
    Json::Value arguments(Json::arrayValue);
    arguments.append(findText_->GetValue().utf8_string());
    arguments.append(replaceText_->GetValue().utf8_string());
    arguments.append(matchCase_->GetValue());
    if (control_->CallScript("ReplaceSelection", arguments).asBool()) control_->SetModified(true);
  });
  // Runs whether or not the script replaced anything, so a first press with no match selected
  // still moves to one that the next press can replace.
  FindNext();
}

int CEditorFindDialog::ReplaceAll() {
  if (findText_->IsEmpty()) return 0;
  return CatchAtSite(
      CATCH_SITE(this),
      [&] {
        Json::Value arguments(Json::arrayValue);
        arguments.append(findText_->GetValue().utf8_string());
        arguments.append(replaceText_->GetValue().utf8_string());
        arguments.append(matchCase_->GetValue());
        const int count = control_->CallScript("ReplaceAllText", arguments).asInt();
        // A count of 0 leaves the modified flag as it was but is still shown in the status line.
        if (count > 0) control_->SetModified(true);
        status_->SetLabel(wxString::Format(Text("替换了%d处。"), count));
        return count;
      },
      0);
}
