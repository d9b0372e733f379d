// The settings window shown for real under Xvfb, over a temporary program
// folder with the shipped "Config.xml" and a temporary XDG home: every page
// changed and applied, the refusals, the start pages of the frame commands,
// and screenshots of the general, font and update pages.
#include "Folivex/shell/setup/SetupDlg.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/timer.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <gtk/gtk.h>

#include <gtest/gtest.h>

#include <fstream>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/shell/setup/ColorLabel.h"
#include "Folivex/shell/setup/SetupColorDlg.h"
#include "Folivex/shell/setup/SetupNormalDlg.h"
#include "Folivex/ui/SetupPage.h"
#include "Folivex/shell/setup/SetupProxyDlg.h"
#include "Folivex/shell/setup/SetupReadMarkDlg.h"
#include "Folivex/shell/setup/SetupUpdateDlg.h"
#include "Folivex/shell/setup/TabPageReadMarkDlg.h"
#include "Folivex/shell/setup/TabPageReadTimeDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/EventPump.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/PrivateProfile.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/TempProgramFolder.h"

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

namespace {

class SetupDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    home_.CopyFromBuild("Config.xml");
    home_.WriteFile("AuCfg.xml",
                    R"(<?xml version="1.0" encoding="UTF-8"?><AUTO_UPDATE><SET LAST_UPDATE="2026-12-01 09:00:00"/></AUTO_UPDATE>)");
    COperateConfigHolder::Reset();
    ASSERT_TRUE(GetOperateConfig().Load(home_.Path() / "Config.xml"));
  }
  void TearDown() override { COperateConfigHolder::Reset(); }

  template <class T>
  T* Find(wxWindow* in, int id) {
    auto* window = dynamic_cast<T*>(in->FindWindow(id));
    EXPECT_NE(window, nullptr) << "no control " << id;
    return window;
  }
  void Select(CSetupDlg& dialog, int page) {
    auto* list = Find<wxListBox>(&dialog, CSetupDlg::kPageListId);
    list->SetSelection(page);
    wxCommandEvent event(wxEVT_LISTBOX, CSetupDlg::kPageListId);
    event.SetEventObject(list);
    event.SetInt(page);
    list->GetEventHandler()->ProcessEvent(event);
    PumpEvents();
  }
  static void Click(wxWindow* control) {
    wxCommandEvent event(wxEVT_BUTTON, control->GetId());
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
  }
  static void Check(wxCheckBox* box, bool value) {
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value);
    box->GetEventHandler()->ProcessEvent(event);
  }
  static void Choose(wxChoice* choice, int position) {
    choice->SetSelection(position);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(position);
    choice->GetEventHandler()->ProcessEvent(event);
  }
  static void PumpEvents() {
    for (int i = 0; i < 5; ++i) wxYield();
  }
  // Drawn by the toolkit into a picture of its own, not read from the
  // display: window tests running beside this one share the display, and
  // their windows may stand over this one.
  void Screenshot(wxWindow* window, const std::string& name) {
    GtkWidget* widget = window->GetHandle();
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    const auto folder = Folivex::Test::BuildProgramFolder().parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(cairo_surface_write_to_png(surface, (folder / name).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
  }

  TempProgramFolder home_;
  ScopedEnv config_{"XDG_CONFIG_HOME", (home_.Path() / "xdg-config").c_str()};
  ScopedEnv data_{"XDG_DATA_HOME", (home_.Path() / "xdg-data").c_str()};
  ScopedEnv homeDir_{"HOME", home_.Path().c_str()};
  ModalWatchdog watchdog_;
};

TEST_F(SetupDlgTest, FrameCommandsOpenTheirPages) {
  struct Case {
    int command;
    int page;
  } cases[] = {{CommandIds::kReadingMarkSettings, SetupPageTable::kReadMarkPage},
               {CommandIds::kAutoUpdateSettings, SetupPageTable::kUpdatePage},
               {CommandIds::kWordAddinManager, SetupPageTable::kPluginPage},
               {CommandIds::kSettings, SetupPageTable::kNormalPage}};
  for (const Case& c : cases) {
    int shown = -1;
    OnModal<CSetupDlg> user([&](CSetupDlg& dialog) {
      shown = Find<wxListBox>(&dialog, CSetupDlg::kPageListId)->GetSelection();
      EXPECT_TRUE(dialog.Page(c.page) && dialog.Page(c.page)->IsShown());
      EXPECT_FALSE(Find<wxButton>(&dialog, CSetupDlg::kApplyId)->IsEnabled());
      dialog.EndModal(wxID_CANCEL);
    });
    RunSetupCommand(nullptr, c.command);
    EXPECT_EQ(shown, c.page) << c.command;
  }
  EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(SetupDlgTest, EveryPageChangedAndApplied) {
  int readMarkWrites = 0;
  struct Counter {
    int* count;
    void OnReadMark(const tagReadMark&) { ++*count; }
  } counter{&readMarkWrites};
  auto* node = GetOperateConfig().AddListener(kConfigReadMark, &counter, &Counter::OnReadMark);

  OnModal<CMessageBox> noBoxes([](CMessageBox& box) {
    ADD_FAILURE() << "unexpected box: " << box.GetTitle().utf8_string();
    box.EndModal(IDOK);
  });
  OnModal<CSetupDlg> user([&](CSetupDlg& dialog) {
    auto* apply = Find<wxButton>(&dialog, CSetupDlg::kApplyId);
    // General: every shortcut, weekly portal.
    auto* normal = dialog.Page(SetupPageTable::kNormalPage);
    for (int id : {CSetupNormalDlg::kStartWithSessionId, CSetupNormalDlg::kDesktopId, CSetupNormalDlg::kApplicationsId})
      Check(Find<wxCheckBox>(normal, id), true);
    EXPECT_TRUE(apply->IsEnabled()) << "a change enables 应用";
    Choose(Find<wxChoice>(normal, CSetupNormalDlg::kPeriodId), 2);

    Select(dialog, SetupPageTable::kProxyPage);
    auto* proxy = dialog.Page(SetupPageTable::kProxyPage);
    auto* own = Find<wxRadioButton>(proxy, CSetupProxyDlg::kOwnServerId);
    own->SetValue(true);
    wxCommandEvent radio(wxEVT_RADIOBUTTON, own->GetId());
    radio.SetEventObject(own);
    own->GetEventHandler()->ProcessEvent(radio);
    EXPECT_TRUE(Find<wxTextCtrl>(proxy, CSetupProxyDlg::kAddressId)->IsEnabled());
    Find<wxTextCtrl>(proxy, CSetupProxyDlg::kAddressId)->SetValue("127.0.0.1");
    Find<wxTextCtrl>(proxy, CSetupProxyDlg::kPortId)->SetValue("3128");

    Select(dialog, SetupPageTable::kFontPage);
    auto* font = dialog.Page(SetupPageTable::kFontPage);
    Find<wxComboBox>(font, 1010)->SetValue("小四");
    Check(Find<wxCheckBox>(font, 1128), true);

    Select(dialog, SetupPageTable::kColorPage);
    auto* colours = static_cast<CSetupColorDlg*>(dialog.Page(SetupPageTable::kColorPage));
    colours->Swatch(0)->SetColor(0x00FF00);

    Select(dialog, SetupPageTable::kListPage);
    Check(Find<wxCheckBox>(dialog.Page(SetupPageTable::kListPage), 1132), false);

    Select(dialog, SetupPageTable::kReadMarkPage);
    Find<wxTextCtrl>(dialog.Page(SetupPageTable::kReadMarkPage), 1137)->SetValue("重要");

    Select(dialog, SetupPageTable::kFolderPage);
    auto* folder = dialog.Page(SetupPageTable::kFolderPage);
    Check(Find<wxCheckBox>(folder, 1189), false);
    EXPECT_FALSE(Find<wxCheckBox>(folder, 1190)->IsEnabled());

    Select(dialog, SetupPageTable::kPluginPage);
    EXPECT_FALSE(Find<wxButton>(dialog.Page(SetupPageTable::kPluginPage), 1211)->IsEnabled())
        << "no word-processor add-in here";

    Select(dialog, SetupPageTable::kUpdatePage);
    auto* update = dialog.Page(SetupPageTable::kUpdatePage);
    Choose(Find<wxChoice>(update, CSetupUpdateDlg::kCycleId), 1);
    EXPECT_TRUE(Find<wxChoice>(update, CSetupUpdateDlg::kWeekId)->IsEnabled());
    Find<wxTimePickerCtrl>(update, CSetupUpdateDlg::kTimeId)->SetTime(8, 15, 0);

    Select(dialog, SetupPageTable::kSearchPage);
    Click(apply);
    EXPECT_FALSE(apply->IsEnabled()) << "off again after Apply";
    dialog.EndModal(wxID_CANCEL);
  });
  CSetupDlg dialog(nullptr);
  dialog.DoModal();
  EXPECT_FALSE(watchdog_.Fired());
  GetOperateConfig().RemoveListener(kConfigReadMark, node);

  COperateConfig stored;
  ASSERT_TRUE(stored.Load(home_.Path() / "Config.xml"));
  tagNormalInfo normal;
  stored.GetNormalInfo(normal);
  EXPECT_EQ(normal.TodayInfoPeriod, 7);
  EXPECT_EQ(GetPrivateProfileInt("DawnLeafletWindow", "Frequency", 0, home_.Path() / "DawnLeaflet.ini"), 7);
  EXPECT_TRUE(std::filesystem::exists(home_.Path() / "xdg-config/autostart"));
  tagProxyInfo proxy;
  stored.GetProxyInfo(proxy);
  EXPECT_EQ(proxy.Type, 2);
  EXPECT_EQ(proxy.IP, "127.0.0.1");
  EXPECT_EQ(proxy.Port, 3128);
  tagFontInfo font;
  stored.GetFontInfo("CONTENT", font);
  EXPECT_EQ(font.Size, 12);
  EXPECT_TRUE(font.Bold);
  tagListColor colours;
  stored.GetListColor(colours);
  EXPECT_EQ(colours.Background, 0x00FF00u);
  tagLiteratureList list;
  stored.GetLiteratureList(list);
  EXPECT_FALSE(list.Num);
  tagReadMark mark;
  stored.GetReadMark(mark);
  EXPECT_EQ(mark.Tag1, "重要");
  EXPECT_EQ(readMarkWrites, 1) << "the tag page writes, the timing page finds the record unchanged";
  tagFolderDisplay folders;
  stored.GetFolderDisplay(folders);
  EXPECT_FALSE(folders.Root);
  EXPECT_TRUE(folders.Import) << "a disabled entry keeps its state";
  tagUpdateInfo update;
  stored.GetUpdateInfo(update);
  EXPECT_EQ(update.Cycle, 1);
  EXPECT_EQ(update.Time, 8 * 60 + 15);
  EXPECT_NE(home_.ReadFile("AuCfg.xml").find("1899-12-30 00:00:00"), std::string::npos);
}

// Each page as the user sees it: the window runs its own loop for a while
// (painting on the toolkit's schedule) before the picture is taken.
TEST_F(SetupDlgTest, ScreenshotsOfTheGeneralFontAndUpdatePages) {
  for (const char* page : {"常规", "字体显示", "自动更新设置"}) {
    wxTimer shot;
    CSetupDlg* shown = nullptr;
    shot.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      const std::string name = page == std::string("常规") ? "setup-general.png"
                               : page == std::string("字体显示") ? "setup-font.png"
                                                                 : "setup-update.png";
      Screenshot(shown, name);
      shown->EndModal(wxID_CANCEL);
    });
    OnModal<CSetupDlg> user([&](CSetupDlg& dialog) {
      shown = &dialog;
      shot.StartOnce(1500);  // a busy machine paints late
    });
    CSetupDlg dialog(nullptr);
    dialog.SetStartPage(Variant(page));
    dialog.DoModal();
  }
  EXPECT_FALSE(watchdog_.Fired());
}

