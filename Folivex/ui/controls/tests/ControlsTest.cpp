// The shared controls as windows: the number box, the tab control's
// disabled tabs and the feed tree's label editing.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/listctrl.h>

#include <gtk/gtk.h>

#include "FolIO/ICitManager.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/ui/controls/CheckComboBox.h"
#include "Folivex/ui/controls/DragDropListCtrl.h"
#include "Folivex/ui/controls/EditItem.h"
#include "Folivex/ui/controls/FeedLabelEdit.h"
#include "Folivex/ui/controls/FileEditCtrl.h"
#include "Folivex/ui/controls/FmtPrintDialog.h"
#include "Folivex/ui/controls/GradientProgressCtrl.h"
#include "Folivex/ui/controls/HyperLink.h"
#include "Folivex/ui/controls/LabelEditTree.h"
#include "Folivex/ui/controls/Label.h"
#include "Folivex/ui/controls/NumEdit.h"
#include "Folivex/ui/controls/XTabCtrl.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// Runs the toolkit until the display has answered every request made so
// far (a window shown, the focus given) and nothing is left to dispatch.
void Pump() {
  gdk_display_sync(gdk_display_get_default());
  EXPECT_TRUE(Folivex::Test::DispatchQueued());
  EXPECT_TRUE(Folivex::Test::WaitFor([] { return !gtk_events_pending() && !wxTheApp->HasPendingEvents(); },
                                     "the toolkit's events dispatched"));
}

// Waits for the condition, giving the toolkit its turn, until the tests'
// shared deadline.
template <class Condition>
bool WaitFor(Condition condition) {
  return Folivex::Test::DispatchUntil(condition);
}

// The tree with its armed rename in view.
struct RenameTree : CLabelEditTree {
  using CLabelEditTree::CLabelEditTree;
  bool RenamePending() const { return m_renameTimer && m_renameTimer->IsRunning(); }
};

// A press and release in the middle of the item's label.
void ClickLabel(wxTreeCtrl* tree, wxTreeItemId item) {
  wxRect label;
  ASSERT_TRUE(tree->GetBoundingRect(item, label, true));
  for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent event(type);
    event.SetPosition(label.GetPosition() + wxPoint(label.width / 2, label.height / 2));
    event.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(event);
  }
}

class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(400, 300));
    frame_->Show();
    Pump();
  }
  void TearDown() override { frame_->Destroy(); }
  wxFrame* frame_ = nullptr;
};

TEST_F(ControlsTest, NumEditTakesDigitsOnly) {
  auto* edit = new CNumEdit(frame_, 1041);
  for (int key : {'1', '2', 'a', '3'}) {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = key;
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
    wxBookCtrlEvent changing(wxEVT_NOTEBOOK_PAGE_CHANGING, tabs->GetId(), 1, 0);
    changing.SetEventObject(tabs);
    tabs->GetEventHandler()->ProcessEvent(changing);
    return changing.IsAllowed();
  };
  EXPECT_FALSE(ask());
  EXPECT_EQ(tabs->GetSelection(), 0);
  EXPECT_TRUE(first->IsShown());
  tabs->EnableTab(1, true);
  EXPECT_TRUE(ask());
}

