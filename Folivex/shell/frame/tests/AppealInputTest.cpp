// Requests typed in by hand, in the whole program under a window manager:
// 手工填写 on the ribbon tab 全文求助 opens the input dialog, whose standard
// page stores the record typed in and whose quick page has the search
// plug-ins store the records of PubMed ids and record links; each submits
// to the fake service on 127.0.0.1, which the shipped configuration reaches
// through "folivexcfg.ini" alone and which records the exact form text, and
// the request list shows the new requests.
#include <gtest/gtest.h>

#include <wx/calctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "FolIO/ICollections.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ui/FolderChooserDlg.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/tests/LibraryViewsFixture.h"
#include "Folivex/services/account/ServiceAccount.h"
#include "Folivex/services/appeal/AppealDeal.h"
#include "Folivex/services/appeal/AppealInputDlg.h"
#include "Folivex/services/appeal/AppealListView.h"
#include "Folivex/services/appeal/AppealRequest.h"
#include "Folivex/services/appeal/FullReferDlg.h"
#include "Folivex/services/appeal/tests/FakeAppealService.h"
#include "Folivex/shell/frame/MainFrame.h"
#include "Folivex/shell/frame/RibbonBar.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/ReportColours.h"
#include "Folivex/ui/controls/DateBox.h"
#include "SRC/VariantToString.h"
#include "tests/support/EventWait.h"
#include "tests/support/PaintWait.h"
#include "tests/support/ModalWatchdog.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

namespace {

using Folivex::Test::FakeAppealService;
using Folivex::Test::OnModal;

void Press(wxWindow* window, int id) {
  wxWindow* button = window->FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

void Choose(wxWindow* page, int radio) {
  auto* button = static_cast<wxRadioButton*>(page->FindWindow(radio));
  ASSERT_NE(button, nullptr);
  button->SetValue(true);
  wxCommandEvent chosen(wxEVT_RADIOBUTTON, radio);
  chosen.SetEventObject(button);
  chosen.SetInt(1);
  button->GetEventHandler()->ProcessEvent(chosen);
}

wxTextCtrl* Text(wxWindow* page, int id) { return static_cast<wxTextCtrl*>(page->FindWindow(id)); }

void Type(wxWindow* page, int id, const std::string& text) { Text(page, id)->SetValue(wxString::FromUTF8(text)); }

std::string Enc(const std::string& text) { return EncodeFormValue(text); }

class AppealInputTest : public LibraryViewsTest::LibraryViewsFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(manager.IsRunning()) << manager.Error();
    LibraryViewsFixture::SetUp();
    // The configuration as shipped, which names no host of the service:
    // every request goes where "folivexcfg.ini" alone says.
    ASSERT_NE(home.ReadFile("Config.xml").find("<APPEAL_INFO HOST=\"\"/>"), std::string::npos);
    COperateConfigHolder::Reset();
    ASSERT_TRUE(GetOperateConfig().Load(home.Path() / "Config.xml"));
    home.WriteFile("folivexcfg.ini",
                   service.IniText() + "CnkiHost=cnki.test\nWanfangHost=wanfang.test\nPerioscanHost=perio.test\n");
    ASSERT_TRUE(AppealSettings::Read().hostConfigured) << "the service file's addresses name no host";
    home.WriteFile("userconfig.xml", "<userconfig><FIRSTRUN>0</FIRSTRUN></userconfig>");
    std::filesystem::create_directories(home.Path() / "Plugins");
    std::filesystem::copy_file(APPEAL_SEARCH_PUBMED, home.Path() / "Plugins" / "PubMed.ipm");
    std::filesystem::copy_file(APPEAL_SEARCH_CNKI, home.Path() / "Plugins" / "Cnki.ipm");
    InstallImportManage();
    ASSERT_EQ(db->GetNamedValue("TID", &tid), S_OK);
    target = AddFolder(2, "求助题录");
    // An account of its own, so that no login of another test counts.
    service.SetAccount("hand", "typed", 200);
    CServiceAccount::Get().Store({"hand", "typed"}, false, nullptr);

    mainFrame = new CMainFrame;
    ASSERT_TRUE(mainFrame->LoadFrame());
    mainFrame->SetSize(1200, 800);
    mainFrame->Show();
    ASSERT_EQ(mainFrame->OnSelectRibbonTab(15), 0);
    view = dynamic_cast<CAppealListView*>(wxWindow::FindWindowById(1102, mainFrame));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(DispatchUntil([&] { return view->IsShownOnScreen() && !view->IsRefreshing(); }));
  }
  void TearDown() override {
    service.Release();
    if (mainFrame) mainFrame->Destroy();
    wxYield();
    CServiceAccount::Get().ForgetSessionPassword();
    list = nullptr;
    LibraryViewsFixture::TearDown();
  }

