// The literature-types dialog under Xvfb as a user reaches it: the ribbon's
// "文献类型" clicked on the main frame, a caption typed into its cell, a
// row moved up, OK; then "Template.xml" holds the type as the list showed
// it and the record editor was asked to show its record again. A second
// run covers the switch question and a delete that converts records.

#include "Folivex/tools/tests/ToolsDatabaseFixture.h"

#include "FolIO/ITemplates.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/tools/types/LiteratureTypeDlg.h"
#include "Folivex/tools/types/NewLiteratureTypeDlg.h"
#include "Folivex/tools/types/TypeListCtrl.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MessageWindow.h"
#include "Platform/Profile.h"
#include "tests/support/EventWait.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/PaintWait.h"
#include "tests/support/WindowScreenshot.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <memory>

using namespace ToolsTest;
using Folivex::Test::DispatchUntil;
using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;

namespace {

constexpr const char* kGeneralGuid = "{041D4F77-279E-4405-0001-4388361B9CFF}";
constexpr const char* kJournalGuid = "{041D4F77-279E-4405-0002-4388361B9CFF}";

class ListeningWindow : public Platform::MessageTarget {
 public:
  explicit ListeningWindow(int number) { RegisterWindow(number, GetSafeHwnd()); }
  std::vector<UINT> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
    received.push_back(message);
    return 0;
  }
};

void Click(wxWindow* dialog, int id) {
  auto* button = wxDynamicCast(dialog->FindWindow(id), wxButton);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

// The centre of a rectangle on the screen; none for an empty one (a window
// not laid out yet).
wxPoint Centre(const wxRect& rect) {
  return rect.IsEmpty() ? wxDefaultPosition : rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
}

// Whether the caption cell's editor is open: the toolkit's text box inside
// the list holds the dialog's keyboard.
bool CaptionEditorOpen(wxDialog& dialog, CTypeListCtrl* list) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog.GetHandle()));
  return focus && GTK_IS_ENTRY(focus) && gtk_widget_is_ancestor(focus, list->GetHandle());
}

struct FieldState {
  std::string name;
  std::string caption;
  bool shown;
};

std::vector<FieldState> WrittenFields(const std::filesystem::path& file, const char* guid) {
  CComPtr<ITemplates> templates;
  CComPtr<ITemplate> type;
  std::vector<FieldState> fields;
  if (FAILED(CreateInstance(CLSID_Templates, &templates)) || FAILED(templates->Load(Variant(file.string()))) ||
      templates->GetTemplate(Variant(guid), &type) != S_OK)
    return fields;
  std::int32_t count = 0;
  type->GetFieldCount(&count);
  for (std::int32_t i = 0; i < count; ++i) {
    CComPtr<ITemplateField> field;
    type->GetField(Variant(i), &field);
    FieldState state;
    VARIANT_BOOL show = VARIANT_FALSE;
    field->GetName(&state.name);
    field->GetCaption(&state.caption);
    field->GetShow(&show);
    state.shown = show != VARIANT_FALSE;
    fields.push_back(state);
  }
  return fields;
}

class LiteratureTypeDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Home().WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
    db.Home().CopyFromBuild("Config.xml");
    db.Home().CopyFromBuild("Template.xml");
    db.Home().CopyFromBuild("TemplateDefault.xml");
    ASSERT_TRUE(GetOperateConfig().Load(db.Home().Path() / "Config.xml"));
    CSysManager* manager = GetSysManager();
    ASSERT_EQ(CreateInstance(CLSID_Templates, &manager->m_pTemplates), S_OK);
    ASSERT_EQ(manager->m_pTemplates->Load(Variant((db.Home().Path() / "Template.xml").string())), S_OK);
    ASSERT_EQ(manager->m_pTemplates->GetTemplate(Variant(kGeneralGuid), &manager->m_pCurTemplate), S_OK);
    manager->ReplaceDatabase(db.DbPtr());
  }
  void TearDown() override {
    Platform::DispatchPendingMessages();
    CSysManagerHolder::Reset();
    COperateConfigHolder::Reset();
  }

  ToolsDatabase db;
  Folivex::Test::ScopedEnv profileDir{"FOLIVEX_PROFILE_DIR", (db.Home().Path() / "profile").c_str()};
  Folivex::Test::ScopedEnv sharedSettings{"FOLIVEX_SHARED_SETTINGS", (db.Home().Path() / "Shared.json").c_str()};
  ListeningWindow editor{WindowNumbers::EditHtmView};
  ListeningWindow list{WindowNumbers::LIReportWnd};
  ModalWatchdog watchdog;
};