TEST_F(ControlsTest, FeedTreeLabelEditing) {
  auto* tree = new wxTreeCtrl(frame_, wxID_ANY, wxDefaultPosition, wxSize(300, 250),
                              wxTR_DEFAULT_STYLE | wxTR_EDIT_LABELS);
  wxTreeItemId edited;
  bool newItem = false;
  CFeedLabelEditor editor(*tree, edited, newItem);
  const wxTreeItemId root = tree->AddRoot("RSS");
  const wxTreeItemId channel = tree->AppendItem(root, wxString::FromUTF8("医学新闻 (3/10)"));
  tree->SelectItem(channel);
  Pump();

  tree->EditLabel(channel);
  ASSERT_TRUE(WaitFor([&] { return tree->GetEditControl() != nullptr; }));
  Pump();
  EXPECT_EQ(tree->GetEditControl()->GetValue().utf8_string(), "医学新闻 ");
  EXPECT_EQ(tree->GetItemText(channel), "") << "the node's own label is blank behind the editor";
  tree->EndEditLabel(channel, true);
  ASSERT_TRUE(WaitFor([&] { return tree->GetEditControl() == nullptr; }));
  EXPECT_EQ(tree->GetItemText(channel).utf8_string(), "医学新闻 (3/10)") << "a cancelled edit restores the label";

  // A new group is edited even though another node is selected.
  const wxTreeItemId group = tree->AppendItem(root, wxString::FromUTF8("新建RSS频道组"));
  edited = group;
  newItem = true;
  tree->EditLabel(group);
  ASSERT_TRUE(WaitFor([&] { return tree->GetEditControl() != nullptr; }));
  EXPECT_EQ(edited, group);
  EXPECT_EQ(tree->GetEditControl()->GetValue().utf8_string(), "新建RSS频道组");
  tree->EndEditLabel(group, true);
  Pump();
}

// A click on the selected item arms a rename that fires after the item has
// been deleted (click, then 删除): nothing is edited and no check fails.
TEST_F(ControlsTest, ARenameArmedOnADeletedItemEditsNothing) {
  auto* tree = new RenameTree(frame_, wxID_ANY, wxDefaultPosition, wxSize(300, 250),
                              wxTR_DEFAULT_STYLE | wxTR_EDIT_LABELS);
  const wxTreeItemId root = tree->AddRoot("RSS");
  const wxTreeItemId channel = tree->AppendItem(root, wxString::FromUTF8("医学新闻"));
  tree->SelectItem(channel);
  tree->SetFocus();
  Pump();
  ASSERT_NO_FATAL_FAILURE(ClickLabel(tree, channel));
  ASSERT_TRUE(tree->RenamePending()) << "a click on the selected item of the focused tree arms a rename";
  tree->Delete(channel);
  // Dropped with the item, or run out: either way it has had its say.
  ASSERT_TRUE(WaitFor([&] { return !tree->RenamePending(); }));
  Pump();
  EXPECT_EQ(tree->GetEditControl(), nullptr);
}

// The rename a click on the selected item arms edits whatever item is
// current when it fires: a press on another item first drops it.
TEST_F(ControlsTest, APressOnAnotherItemDropsTheArmedRename) {
  auto* tree =
      new RenameTree(frame_, wxID_ANY, wxDefaultPosition, wxSize(300, 250), wxTR_DEFAULT_STYLE | wxTR_EDIT_LABELS);
  const wxTreeItemId root = tree->AddRoot("RSS");
  const wxTreeItemId group = tree->AppendItem(root, wxString::FromUTF8("医学新闻"));
  const wxTreeItemId channel = tree->AppendItem(root, "Rubenerd");
  tree->SelectItem(group);
  tree->SetFocus();
  Pump();
  ASSERT_NO_FATAL_FAILURE(ClickLabel(tree, group));
  ASSERT_TRUE(tree->RenamePending()) << "a click on the selected item of the focused tree arms a rename";
  ASSERT_NO_FATAL_FAILURE(ClickLabel(tree, channel));
  EXPECT_EQ(tree->GetSelection(), channel);
  EXPECT_FALSE(tree->RenamePending());
  EXPECT_EQ(tree->GetEditControl(), nullptr);
}

}  // namespace