  // 手工填写 on the ribbon, clicked with the real mouse; returns once the
  // dialog it opens has closed.
  void ClickHandInput() {
    const int before = opened;
    // A greyed button swallows the click: an idle pass enables the command
    // first. The frame need not be active: the manager leaves it without the
    // keyboard when a box and its dialog close at once, and the click then
    // activates it and goes on to the button, as a user's does.
    CRibbonBar* ribbon = mainFrame->GetRibbon();
    ASSERT_TRUE(Folivex::Test::WaitFor([&] { return ribbon->IsCommandEnabled(CommandIds::kAppealByHand); },
                                       "手工填写 enabled"));
    ASSERT_TRUE(Folivex::Test::ClickOnWindow(
        ribbon,
        [&] {
          const wxRect button = ribbon->GetCommandScreenRect(CommandIds::kAppealByHand);
          return button.IsEmpty() ? wxDefaultPosition : button.GetPosition() + wxPoint(button.width / 2, button.height / 3);
        },
        "手工填写", 1, [&] { return opened > before; }));
    ASSERT_GT(opened, before) << "手工填写 opened nothing";
    ASSERT_TRUE(DispatchUntil([&] { return !dialogOpen; }));
  }
  std::vector<std::string> LiteratureIn(std::int32_t folder, const std::string& field) {
    std::vector<std::string> values;
    CComPtr<ILIFolder> f;
    EXPECT_EQ(db->GetFolder(folder, &f), S_OK);
    CComPtr<ILIRecordCollection> records;
    EXPECT_EQ(f->GetRecords("", 0, &records), S_OK);
    std::int32_t count = 0;
    records->GetCount(&count);
    for (std::int32_t i = 0; i < count; ++i) {
      CComPtr<ILIRecord> record;
      records->GetItem(i, &record);
      Variant value;
      record->GetField(Variant(field), &value);
      values.push_back(VariantToString(value));
    }
    return values;
  }
  std::string Date(int days) const {
    const wxDateTime date = wxDateTime::Today() + wxDateSpan::Days(days);
    return date.Format("%Y-%m-%d").utf8_string();
  }
  std::string LastCommit() const {
    const auto commits = service.LogOf(FakeAppealService::kCommitPath);
    return commits.empty() ? std::string() : commits.back().body;
  }

  Folivex::Test::WindowManager manager;
  FakeAppealService service;
  CMainFrame* mainFrame = nullptr;
  CAppealListView* view = nullptr;
  std::string tid;
  std::int32_t target = 0;
  int opened = 0;
  bool dialogOpen = false;
};