TEST_F(LiteratureTypeDlgTest, FromTheRibbonEditMoveAndSaveAType) {
  Platform::Profile profile{"Brambly", "Folivex 4.0"};
  auto* frame = new CMainFrame;
  const std::unique_ptr<CMainFrame, void (*)(CMainFrame*)> closeFrame(frame, [](CMainFrame* f) {
    f->Destroy();
    wxYield();
  });
  ASSERT_TRUE(frame->LoadFrame());
  // The frame's own record editor took window 4; the stand-in notes what
  // the dialog sends it.
  RegisterWindow(WindowNumbers::EditHtmView, editor.GetSafeHwnd());
  frame->Show();
  frame->Raise();
  frame->SetSize(wxRect(0, 0, 1280, 1000));
  CRibbonBar* ribbon = frame->GetRibbon();
  // "文献类型" sits in the advanced groups, which the ">>" button unfolds.
  ASSERT_TRUE(DispatchUntil([&] { return !ribbon->GetCommandScreenRect(CommandIds::kToggleAdvancedGroups).IsEmpty(); }));
  if (!ribbon->AreAdvancedGroupsShown()) {
    ASSERT_TRUE(Folivex::Test::ClickOnWindow(
        ribbon, [&] { return Centre(ribbon->GetCommandScreenRect(CommandIds::kToggleAdvancedGroups)); }, "\">>\""));
  }
  ASSERT_TRUE(DispatchUntil([&] { return !ribbon->GetCommandScreenRect(CommandIds::kLiteratureTypes).IsEmpty(); }));
  frame->UpdateCommands();
  EXPECT_TRUE(ribbon->IsCommandEnabled(CommandIds::kLiteratureTypes)) << "always enabled";

  std::vector<std::string> listedBefore;
  bool shownAfter = false;
  bool acted = false;
  OnModal<CLiteratureTypeDlg> user([&](CLiteratureTypeDlg& dialog) {
    dialog.CallAfter([&] {
      acted = true;
      CTypeListCtrl* fields = dialog.List();
      EXPECT_EQ(dialog.TypeList()->GetStringSelection().utf8_string(), "期刊");
      EXPECT_FALSE(dialog.FindWindow(CLiteratureTypeDlg::kDeleteId)->IsEnabled()) << "built in";
      EXPECT_TRUE(dialog.FindWindow(CLiteratureTypeDlg::kDefaultId)->IsEnabled());
      ASSERT_GT(fields->Rows().size(), 3u);
      for (const tagTypeFieldRow* row : fields->Rows()) listedBefore.push_back(row->name);

      // Type a caption into the first row's "显示名称" cell, as a user does:
      // on the dialog the display shows. The dialog is modal before the
      // display has it, so the click goes once the display shows the list
      // under the pointer, and the keys once the click has opened the cell's
      // editor (in an event of its own): keys typed blind went to whatever
      // held the keyboard, and the run waited out every later wait.
      ASSERT_TRUE(Folivex::Test::WaitForPaint(&dialog));
      const auto cellCentre = [&] {
        const wxRect cell = fields->GetItemRect(fields->GetRowItem(0), fields->GetColumn(1));
        const wxPoint centre = Centre(cell);
        return centre == wxDefaultPosition ? centre : fields->GetMainWindow()->ClientToScreen(centre);
      };
      ASSERT_TRUE(Folivex::Test::ClickOnWindow(fields, cellCentre, "the first row's caption cell", 1,
                                               [&] { return CaptionEditorOpen(dialog, fields); }));
      EXPECT_EQ(fields->GetSelectedRow(), 0);
      {
        wxUIActionSimulator sim;
        sim.Text("Journal Title");
        sim.Char(WXK_RETURN);
      }
      EXPECT_TRUE(DispatchUntil([&] { return fields->m_bTextChanged; }));
      EXPECT_EQ(fields->Rows()[0]->caption, "Journal Title");
      EXPECT_TRUE(Folivex::Test::DispatchInput());

      // Move the third row up with the button.
      fields->SelectRow(2);
      Click(&dialog, CLiteratureTypeDlg::kUpId);
      EXPECT_TRUE(fields->m_bOrderChanged);
      EXPECT_EQ(fields->Rows()[1]->name, listedBefore[2]);
      // The space key flips the shown mark of the selected row.
      const bool shown = fields->Rows()[1]->shown;
      fields->SetFocus();
      EXPECT_TRUE(Folivex::Test::WaitFor([&] { return fields->HasFocus(); }, "the keyboard's focus on the list"));
      {
        wxUIActionSimulator sim;
        sim.Char(' ');
      }
      EXPECT_TRUE(DispatchUntil([&] { return fields->Rows()[1]->shown != shown; }));
      EXPECT_TRUE(Folivex::Test::DispatchInput());
      EXPECT_NE(fields->Rows()[1]->shown, shown) << "flipped once";
      shownAfter = fields->Rows()[1]->shown;
      Folivex::Test::SaveWindowScreenshot(&dialog, "literature-types.png");
      Click(&dialog, wxID_OK);
    });
  });
  ASSERT_TRUE(Folivex::Test::ClickOnWindow(
      ribbon, [&] { return Centre(ribbon->GetCommandScreenRect(CommandIds::kLiteratureTypes)); }, "\"文献类型\""));
  EXPECT_TRUE(DispatchUntil([&] { return acted && !wxDynamicCast(wxGetActiveWindow(), CLiteratureTypeDlg); }));
  EXPECT_FALSE(watchdog.Fired());

  const auto written = WrittenFields(db.Home().Path() / "Template.xml", kJournalGuid);
  ASSERT_GT(written.size(), 3u);
  EXPECT_EQ(written[0].name, listedBefore[0]);
  EXPECT_EQ(written[0].caption, "Journal Title");
  EXPECT_EQ(written[1].name, listedBefore[2]);
  EXPECT_EQ(written[2].name, listedBefore[1]);
  EXPECT_EQ(written[1].shown, shownAfter);
  EXPECT_EQ(written.back().name, "NOID");
  EXPECT_NE(std::ranges::find(editor.received, WM_REFRESH_EDITOR), editor.received.end());
}