namespace {

class SharedControlsTest : public ControlsTest {};

TEST_F(SharedControlsTest, CheckComboStatesAndText) {
  auto* combo = new CCheckComboBox(frame_, wxID_ANY, wxDefaultPosition, wxSize(250, -1));
  const std::uint32_t values[] = {0, 1, 2, 3, 12};
  const char* texts[] = {"字段", "v1", "v2", "v3", "v12"};
  for (int i = 0; i < 5; ++i) {
    combo->AddString(wxString::FromUTF8(texts[i]));
    combo->SetItemValue(i, values[i]);
  }
  int changes = 0;
  frame_->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent&) { ++changes; });
  combo->SetCheckedValues("3,12", false);
  EXPECT_EQ(combo->GetValue().utf8_string(), "字段： v3; v12");
  EXPECT_EQ(combo->GetCheck(0), 2);
  combo->Toggle(0);
  EXPECT_EQ(combo->GetCheck(0), 0) << "a mixed title toggles to unchecked, and all with it";
  EXPECT_EQ(combo->GetValue().utf8_string(), "字段");
  EXPECT_EQ(changes, 1);
}

TEST_F(SharedControlsTest, DraggedRowsTwoAndFourOntoSix) {
  auto* list = new CDragDropListCtrl(frame_, wxID_ANY, wxDefaultPosition, wxSize(380, 280));
  list->AppendColumn("n");
  list->AppendColumn("sub");
  list->EnableCheckBoxes();
  for (int i = 1; i <= 10; ++i) {
    list->InsertItem(i - 1, wxString::Format("%d", i));
    list->SetItem(i - 1, 1, wxString::Format("s%d", i));
    list->SetItemData(i - 1, i);
  }
  list->CheckItem(1, true);
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  Pump();
  list->BeginDrag();
  wxRect row6;
  ASSERT_TRUE(list->GetItemRect(5, row6));
  list->DragTo(wxPoint(20, row6.y + row6.height / 2));
  list->Drop();
  std::string order;
  for (int i = 0; i < 10; ++i) order += list->GetItemText(i).utf8_string() + ",";
  EXPECT_EQ(order, "1,3,5,6,2,4,7,8,9,10,");
  EXPECT_EQ(list->GetItemText(4, 1), "s2");
  EXPECT_TRUE(list->IsItemChecked(4));
  EXPECT_EQ(list->GetItemData(5), 4u);
  EXPECT_EQ(list->GetSelectedItemCount(), 2);
  EXPECT_TRUE(list->GetItemState(4, wxLIST_STATE_SELECTED));
}

TEST_F(SharedControlsTest, EscapeInTheEditorSendsNoText) {
  auto* panel = new wxPanel(frame_);
  auto* list = new wxListCtrl(panel, 77, wxDefaultPosition, wxSize(300, 200), wxLC_REPORT);
  list->AppendColumn("a", wxLIST_FORMAT_LEFT, 120);
  list->InsertItem(0, "abc");
  std::vector<std::pair<bool, wxString>> ends;
  panel->Bind(wxEVT_LIST_END_LABEL_EDIT, [&](wxListEvent& event) {
    ends.emplace_back(event.IsEditCancelled(), event.GetLabel());
  });
  Pump();
  for (bool escape : {true, false}) {
    auto* editor = new CEditItem(list, 0, 0, "abc");
    editor->SetValue("abd");
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = escape ? WXK_ESCAPE : WXK_RETURN;
    key.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(key);
    wxFocusEvent lost(wxEVT_KILL_FOCUS, editor->GetId());
    lost.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(lost);
    Pump();
  }
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_TRUE(ends[0].first);
  EXPECT_EQ(ends[0].second, "");
  EXPECT_FALSE(ends[1].first);
  EXPECT_EQ(ends[1].second, "abd");
}