TEST_F(AppealInputTest, HandTypedRecordsAndIdsAndLinksBecomeRequests) {
  Folivex::Test::ModalWatchdog watchdog;
  std::vector<std::string> told;
  int answer = IDOK;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(static_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string());
    box.EndModal(answer);
  });
  OnModal<FolIO::FolderChooserDlg> chooser(
      [](FolIO::FolderChooserDlg& dialog) { LibraryViewsTest::PickChooserFolder(dialog, "求助题录"); });
  OnModal<CAppealMsgDlg> points([](CAppealMsgDlg& dialog) { dialog.EndModal(wxID_OK); });
  std::function<void(CAppealInputDlg&)> step;
  OnModal<CAppealInputDlg> input([&](CAppealInputDlg& dialog) {
    ++opened;
    dialogOpen = true;
    step(dialog);
    if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    dialogOpen = false;
  });

  ASSERT_EQ(db->SetNamedValue(CAppealInputDlg::kFolderKey, "999"), S_OK);
  // The standard page: a record typed in by hand, with quotes, "&" and
  // Chinese in its fields; the target folder is chosen first.
  step = [&](CAppealInputDlg& dialog) {
    EXPECT_NE(dialog.GetTitle().utf8_string().find("录入求助信息---当前账户[hand]余额：200"), std::string::npos);
    std::int32_t shown = 0;
    dialog.GetFolder()->GetId(&shown);
    EXPECT_EQ(shown, 2) << "a remembered folder that is gone gives way to folder 2";
    Press(&dialog, CAppealInputDlg::kSelectFolderId);
    EXPECT_EQ(chooser.Count(), 1);
    std::string chosen;
    db->GetNamedValue(CAppealInputDlg::kFolderKey, &chosen);
    EXPECT_EQ(chosen, std::to_string(target));
    dialog.GetTabs()->SetSelection(1);
    CAppealInputStandardDlg* page = dialog.GetStandardPage();
    wxDateTime first;
    wxDateTime last;
    static_cast<CDateBox*>(page->FindWindow(CAppealInputStandardDlg::kDeadlineId))->GetDateRange(&first, &last);
    EXPECT_EQ(first, wxDateTime::Today() + wxDateSpan::Day()) << "today is refused";
    EXPECT_EQ(last, wxDateTime::Today() + wxDateSpan::Days(7));
    EXPECT_EQ(Text(page, CAppealInputStandardDlg::kScoreId)->GetValue(), "50");
    Type(page, CAppealInputStandardDlg::kScoreId, "60");
    Choose(page, CAppealInputStandardDlg::kChineseId);
    EXPECT_EQ(Text(page, CAppealInputStandardDlg::kScoreId)->GetValue(), "60") << "a score of its own stays";
    EXPECT_FALSE(Text(page, CAppealInputStandardDlg::kPmidId)->IsEnabled());
    Choose(page, CAppealInputStandardDlg::kEnglishId);
    Type(page, CAppealInputStandardDlg::kJournalId, "Lancet \"Weekly\" & Co");
    Type(page, CAppealInputStandardDlg::kYearId, "2021");
    Type(page, CAppealInputStandardDlg::kVolumeId, "7");
    Type(page, CAppealInputStandardDlg::kTitleId, "Größe & \"Quotes\" 中文=1%");
    Type(page, CAppealInputStandardDlg::kPmidId, "98765");
    Type(page, CAppealInputStandardDlg::kAuthorsId, "O'Neil A");
    Type(page, CAppealInputStandardDlg::kLinkId, "http://not.sent/");
    Press(page, CAppealInputStandardDlg::kPdfOnlyId);
    Press(page, CAppealInputStandardDlg::kEnglishOnlyId);
    LibraryViewsFixture::SaveScreenshot(&dialog, "appeal-input-standard.png");
    // The title is required.
    Type(page, CAppealInputStandardDlg::kTitleId, "");
    Press(&dialog, CAppealInputDlg::kCommitId);
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(told, std::vector<std::string>{"请输入文献标题！"});
    Type(page, CAppealInputStandardDlg::kTitleId, "Größe & \"Quotes\" 中文=1%");
    told.clear();
    Press(&dialog, CAppealInputDlg::kCommitId);
  };
  ASSERT_NO_FATAL_FAILURE(ClickHandInput());
  EXPECT_EQ(told, std::vector<std::string>{"成功提交求助信息"});
  ASSERT_EQ(LiteratureIn(target, "Title").size(), 1u);
  const std::string typedLiid = LiteratureIn(target, "LIID")[0];
  EXPECT_EQ(LastCommit(), "userid=hand&passwd=typed&score=60&lantype=2&publication=Lancet%20%22Weekly%22%20%26%20Co"
                          "&year=2021&volume=7&issue=&pagenum=&thesisTitle=Gr%C3%B6%C3%9Fe%20%26%20%22Quotes%22%20"
                          "%E4%B8%AD%E6%96%87%3D1%25&author=O%27Neil%20A&pmid=98765&link=&refinfo=" +
                              Enc(tid) + ":" + typedLiid + "&notes=" + Enc("只要pdf格式的全文，只要英文语言的全文") +
                              "&timelimit=" + Date(7));
  EXPECT_EQ(view->GetList().Rows().size(), 1u);
  EXPECT_EQ(GetAppealDeal().GetBalance(), 140);

  // The quick page in Chinese: a link of another site is skipped on Yes,
  // a link the plug-in finds nothing for too, and the site without a
  // plug-in ends with the plug-in's name; without it the one found goes.
  told.clear();
  answer = IDYES;
  step = [&](CAppealInputDlg& dialog) {
    CAppealInputFastDlg* page = dialog.GetFastPage();
    Choose(page, CAppealInputFastDlg::kChineseId);
    EXPECT_EQ(Text(page, CAppealInputFastDlg::kEntryIds[0])->GetPosition().x, 100);
    EXPECT_EQ(Text(page, CAppealInputFastDlg::kEntryIds[0])->GetSize().x, 240);
    EXPECT_TRUE(page->FindWindow(CAppealInputFastDlg::kHelpIds[0])->IsShown());
    EXPECT_FALSE(page->FindWindow(CAppealInputFastDlg::kEnglishHintId)->IsShown());
    Type(page, CAppealInputFastDlg::kEntryIds[0], "http://cnki.test/kcms/detail/paper-a");
    EXPECT_EQ(Text(page, CAppealInputFastDlg::kScoreIds[0])->GetValue(), "20");
    Type(page, CAppealInputFastDlg::kEntryIds[1], "http://evil.example/kcms/detail/x");
    Type(page, CAppealInputFastDlg::kEntryIds[2], "http://cnki.test/empty");
    Type(page, CAppealInputFastDlg::kEntryIds[3], "http://wanfang.test/Periodical_x.aspx");
    LibraryViewsFixture::SaveScreenshot(&dialog, "appeal-input-links.png");
    Press(&dialog, CAppealInputDlg::kCommitId);
    EXPECT_TRUE(dialog.IsModal());
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], "从http://cnki.test/empty获取文献信息失败，还要继续求助其他链接吗?");
    EXPECT_EQ(told[1], "http://evil.example/kcms/detail/x是目前不支持的文献链接，还要继续求助其他链接吗?");
    EXPECT_EQ(told[2], "本机没有安装“万方数据”插件。") << "the plug-in by its name, not its number";
    EXPECT_EQ(service.LogOf(FakeAppealService::kCommitPath).size(), 1u);
    Type(page, CAppealInputFastDlg::kEntryIds[3], "");
    told.clear();
    Press(&dialog, CAppealInputDlg::kCommitId);
  };
  ASSERT_NO_FATAL_FAILURE(ClickHandInput());
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[2], "成功提交求助信息");
  const std::vector<std::string> titles = LiteratureIn(target, "Title");
  const std::vector<std::string> liids = LiteratureIn(target, "LIID");
  // The first round stored paper-a already; both copies stay.
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(titles[2], "链接题录 paper-a");
  const std::string body = LastCommit();
  EXPECT_EQ(body.substr(0, body.find("&score=")), "userid=hand&passwd=typed&notes=&timelimit=" + Date(7));
  EXPECT_NE(body.find("&score=20&lantype=1&publication=" + Enc("中华医学杂志") + "&year=2012&volume=5&issue=7"
                      "&pagenum=100-102&thesisTitle=" + Enc("链接题录 paper-a")),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("&pmid=&link=&refinfo=" + Enc(tid) + ":" + liids[2]), std::string::npos) << body;
  EXPECT_EQ(body.find("&score=", body.find("&score=") + 1), std::string::npos) << "one request";
  EXPECT_EQ(GetAppealDeal().GetBalance(), 120);

  // A submission the service fails half-way: the record typed in stays in
  // the folder, no request row is written, no point is spent, and the
  // dialog stays open for another try.
  told.clear();
  service.SetCanned(FakeAppealService::kCommitPath, FakeAppealService::Canned::Of(500, "down"));
  step = [&](CAppealInputDlg& dialog) {
    dialog.GetTabs()->SetSelection(1);
    CAppealInputStandardDlg* page = dialog.GetStandardPage();
    Choose(page, CAppealInputStandardDlg::kChineseId);
    EXPECT_EQ(Text(page, CAppealInputStandardDlg::kScoreId)->GetValue(), "20");
    Type(page, CAppealInputStandardDlg::kJournalId, "中华内科杂志");
    Type(page, CAppealInputStandardDlg::kYearId, "2019");
    Type(page, CAppealInputStandardDlg::kTitleId, "失败的求助");
    Press(&dialog, CAppealInputDlg::kCommitId);
    EXPECT_TRUE(dialog.IsModal());
  };
  ASSERT_NO_FATAL_FAILURE(ClickHandInput());
  service.ClearCanned(FakeAppealService::kCommitPath);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0], "成功提交求助信息");
  EXPECT_EQ(LiteratureIn(target, "Title").back(), "失败的求助");
  EXPECT_EQ(view->GetList().Rows().size(), 2u);
  EXPECT_EQ(GetAppealDeal().GetBalance(), 120);

  // The quick page in English: nothing typed is refused; a PubMed id given
  // twice goes once with its later score, and the charge is what was sent
  // (120 of the 120 left, where the rows add up to 180).
  told.clear();
  answer = IDOK;
  step = [&](CAppealInputDlg& dialog) {
    CAppealInputFastDlg* page = dialog.GetFastPage();
    EXPECT_TRUE(page->IsEnglish());
    Press(&dialog, CAppealInputDlg::kCommitId);
    EXPECT_EQ(told, std::vector<std::string>{"请输入文献的PMID！"});
    told.clear();
    Type(page, CAppealInputFastDlg::kEntryIds[0], "222");
    Type(page, CAppealInputFastDlg::kScoreIds[0], "60");
    Type(page, CAppealInputFastDlg::kEntryIds[1], "111");
    EXPECT_EQ(Text(page, CAppealInputFastDlg::kScoreIds[1])->GetValue(), "50");
    {
      // The proposed score gives way to typing: clicked into and typed
      // "50", it reads "50", not "5050". A click gives the focus and then
      // places the caret where it landed, which undoes the selection the
      // toolkit makes on focus.
      wxTextCtrl* score = Text(page, CAppealInputFastDlg::kScoreIds[1]);
      int released = 0;
      score->Bind(wxEVT_KEY_UP, [&](wxKeyEvent& key) {
        ++released;
        key.Skip();
      });
      score->SetFocus();
      EXPECT_TRUE(Folivex::Test::WaitFor([&] { return score->HasFocus(); }, "the keyboard's focus on the score"));
      score->SetInsertionPointEnd();
      EXPECT_TRUE(Folivex::Test::DispatchQueued());
      wxUIActionSimulator keys;
      keys.Text("50");
      EXPECT_TRUE(Folivex::Test::WaitFor([&] { return released >= 2; }, "both keys typed into the score"));
      EXPECT_TRUE(Folivex::Test::DispatchQueued());
      EXPECT_EQ(score->GetValue(), "50");
    }
    Type(page, CAppealInputFastDlg::kEntryIds[2], "222");
    Type(page, CAppealInputFastDlg::kScoreIds[2], "70");
    LibraryViewsFixture::SaveScreenshot(&dialog, "appeal-input-pmids.png");
    Press(&dialog, CAppealInputDlg::kCommitId);
  };
  const std::size_t before = LiteratureIn(target, "LIID").size();
  ASSERT_NO_FATAL_FAILURE(ClickHandInput());
  EXPECT_EQ(told, std::vector<std::string>{"成功提交求助信息"});
  const std::vector<std::string> stored = LiteratureIn(target, "LIID");
  ASSERT_EQ(stored.size(), before + 2);
  const std::string liid111 = stored[before];
  const std::string liid222 = stored[before + 1];
  const auto pubmed = [&](const std::string& id, const std::string& liid, int score) {
    return "&score=" + std::to_string(score) + "&lantype=2&publication=J%20Test%20Med&year=2020&volume=12&issue=3" +
           "&pagenum=45-50&thesisTitle=Article%20" + id + "&author=" + Enc(LiteratureIn(target, "Author")[before]) +
           "&pmid=" + id + "&link=&refinfo=" + Enc(tid) + ":" + liid;
  };
  EXPECT_EQ(LastCommit(), "userid=hand&passwd=typed&notes=&timelimit=" + Date(7) + pubmed("111", liid111, 50) +
                              pubmed("222", liid222, 70));
  EXPECT_EQ(GetAppealDeal().GetBalance(), 0);
  EXPECT_EQ(points.Count(), 0);
  EXPECT_EQ(view->GetList().Rows().size(), 4u);
  SaveScreenshot(mainFrame, "appeal-input-list.png");

  // With the points spent, a new id opens the account message and sends
  // nothing.
  step = [&](CAppealInputDlg& dialog) {
    Type(dialog.GetFastPage(), CAppealInputFastDlg::kEntryIds[0], "333");
    Press(&dialog, CAppealInputDlg::kCommitId);
    EXPECT_TRUE(dialog.IsModal());
  };
  const std::size_t commits = service.LogOf(FakeAppealService::kCommitPath).size();
  ASSERT_NO_FATAL_FAILURE(ClickHandInput());
  EXPECT_EQ(points.Count(), 1);
  EXPECT_EQ(service.LogOf(FakeAppealService::kCommitPath).size(), commits);
  EXPECT_EQ(LiteratureIn(target, "LIID").size(), stored.size()) << "nothing is stored either";
  EXPECT_EQ(service.LogOf(FakeAppealService::kLoginPath).size(), 1u);

  // A new theme recolours the rows as the configuration says: the first,
  // third ... row in the odd-line colour, the others in the even-line one.
  SendMessage(GetRegisteredWindow(WindowNumbers::AppealListView), WM_THEME_CHANGED, 3);
  tagListColor colors;
  GetOperateConfig().GetListColor(colors);
  wxListView* report = view->GetReport();
  EXPECT_EQ(report->GetItemBackgroundColour(0), ReportColour(colors.OddLine));
  EXPECT_EQ(report->GetItemBackgroundColour(1), ReportColour(colors.EvenLine));
  EXPECT_EQ(report->GetItemTextColour(3), ReportColour(colors.Text));
  EXPECT_EQ(report->GetBackgroundColour(), ReportColour(colors.Background));
  EXPECT_FALSE(watchdog.Fired());
}