TEST_F(SetupDlgTest, RefusalsKeepTheStoredValues) {
  std::vector<std::string> warnings;
  bool shownAfterRefusal = false;
  OnModal<CMessageBox> box([&](CMessageBox& message) {
    warnings.push_back(message.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    message.EndModal(IDOK);
  });
  OnModal<CSetupDlg> user([&](CSetupDlg& dialog) {
    Select(dialog, SetupPageTable::kProxyPage);
    auto* proxy = dialog.Page(SetupPageTable::kProxyPage);
    auto* own = Find<wxRadioButton>(proxy, CSetupProxyDlg::kOwnServerId);
    own->SetValue(true);
    wxCommandEvent radio(wxEVT_RADIOBUTTON, own->GetId());
    radio.SetEventObject(own);
    own->GetEventHandler()->ProcessEvent(radio);
    Find<wxTextCtrl>(proxy, CSetupProxyDlg::kAddressId)->SetValue("10.0.0.1");
    Find<wxTextCtrl>(proxy, CSetupProxyDlg::kPortId)->SetValue("");

    Select(dialog, SetupPageTable::kUpdatePage);
    Find<wxTimePickerCtrl>(dialog.Page(SetupPageTable::kUpdatePage), CSetupUpdateDlg::kTimeId)->SetTime(23, 30, 0);
    Click(dialog.FindWindow(wxID_OK));
    // The window stays, on the first page that refused, with what was typed.
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_TRUE(proxy->IsShown());
    EXPECT_EQ(Find<wxTextCtrl>(proxy, CSetupProxyDlg::kAddressId)->GetValue(), "10.0.0.1");
    shownAfterRefusal = true;
    Click(dialog.FindWindow(wxID_CANCEL));
  });
  tagProxyInfo proxyBefore;
  GetOperateConfig().GetProxyInfo(proxyBefore);
  tagUpdateInfo updateBefore;
  GetOperateConfig().GetUpdateInfo(updateBefore);
  CSetupDlg dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), wxID_CANCEL) << "OK keeps the window open after a refusal";
  EXPECT_TRUE(shownAfterRefusal);
  EXPECT_FALSE(watchdog_.Fired());
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "请输入端口号");
  EXPECT_NE(warnings[1].find("22:59"), std::string::npos);
  COperateConfig stored;
  ASSERT_TRUE(stored.Load(home_.Path() / "Config.xml"));
  tagProxyInfo proxy;
  stored.GetProxyInfo(proxy);
  EXPECT_EQ(proxy, proxyBefore);
  tagUpdateInfo update;
  stored.GetUpdateInfo(update);
  EXPECT_EQ(update, updateBefore);
  EXPECT_EQ(home_.ReadFile("AuCfg.xml").find("1899"), std::string::npos);
}

