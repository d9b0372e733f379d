#pragma once
// Answers the program's message boxes as they open, while it lives, and
// keeps their texts in order: OK to each of the program's own boxes. The
// toolkit's own boxes run a loop of their own, which no timer of a test
// reaches; asked to, it answers those too, Yes to a question, OK otherwise.

#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "Folivex/ui/MessageBox.h"

namespace Folivex::Test {

class MessageBoxAnswerer : public wxModalDialogHook {
 public:
  enum class ToolkitBoxes { kLeave, kAnswer };

  explicit MessageBoxAnswerer(ToolkitBoxes toolkitBoxes = ToolkitBoxes::kLeave) : toolkitBoxes_(toolkitBoxes) {
    Register();
  }
  ~MessageBoxAnswerer() override { Unregister(); }
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  std::vector<std::string> texts;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog); box && toolkitBoxes_ == ToolkitBoxes::kAnswer) {
      texts.push_back(box->GetMessage().utf8_string());
      return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_YES : wxID_OK;
    }
    if (auto* box = dynamic_cast<CMessageBox*>(dialog)) {
      const wxWindow* text = box->FindWindow(CMessageBox::kTextId);
      texts.push_back(text ? text->GetLabel().utf8_string() : std::string());
      return wxID_OK;
    }
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  ToolkitBoxes toolkitBoxes_;
};

}  // namespace Folivex::Test
