// A group of the ribbon that had no room opens as a popup; the window grown
// while it is open shows the group with its buttons again. At the usual
// window widths every button of the first tab lies whole in its group,
// above the group's caption.
#include "Folivex/shell/frame/RibbonBar.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/ribbon/art.h>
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

// A frame of the given width holding the ribbon alone, its advanced groups
// shown; the frame is the caller's to destroy.
CRibbonBar* ShowRibbon(int width, wxFrame*& frame) {
  frame = new wxFrame(nullptr, wxID_ANY, "ribbon", wxPoint(0, 0), wxSize(width, 220));
  auto* ribbon = new CRibbonBar(frame);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(ribbon, 0, wxEXPAND);
  frame->SetSizer(sizer);
  if (!ribbon->AreAdvancedGroupsShown()) ribbon->ToggleAdvancedGroups();
  frame->Show();
  frame->Layout();
  return ribbon;
}

TEST(RibbonGroupPopup, AGroupOpenAsAPopupKeepsItsButtonsWhenTheWindowGrows) {
  Folivex::Test::TempProgramFolder folder;
  folder.CopyFromBuild("userconfig.xml");
  wxFrame* frame = nullptr;
  CRibbonBar* ribbon = ShowRibbon(700, frame);
  wxRibbonPanel* group = FindGroup(ribbon, wxString::FromUTF8("数据库操作"));
  ASSERT_TRUE(group);
  ASSERT_TRUE(DispatchUntil([&] { return group->IsShownOnScreen() && group->IsMinimised(); }))
      << "a narrow window shows the group as its drop-down";
  ASSERT_TRUE(group->ShowExpanded());
  ASSERT_TRUE(DispatchUntil([&] { return !ribbon->GetCommandScreenRect(CommandIds::kOpenDatabase).IsEmpty(); }))
      << "the popup shows the group's buttons";

  frame->SetSize(wxSize(1600, 220));
  EXPECT_TRUE(DispatchUntil([&] {
    return !group->IsMinimised() && !group->GetExpandedPanel() &&
           group->GetScreenRect().Contains(ribbon->GetCommandScreenRect(CommandIds::kOpenDatabase));
  })) << "minimised " << group->IsMinimised() << ", popup " << (group->GetExpandedPanel() != nullptr);
  frame->Destroy();
}

TEST(RibbonGroupLayout, EveryButtonOfTheFirstTabLiesAboveItsGroupsCaption) {
  Folivex::Test::TempProgramFolder folder;
  folder.CopyFromBuild("userconfig.xml");
  for (const int width : {1280, 1600}) {
    SCOPED_TRACE(width);
    wxFrame* frame = nullptr;
    CRibbonBar* ribbon = ShowRibbon(width, frame);
    const auto& groups = RibbonLayout::Tabs().front().groups;
    ASSERT_TRUE(DispatchUntil([&] { return !ribbon->GetCommandScreenRect(groups.back().controls.back().id).IsEmpty(); }))
        << "the last group is shown";
    for (std::size_t index = 0; index < groups.size(); ++index) {
      const RibbonLayout::Group& group = groups[index];
      // The caption of the group that shows the advanced groups changes.
      wxRibbonPanel* panel =
          FindGroup(ribbon, wxString::FromUTF8(ribbon->GetGroupCaption(RibbonLayout::kFirstTab, index)));
      ASSERT_TRUE(panel) << group.caption;
      // The part of the group above its caption.
      wxClientDC dc(panel);
      wxPoint at;
      const wxSize client = panel->GetArtProvider()->GetPanelClientSize(dc, panel, panel->GetSize(), &at);
      const wxRect above(panel->ClientToScreen(at), client);
      for (const RibbonLayout::Control& control : group.controls)
        EXPECT_TRUE(above.Contains(ribbon->GetCommandScreenRect(control.id)))
            << control.caption << " at " << ribbon->GetCommandScreenRect(control.id).GetBottom() << ", its group ends at "
            << above.GetBottom();
    }
    frame->Destroy();
  }
}

}  // namespace