// A Config.xml that cannot be written: one message naming it, the window
// stays on the page with the typed value, and a retry once the file may be
// written stores it.
TEST_F(SetupDlgTest, AnUnwritableConfigurationIsSaidAndTheValueKept) {
  const std::filesystem::path file = home_.Path() / "Config.xml";
  tagFolderDisplay before;
  GetOperateConfig().GetFolderDisplay(before);
  std::vector<std::string> messages;
  OnModal<CMessageBox> box([&](CMessageBox& message) {
    messages.push_back(message.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    message.EndModal(IDOK);
  });
  OnModal<CSetupDlg> user([&](CSetupDlg& dialog) {
    Select(dialog, SetupPageTable::kFolderPage);
    CSetupPage* page = dialog.Page(SetupPageTable::kFolderPage);
    wxCheckBox* first = nullptr;
    for (wxWindow* child : page->GetChildren())
      if (!first) first = dynamic_cast<wxCheckBox*>(child);
    ASSERT_TRUE(first);
    Check(first, !first->GetValue());
    Select(dialog, SetupPageTable::kColorPage);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    Click(dialog.FindWindow(wxID_OK));
    EXPECT_TRUE(dialog.IsModal());
    // The first page not stored is shown (the general page, too, is stored
    // whenever its values differ from the file's).
    EXPECT_FALSE(dialog.Page(SetupPageTable::kColorPage)->IsShown());
    EXPECT_TRUE(page->IsShown() || dialog.Page(SetupPageTable::kNormalPage)->IsShown());
    EXPECT_EQ(first->GetValue(), !before.Root) << "the typed value stays for a retry";
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    Click(dialog.FindWindow(wxID_OK));
  });
  CSetupDlg dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), wxID_OK);
  EXPECT_FALSE(watchdog_.Fired());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
  COperateConfig stored;
  ASSERT_TRUE(stored.Load(file));
  tagFolderDisplay after;
  stored.GetFolderDisplay(after);
  EXPECT_EQ(after.Root, !before.Root);
}