// The switch question, a new type named through the name dialog and its
// delete with the records' conversion, each answered as a user would.
TEST_F(LiteratureTypeDlgTest, SwitchingAsksAndDeletingConvertsTheRecords) {
  std::vector<std::string> messages;
  std::vector<int> answers;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    messages.push_back(box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    const int answer = answers.empty() ? IDOK : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    box.EndModal(answer);
  });
  OnModal<CNewLiteratureTypeDlg> naming([&](CNewLiteratureTypeDlg& dialog) {
    dialog.CallAfter([&] {
      auto* edit = wxDynamicCast(dialog.FindWindow(CNewLiteratureTypeDlg::kNameId), wxTextCtrl);
      edit->SetValue("   ");
      dialog.OnOK();
      // Enter in the name box, as a user ends the name.
      edit->SetValue(wxString::FromUTF8(" 临床指南 "));
      edit->SetFocus();
      ASSERT_TRUE(DispatchUntil([&] { return wxWindow::FindFocus() == edit; }));
      wxUIActionSimulator().Char(WXK_RETURN);
    });
  });
  const auto choose = [](wxChoice* types, const char* name) {
    types->SetStringSelection(wxString::FromUTF8(name));
    wxCommandEvent event(wxEVT_CHOICE, types->GetId());
    event.SetEventObject(types);
    types->ProcessWindowEvent(event);
  };
  std::int32_t record = 0;
  std::string guid;
  OnModal<CLiteratureTypeDlg> user([&](CLiteratureTypeDlg& dialog) {
    dialog.CallAfter([&] {
      wxChoice* types = dialog.TypeList();
      CTypeListCtrl* fields = dialog.List();
      Click(&dialog, CLiteratureTypeDlg::kNewId);
      EXPECT_EQ(messages, std::vector<std::string>{"请输入文献类型名称"});
      EXPECT_EQ(types->GetStringSelection().utf8_string(), "临床指南") << "trimmed";
      EXPECT_TRUE(dialog.FindWindow(CLiteratureTypeDlg::kDeleteId)->IsEnabled());
      guid = dialog.GetGuid("临床指南");
      record = db.AddRecord({{"Title", Variant("指南")}, {"Type", Variant(guid)}}, {1});

      fields->SelectRow(3);
      ASSERT_TRUE(fields->MoveItemUp());
      const std::string moved = fields->Rows()[2]->name;
      answers = {IDCANCEL};
      choose(types, "期刊");
      EXPECT_EQ(types->GetStringSelection().utf8_string(), "临床指南") << "Cancel goes back";
      EXPECT_TRUE(fields->m_bOrderChanged) << "and keeps the rows";
      answers = {IDYES};
      choose(types, "期刊");
      EXPECT_EQ(messages.back(), "文献类型已经改变，是否保存？");
      EXPECT_EQ(types->GetStringSelection().utf8_string(), "期刊");
      const auto saved = WrittenFields(db.Home().Path() / "Template.xml", guid.c_str());
      ASSERT_GT(saved.size(), 2u);
      EXPECT_EQ(saved[2].name, moved) << "saved into the type the rows came from";

      choose(types, "临床指南");
      answers = {IDYES, IDYES};
      Click(&dialog, CLiteratureTypeDlg::kDeleteId);
      EXPECT_EQ(messages.back(), "数据库里还存在此类型的数据，是否转换为通用类型？");
      EXPECT_EQ(types->FindString(wxString::FromUTF8("临床指南")), wxNOT_FOUND);
      EXPECT_EQ(types->GetSelection(), 0);
      Click(&dialog, wxID_CANCEL);
    });
  });
  CLiteratureTypeDlg dialog(nullptr);
  dialog.ShowModal();
  EXPECT_EQ(user.Count(), 1);
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(db.Scalar("SELECT Type FROM Literature WHERE LIID=?", {Variant(record)}), kGeneralGuid);
  EXPECT_TRUE(WrittenFields(db.Home().Path() / "Template.xml", guid.c_str()).empty()) << "gone from the file";
  EXPECT_NE(std::ranges::find(list.received, LibraryMessages::WM_RELOAD_LIST), list.received.end());
}

}  // namespace