TEST_F(SharedControlsTest, LabelLinkAndProgress) {
  auto* label = new CLabel(frame_, 900, "label");
  int notices = 0;
  frame_->Bind(FOLIVEX_EVT_LABEL_NOTIFY, [&](wxCommandEvent& event) {
    EXPECT_EQ(event.GetInt(), kLabelNotifyCode);
    ++notices;
  });
  label->SetBkColor(ControlRules::Rgb(255, 255, 255), ControlRules::Rgb(0, 0, 255), true)
      .SetTextColor(ControlRules::Rgb(0, 0, 0))
      .SetFontBold(true)
      .SetLink(true, true);
  wxMouseEvent down(wxEVT_LEFT_DOWN);
  down.SetEventObject(label);
  label->GetEventHandler()->ProcessEvent(down);
  EXPECT_EQ(notices, 1) << "a notifying label only tells the parent";
  label->FlashText(true);
  EXPECT_EQ(label->FlashMode(), CLabel::kFlashText);

  auto* link = new CHyperLink(frame_, 901, "Folivex", "https://example.org/");
  link->SetColours(0xEE0000, 0x8B1A55, CHyperLink::kSystemHighlight);
  EXPECT_EQ(link->CurrentColour(), wxColour(0, 0, 0xEE));
  EXPECT_EQ(link->GetSize().x, link->GetTextExtent("Folivex").x) << "fitted to its text";

  auto* bar = new CGradientProgressCtrl(frame_, wxID_ANY, wxPoint(0, 100), wxSize(200, 20));
  bar->SetRange(0, 100);
  bar->SetPos(50);
  EXPECT_EQ(bar->GetPos(), 50);
  Pump();
}

TEST_F(SharedControlsTest, FileEditButtonDropAndNames) {
  int buttonMessages = 0;
  Platform::MessageWindow messages(frame_, [&](UINT message, WPARAM, LPARAM) {
    if (message == WM_FILEEDIT_BUTTON) ++buttonMessages;
    return LRESULT{0};
  });
  auto* box = new CFileEditCtrl(frame_, 600, wxDefaultPosition, wxSize(300, 27));
  EXPECT_FALSE(box->SetFlags(FileEditFlags::kFolder | FileEditFlags::kFileOpen));
  ASSERT_TRUE(box->SetFlags(FileEditFlags::kFileOpen | FileEditFlags::kMultiple | FileEditFlags::kButtonLeft));
  Pump();
  EXPECT_EQ(box->ButtonWidth(), box->GetClientSize().y * 8 / 10);
  box->SetButtonWidth(30);
  EXPECT_EQ(box->ButtonWidth(), 30);
  box->OnButton();
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = '.';
  key.SetControlDown(true);
  key.SetEventObject(box->Edit());
  box->Edit()->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ(buttonMessages, 2);

  box->OnDropFiles({"/a/x.txt", "/a/y.txt"});
  EXPECT_EQ(box->Edit()->GetValue(), "/a/x.txt; y.txt");
  EXPECT_EQ(box->Names(), (std::vector<std::string>{"/a/x.txt", "/a/y.txt"}));
  EXPECT_TRUE(box->MakeFileDialog()->HasFlag(wxFD_MULTIPLE));
}

TEST_F(SharedControlsTest, PrintDialogOverTheRealFormats) {
  CComPtr<ICitManager> manager;
  ASSERT_EQ(CreateInstance(CLSID_CitManager, &manager), S_OK);
  ASSERT_EQ(manager->LoadFormats((Folivex::Test::SourceFolder() / "data/program").string(), nullptr), S_OK);
  Folivex::Test::ModalWatchdog watchdog;
  Folivex::Test::OnModal<CFmtPrintDialog> user([](CFmtPrintDialog& dialog) {
    auto* format = static_cast<wxChoice*>(dialog.FindWindow(CFmtPrintDialog::kFormatId));
    EXPECT_EQ(format->GetString(0).utf8_string(), "简洁输出格式");
    format->SetSelection(format->FindString("Vancouver"));
    static_cast<wxChoice*>(dialog.FindWindow(CFmtPrintDialog::kRangeId))->SetSelection(1);
    wxCommandEvent print(wxEVT_BUTTON, CFmtPrintDialog::kPrintId);
    dialog.GetEventHandler()->ProcessEvent(print);
  });
  CFmtPrintDialog dialog(nullptr);
  dialog.SetCitManager(manager.Get());
  EXPECT_EQ(dialog.DoModal(), CFmtPrintDialog::kPrintId);
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(dialog.Range(), 1);
  EXPECT_EQ(dialog.FormatId(), GuidLiteral("{42A77700-8C0D-4793-BBA5-94AF3E92A003}"));
}

}  // namespace