// A shortcut that cannot be written is said once, with its file, and the
// window stays on the general page with the box still ticked for a retry.
TEST_F(SetupDlgTest, AShortcutThatCannotBeWrittenIsSaid) {
  // A file where the applications folder should be: nothing can go below it.
  const std::filesystem::path blocker = home_.Path() / "xdg-data" / "applications";
  std::filesystem::create_directories(blocker.parent_path());
  std::ofstream(blocker) << "not a folder";
  std::vector<std::string> messages;
  OnModal<CMessageBox> box([&](CMessageBox& message) {
    messages.push_back(message.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
    message.EndModal(IDOK);
  });
  bool stayedOnThePage = false;
  OnModal<CSetupDlg> user([&](CSetupDlg& dialog) {
    Select(dialog, SetupPageTable::kNormalPage);
    CSetupPage* normal = dialog.Page(SetupPageTable::kNormalPage);
    auto* applications = Find<wxCheckBox>(normal, CSetupNormalDlg::kApplicationsId);
    Check(applications, true);
    Select(dialog, SetupPageTable::kColorPage);
    Click(dialog.FindWindow(wxID_OK));
    stayedOnThePage = dialog.IsModal() && normal->IsShown() && applications->GetValue();
    std::filesystem::remove(blocker);
    Click(dialog.FindWindow(wxID_OK));
  });
  CSetupDlg dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), wxID_OK);
  EXPECT_FALSE(watchdog_.Fired());
  EXPECT_TRUE(stayedOnThePage);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find((blocker / "").string()), std::string::npos) << messages[0];
  EXPECT_TRUE(std::filesystem::is_directory(blocker)) << "the retry wrote the entry";
  EXPECT_FALSE(std::filesystem::is_empty(blocker));
}

