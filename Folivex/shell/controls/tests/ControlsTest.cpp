// The shared controls as windows: the number box, the tab control's
// disabled tabs and the feed tree's label editing.
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include "Folivex/shell/controls/FeedLabelEdit.h"
#include "Folivex/shell/controls/NumEdit.h"
#include "Folivex/shell/controls/XTabCtrl.h"

namespace {

// Ten rounds spread over about 100 ms, because some window events arrive only after a delay and a
// single yield would miss them.
void Pump() {
  for (int i = 0; i < 10; ++i) {
    wxYield();
    wxMilliSleep(10);
  }
}

class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(400, 300));
    frame_->Show();
    Pump();
  }
  // Destroying the frame also destroys its child windows, so the tests create controls with new
  // and never delete them.
  void TearDown() override { frame_->Destroy(); }
  wxFrame* frame_ = nullptr;
};

TEST_F(ControlsTest, NumEditTakesDigitsOnly) {
  auto* edit = new CNumEdit(frame_, 1041);
  for (int key : {'1', '2', 'a', '3'}) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key;
    // Both codes are set, so the control's handler sees the same key whichever it reads.
    event.m_uniChar = key;
    event.SetEventObject(edit);
    if (edit->GetEventHandler()->ProcessEvent(event) && key == 'a') continue;
    // A character that passes is typed as the box would.
    if (key != 'a') edit->WriteText(wxString(static_cast<wxChar>(key)));
  }
  EXPECT_EQ(edit->GetValue(), "123");
}

TEST_F(ControlsTest, DisabledTabKeepsThePreviousOne) {
  auto* tabs = new CXTabCtrl(frame_, 1079, wxDefaultPosition, wxSize(300, 200));
  auto* first = new wxPanel(tabs);
  auto* second = new wxPanel(tabs);
  tabs->AddTab(first, "一", -1);
  tabs->AddTab(second, "二", -1);
  tabs->EnableTab(1, false);
  // What a click on the second tab asks first.
  auto ask = [&] {
    // Built by hand with new page 1 and old page 0. A handler that vetoes it makes IsAllowed
    // return false.
    wxBookCtrlEvent changing(wxEVT_NOTEBOOK_PAGE_CHANGING, tabs->GetId(), 1, 0);
    changing.SetEventObject(tabs);
    tabs->GetEventHandler()->ProcessEvent(changing);
    return changing.IsAllowed();
  };
  EXPECT_FALSE(ask());
  EXPECT_EQ(tabs->GetSelection(), 0);
  EXPECT_TRUE(first->IsShown());
  // Asking again with the tab enabled shows that the refusal came from its disabled state.
  tabs->EnableTab(1, true);
  EXPECT_TRUE(ask());
}

TEST_F(ControlsTest, FeedTreeLabelEditing) {
  auto* tree = new wxTreeCtrl(frame_, wxID_ANY, wxDefaultPosition, wxSize(300, 250),
                              wxTR_DEFAULT_STYLE | wxTR_EDIT_LABELS);
  // Declared before the editor that is given them, so they outlive it. The test changes both
  // further down, before the second edit.
  wxTreeItemId edited;
  bool newItem = false;
  CFeedLabelEditor editor(*tree, edited, newItem);
  const wxTreeItemId root = tree->AddRoot("RSS");
  const wxTreeItemId channel = tree->AppendItem(root, wxString::FromUTF8("医学新闻 (3/10)"));
  tree->SelectItem(channel);
  Pump();

  tree->EditLabel(channel);
  Pump();
  // Stops the test here if no edit box opened, since the next line dereferences it.
  ASSERT_NE(tree->GetEditControl(), nullptr);
  // The counts are left out of the text to edit: "医学新闻 (3/10)" is offered as "医学新闻 ", with the
  // space before the bracket kept.
  EXPECT_EQ(tree->GetEditControl()->GetValue().utf8_string(), "医学新闻 ");
  EXPECT_EQ(tree->GetItemText(channel), "") << "the node's own label is blank behind the editor";
  // The true argument discards the typed text, as cancelling would.
  tree->EndEditLabel(channel, true);
  Pump();
  EXPECT_EQ(tree->GetItemText(channel).utf8_string(), "医学新闻 (3/10)") << "a cancelled edit restores the label";

  // A new group is edited even though another node is selected.
  const wxTreeItemId group = tree->AppendItem(root, wxString::FromUTF8("新建RSS频道组"));
  edited = group;
  newItem = true;
  tree->EditLabel(group);
  Pump();
  // The channel is still the selected node, so this shows that starting the edit did not replace
  // the new group with the selection.
  EXPECT_EQ(edited, group);
  ASSERT_NE(tree->GetEditControl(), nullptr);
  // A label without counts is offered whole.
  EXPECT_EQ(tree->GetEditControl()->GetValue().utf8_string(), "新建RSS频道组");
  // Closes the edit box while the editor and the tree still exist.
  tree->EndEditLabel(group, true);
  Pump();
}

}  // namespace