// The deadline as a Chinese user reads and writes it, whatever the system's
// locale (the tests run under C.UTF-8, where the toolkit's own picker shows
// "12/14/2026"): year first, a typed day counts, typing that is not a day of
// the range never loses the last good one, and a day picked in the
// drop-down calendar is the one the request carries.
TEST_F(AppealInputTest, TheDeadlineIsWrittenYearFirstAndKeepsTheLastGoodDay) {
  Folivex::Test::ModalWatchdog watchdog;
  std::vector<std::string> told;
  OnModal<CMessageBox> boxes([&](CMessageBox& box) {
    told.push_back(static_cast<wxStaticText*>(box.FindWindow(CMessageBox::kTextId))->GetLabel().utf8_string());
    box.EndModal(IDOK);
  });
  OnModal<CAppealMsgDlg> points([](CAppealMsgDlg& dialog) { dialog.EndModal(wxID_OK); });
  // An account of its own: the login of another test in this program may
  // have spent the points of "hand".
  service.SetAccount("deadline", "typed", 200);
  CServiceAccount::Get().Store({"deadline", "typed"}, false, nullptr);
  const wxDateTime today = wxDateTime::Today();
  auto check = [&](CAppealInputDlg& dialog) {
    dialog.GetTabs()->SetSelection(1);
    CAppealInputStandardDlg* page = dialog.GetStandardPage();
    auto* deadline = dynamic_cast<CDateBox*>(page->FindWindow(CAppealInputStandardDlg::kDeadlineId));
    ASSERT_NE(deadline, nullptr);
    EXPECT_EQ(deadline->GetValue().utf8_string(), Date(7)) << "year-month-day, seven days on";
    EXPECT_EQ(deadline->GetDate(), today + wxDateSpan::Days(7));
    EXPECT_GE(deadline->GetTextCtrl()->GetClientSize().x, deadline->GetTextExtent(deadline->GetValue()).x)
        << "the whole day is in view";

    // Typed with the keyboard, a day counts as soon as it is whole.
    deadline->GetTextCtrl()->SetFocus();
    EXPECT_TRUE(Folivex::Test::WaitFor([&] { return deadline->GetTextCtrl()->HasFocus(); }, "the keyboard's focus on the day"));
    deadline->GetTextCtrl()->SelectAll();
    wxUIActionSimulator keys;
    keys.Text(Date(3).c_str());
    EXPECT_TRUE(Folivex::Test::DispatchUntil([&] { return deadline->GetValue().utf8_string() == Date(3); }))
        << deadline->GetValue();
    EXPECT_EQ(deadline->GetDate(), today + wxDateSpan::Days(3));

    // Typing that is no day of the range leaves the typed day in force, and
    // leaving the box shows it again.
    const std::string tooLate = Date(8);
    const std::string bad[] = {"",           "abc", Date(0), tooLate, today.Format("%m/%d/%Y").utf8_string(),
                               "2026-02-30", "2026-13-01"};
    for (const std::string& text : bad) {
      deadline->GetTextCtrl()->SetValue(wxString::FromUTF8(text));
      EXPECT_EQ(deadline->GetDate(), today + wxDateSpan::Days(3)) << text;
    }
    Text(page, CAppealInputStandardDlg::kTitleId)->SetFocus();
    EXPECT_TRUE(Folivex::Test::DispatchUntil([&] { return deadline->GetValue().utf8_string() == Date(3); }))
        << "the last good day comes back, not " << deadline->GetValue();

    // The drop-down calendar opens on the box's day; a day taken there is
    // written into the box, year first, and closes it.
    deadline->Popup();
    ASSERT_TRUE(Folivex::Test::DispatchUntil(
        [&] { return deadline->IsPopupShown() && deadline->GetPopupWindow()->IsShownOnScreen(); }));
    EXPECT_TRUE(Folivex::Test::WaitForPaint(deadline->GetPopupWindow()));
    auto* calendar = dynamic_cast<wxCalendarCtrl*>(deadline->GetPopupControl()->GetControl());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->GetDate(), today + wxDateSpan::Days(3));
    const wxRect shown = dialog.GetScreenRect().Union(deadline->GetPopupWindow()->GetScreenRect());
    Folivex::Test::SaveScreenArea(shown, "appeal-input-deadline-calendar.png");
    // The keyboard: an arrow moves to the day before, Enter takes it.
    keys.Char(WXK_LEFT);
    EXPECT_TRUE(Folivex::Test::DispatchInput());
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(Folivex::Test::DispatchUntil([&] { return !deadline->IsPopupShown(); }));
    EXPECT_EQ(deadline->GetValue().utf8_string(), Date(2));
    // The mouse's double click on a day.
    deadline->Popup();
    ASSERT_TRUE(Folivex::Test::DispatchUntil([&] { return deadline->IsPopupShown(); }));
    calendar->SetDate(today + wxDateSpan::Days(4));
    wxCalendarEvent pick(calendar, today + wxDateSpan::Days(4), wxEVT_CALENDAR_DOUBLECLICKED);
    calendar->GetEventHandler()->ProcessEvent(pick);
    EXPECT_TRUE(Folivex::Test::DispatchUntil([&] { return !deadline->IsPopupShown(); }));
    EXPECT_EQ(deadline->GetValue().utf8_string(), Date(4));
    // Esc closes the calendar alone: the dialog stays, its day as it was.
    deadline->Popup();
    ASSERT_TRUE(Folivex::Test::DispatchUntil([&] { return deadline->IsPopupShown(); }));
    EXPECT_TRUE(Folivex::Test::WaitForPaint(deadline->GetPopupWindow()));
    keys.Char(WXK_ESCAPE);
    EXPECT_TRUE(Folivex::Test::DispatchUntil([&] { return !deadline->IsPopupShown(); }));
    // The key is handled whole before the dialog is asked.
    EXPECT_TRUE(Folivex::Test::DispatchInput());
    ASSERT_TRUE(dialog.IsModal()) << "Esc in the calendar cancelled the dialog";
    EXPECT_EQ(deadline->GetValue().utf8_string(), Date(4));

    Type(page, CAppealInputStandardDlg::kJournalId, "Lancet");
    Type(page, CAppealInputStandardDlg::kYearId, "2021");
    Type(page, CAppealInputStandardDlg::kTitleId, "Deadline typed");
    Press(&dialog, CAppealInputDlg::kCommitId);
  };
  OnModal<CAppealInputDlg> input([&](CAppealInputDlg& dialog) {
    ++opened;
    dialogOpen = true;
    check(dialog);
    if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    dialogOpen = false;
  });
  ASSERT_NO_FATAL_FAILURE(ClickHandInput());
  EXPECT_EQ(input.Count(), 1);
  EXPECT_EQ(points.Count(), 0);
  EXPECT_EQ(told, std::vector<std::string>{"成功提交求助信息"});
  const std::string commit = LastCommit();
  EXPECT_NE(commit.find("&timelimit=" + Date(4)), std::string::npos) << commit;
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