TEST_F(SetupDlgTest, StoredValuesNoChoiceOffersAreKept) {
  tagReadMark mark;
  GetOperateConfig().GetReadMark(mark);
  mark.MarkTime = 2;
  GetOperateConfig().SetReadMark(mark);
  tagUpdateInfo update;
  GetOperateConfig().GetUpdateInfo(update);
  update.UpRange = 40;
  update.Time = 1500;
  GetOperateConfig().SetUpdateInfo(update);

  OnModal<CSetupDlg> user([&](CSetupDlg& dialog) {
    Select(dialog, SetupPageTable::kReadMarkPage);
    Select(dialog, SetupPageTable::kUpdatePage);
    auto* range = Find<wxChoice>(dialog.Page(SetupPageTable::kUpdatePage), CSetupUpdateDlg::kRangeId);
    EXPECT_EQ(range->GetStringSelection(), "40");
    int hour = 0, minute = 0, second = 0;
    Find<wxTimePickerCtrl>(dialog.Page(SetupPageTable::kUpdatePage), CSetupUpdateDlg::kTimeId)
        ->GetTime(&hour, &minute, &second);
    EXPECT_EQ(hour * 60 + minute, 540) << "1500 shows 09:00";
    Click(dialog.FindWindow(wxID_OK));
  });
  CSetupDlg dialog(nullptr);
  dialog.DoModal();
  GetOperateConfig().GetReadMark(mark);
  EXPECT_EQ(mark.MarkTime, 2);
  GetOperateConfig().GetUpdateInfo(update);
  EXPECT_EQ(update.UpRange, 40);
  EXPECT_EQ(update.Time, 540);
}

TEST_F(SetupDlgTest, ReturnIsSwallowedByThePages) {
  OnModal<CSetupDlg> user([&](CSetupDlg& dialog) {
    auto* box = Find<wxTextCtrl>(dialog.Page(SetupPageTable::kProxyPage) ? dialog.Page(SetupPageTable::kProxyPage)
                                                                          : (Select(dialog, 1), dialog.Page(1)),
                                 CSetupProxyDlg::kAddressId);
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_RETURN;
    key.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(key);
    PumpEvents();
    EXPECT_TRUE(dialog.IsModal()) << "Enter neither closes the window nor presses a button";
    dialog.EndModal(wxID_CANCEL);
  });
  CSetupDlg dialog(nullptr);
  EXPECT_EQ(dialog.DoModal(), wxID_CANCEL);
}

}  // namespace
