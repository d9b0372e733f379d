// A group of the ribbon that had no room opens as a popup; the window grown
// while it is open shows the group with its buttons again.
#include "Folivex/shell/frame/RibbonBar.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>

#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/ui/CommandIds.h"
#include "tests/support/EventWait.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::DispatchUntil;

wxRibbonPanel* FindGroup(wxWindow* parent, const wxString& caption) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* panel = dynamic_cast<wxRibbonPanel*>(child); panel && panel->GetLabel() == caption) return panel;
    if (wxRibbonPanel* found = FindGroup(child, caption)) return found;
  }
  return nullptr;
}

TEST(RibbonGroupPopup, AGroupOpenAsAPopupKeepsItsButtonsWhenTheWindowGrows) {
  Folivex::Test::TempProgramFolder folder;
  folder.CopyFromBuild("userconfig.xml");
  auto* frame = new wxFrame(nullptr, wxID_ANY, "ribbon", wxPoint(0, 0), wxSize(700, 220));
  auto* ribbon = new CRibbonBar(frame);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(ribbon, 0, wxEXPAND);
  frame->SetSizer(sizer);
  if (!ribbon->AreAdvancedGroupsShown()) ribbon->ToggleAdvancedGroups();
  frame->Show();
  frame->Layout();
  wxRibbonPanel* group = FindGroup(ribbon, wxString::FromUTF8("题录高级管理"));
  ASSERT_TRUE(group);
  ASSERT_TRUE(DispatchUntil([&] { return group->IsShownOnScreen() && group->IsMinimised(); }))
      << "a narrow window shows the group as its drop-down";
  ASSERT_TRUE(group->ShowExpanded());
  ASSERT_TRUE(DispatchUntil([&] { return !ribbon->GetCommandScreenRect(CommandIds::kFindReplace).IsEmpty(); }))
      << "the popup shows the group's buttons";

  frame->SetSize(wxSize(1600, 220));
  EXPECT_TRUE(DispatchUntil([&] {
    return !group->IsMinimised() && !group->GetExpandedPanel() &&
           group->GetScreenRect().Contains(ribbon->GetCommandScreenRect(CommandIds::kFindReplace));
  })) << "minimised " << group->IsMinimised() << ", popup " << (group->GetExpandedPanel() != nullptr);
  frame->Destroy();
}

}  // namespace
