// The hidden window's popups on a real display, with a stand-in for the
// main program that writes down what it is asked.

#include <gtest/gtest.h>

#include <wx/display.h>

#include <atomic>
#include <thread>

#include <wx/app.h>

#include "FolAtUpd/FakeWnd.h"
#include "FolAtUpd/UpdateNoticePopup.h"
#include "tests/support/EventWait.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WindowScreenshot.h"

namespace {

// The popup as drawn: the blue of its top and each named link's text, read
// from its own pixels once they show.
::testing::AssertionResult Drawn(CUpdateNoticePopup* popup, std::initializer_list<int> links) {
  std::string seen;
  return Folivex::Test::WaitFor(
      [&] {
        const wxImage image = Folivex::Test::CaptureWindow(popup);
        if (!image.IsOk()) return false;
        const wxColour top = Folivex::Test::MostCommonColour(image, wxRect(2, 2, image.GetWidth() - 4, 4));
        seen = "the top in " + top.GetAsString().utf8_string();
        bool all = top.IsOk() && top.Blue() > top.Red() + 40;
        for (const int id : links) {
          wxWindow* link = popup->LinkItem(id);
          if (!link) return false;
          // Inside the link's place: the band's edge may pass along it.
          const wxRect place =
              wxRect(link->GetPosition() + popup->GetClientAreaOrigin(), link->GetSize()).Deflate(0, 2);
          const int strokes = Folivex::Test::InkPixels(image, place);
          seen += ", link " + std::to_string(id) + " " + std::to_string(strokes) + " pixels";
          all = all && strokes > 10;
        }
        return all;
      },
      "the popup drawn", [&] { return seen; });
}

struct MainProgramCalls {
  bool running = true;
  std::string openDatabase;
  std::vector<std::string> calls;
};

class MainProgramStandIn final : public IMainProgramLink {
 public:
  explicit MainProgramStandIn(MainProgramCalls& calls) : calls_(calls) {}
  bool IsRunning() override { return calls_.running; }
  std::string OpenDatabaseFile() override { return calls_.running ? calls_.openDatabase : std::string(); }
  void RefreshFolder(std::uint32_t folder) override { calls_.calls.push_back("RefreshFolder " + std::to_string(folder)); }
  void SelectLIRecords(const std::string& ids) override { calls_.calls.push_back("SelectLIRecords " + ids); }
  void ShowFolder(std::uint32_t folder) override { calls_.calls.push_back("ShowFolder " + std::to_string(folder)); }

 private:
  MainProgramCalls& calls_;
};

class NoticePopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new CFakeWnd(nullptr, std::make_unique<MainProgramStandIn>(main),
                          Folivex::Test::BuildProgramFolder() / "image" / "FolAtUpd");
  }
  void TearDown() override {
    // A click elsewhere than on a link closes a popup.
    for (CUpdateNoticePopup* popup : std::vector(CUpdateNoticePopup::Shown())) popup->ClickLink(0);
    window->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  static SwiftleafNotice Swiftleaf(const std::string& result, const std::string& title = "心血管") {
    SwiftleafNotice notice;
    notice.title = title;
    notice.count = 3;
    notice.resultText = "12";
    notice.databaseFile = "/data/Ref.fvd";
    notice.importResult = result;
    return notice;
  }
  static std::string SevenFolders() {
    std::string text = R"(<ROOT NAME="一二三四五六七八九十甲乙" COUNT="9" ID="1">)";
    for (int i = 0; i < 7; ++i) text += "<FOLDER NAME=\"目录" + std::to_string(i) + "\" COUNT=\"1\" ID=\"" + std::to_string(20 + i) + "\"/>";
    return text + "</ROOT>";
  }

  MainProgramCalls main;
  CFakeWnd* window = nullptr;
};

TEST_F(NoticePopupTest, AnUpdateNotice) {
  main.openDatabase = "/data/./Ref.fvd";
  UpdateNotice nothing{"心衰", 0, "", "/data/Ref.fvd", {}};
  CUpdateNoticePopup* empty = window->ShowSampleHelpPopup(nothing);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->LinkItem(kViewRecordsLink));
  EXPECT_GE(empty->GetClientSize().y, 100);

  // Records of the database the main program has open: the link leads there.
  UpdateNotice some{"心衰 <b>%s</b> {0}", 7, "101,102", "/data/Ref.fvd", {}};
  CUpdateNoticePopup* popup = window->ShowSampleHelpPopup(some);
  ASSERT_TRUE(popup);
  ASSERT_TRUE(popup->LinkItem(kViewRecordsLink));
  // The second stands above the first.
  EXPECT_LT(popup->GetPosition().y + popup->GetSize().y, empty->GetPosition().y + 1);
  EXPECT_TRUE(Drawn(popup, {kViewRecordsLink}));
  Folivex::Test::SaveWindowScreenshot(popup, "folatupd-update-notice.png");
  popup->ClickLink(kViewRecordsLink);
  EXPECT_EQ(main.calls, std::vector<std::string>{"SelectLIRecords 101,102"});
  EXPECT_EQ(CUpdateNoticePopup::Shown().size(), 1u);

  // Another open database, or no main program: no link.
  main.openDatabase = "/data/other.fvd";
  EXPECT_FALSE(window->ShowSampleHelpPopup(some)->LinkItem(kViewRecordsLink));
  main.running = false;
  EXPECT_FALSE(window->ShowSampleHelpPopup(some)->LinkItem(kViewRecordsLink));
}

// A title of 3,000 characters: the text is cut, and the popup with its
// link stays within the screen.
TEST_F(NoticePopupTest, ALongTitleIsCutAndTheLinkStaysOnTheScreen) {
  main.openDatabase = "/data/Ref.fvd";
  std::string title;
  for (int i = 0; i < 3000; ++i) title += "长";
  CUpdateNoticePopup* popup = window->ShowSampleHelpPopup({title, 7, "101", "/data/Ref.fvd", {}});
  ASSERT_TRUE(popup);
  const wxRect screen = wxDisplay(0u).GetClientArea();
  EXPECT_TRUE(screen.Contains(popup->GetScreenRect())) << popup->GetScreenRect().GetHeight();
  wxWindow* link = popup->LinkItem(kViewRecordsLink);
  ASSERT_TRUE(link);
  EXPECT_TRUE(popup->GetClientRect().Contains(link->GetRect()));
  // The title gives way, not the count after it: the text ends as it
  // should, and the link lies below it.
  wxWindow* body = nullptr;
  for (wxWindow* child : popup->GetChildren())
    if (child->GetLabel().Contains(wxString::FromUTF8("自动更新项目"))) body = child;
  ASSERT_TRUE(body);
  wxString label = body->GetLabel();
  label.Replace("\n", "");
  const std::string text = label.utf8_string();
  EXPECT_NE(text.find("“长"), std::string::npos) << text;
  EXPECT_NE(text.find("…”已经完成，本次一共更新7条，请查看最新更新内容。"), std::string::npos) << text;
  EXPECT_TRUE(popup->GetClientRect().Contains(body->GetRect()));
  EXPECT_GT(link->GetRect().GetTop(), body->GetRect().GetBottom());
}

TEST_F(NoticePopupTest, AFolderNotice) {
  main.openDatabase = "/data/Ref.fvd";
  CUpdateNoticePopup* popup = window->ShowSwiftleafTip(Swiftleaf(SevenFolders()));
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->GetClientSize(), wxSize(200, 170));
  for (int id = kFirstFolderLink; id < kFirstFolderLink + 5; ++id) EXPECT_TRUE(popup->LinkItem(id)) << id;
  EXPECT_FALSE(popup->LinkItem(kFirstFolderLink + 5));
  // The result text's last character "2": folders 6 to 10 are refreshed.
  EXPECT_EQ(main.calls, (std::vector<std::string>{"RefreshFolder 6", "RefreshFolder 7", "RefreshFolder 8",
                                                  "RefreshFolder 9", "RefreshFolder 10"}));
  EXPECT_TRUE(Drawn(popup, {kFirstFolderLink, kFirstFolderLink + 1, kFirstFolderLink + 2, kFirstFolderLink + 3,
                           kFirstFolderLink + 4}));
  Folivex::Test::SaveWindowScreenshot(popup, "folatupd-folder-notice.png");
  main.calls.clear();
  popup->ClickLink(kFirstFolderLink + 1);
  EXPECT_EQ(main.calls, std::vector<std::string>{"ShowFolder 20"});
}

TEST_F(NoticePopupTest, TheRefreshFollowsTheFlagOnlyWhileTheMainProgramRuns) {
  SwiftleafNotice notice = Swiftleaf(SevenFolders());
  notice.resultText = "5,6,71";
  window->ShowSwiftleafTip(notice);
  EXPECT_EQ(main.calls, std::vector<std::string>{"RefreshFolder 1"});
  main.calls.clear();
  main.running = false;
  CUpdateNoticePopup* popup = window->ShowSwiftleafTip(notice);
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->LinkItem(kFirstFolderLink));
  popup->ClickLink(kFirstFolderLink);
  EXPECT_TRUE(main.calls.empty());
}

TEST_F(NoticePopupTest, BadResultsGiveATextPopupOrNone) {
  main.openDatabase = "/data/Ref.fvd";
  // No document: the swiftleaf text with its link to the result's folder.
  for (const std::string& result : {std::string(), std::string("<ROOT"), std::string("<!DOCTYPE R [<!ENTITY a \"x\">]><ROOT/>")}) {
    CUpdateNoticePopup* popup = window->ShowSwiftleafTip(Swiftleaf(result));
    ASSERT_TRUE(popup) << result;
    EXPECT_TRUE(popup->LinkItem(kSwiftleafRecordsLink));
  }
  // A root without folders or count: no popup.
  EXPECT_FALSE(window->ShowSwiftleafTip(Swiftleaf("<ROOT/>")));
  // Targets that are not numbers do nothing when clicked.
  CUpdateNoticePopup* popup = window->ShowSwiftleafTip(
      Swiftleaf(R"(<ROOT><FOLDER NAME="a" COUNT="1" ID="1 OR 1"/><FOLDER NAME="b" COUNT="1" ID="-5"/></ROOT>)"));
  ASSERT_TRUE(popup);
  main.calls.clear();
  popup->ClickLink(kFirstFolderLink);
  EXPECT_TRUE(main.calls.empty());
  UpdateNotice injected{"t", 1, "1 OR 1", "/data/Ref.fvd", {}};
  window->ShowSampleHelpPopup(injected)->ClickLink(kViewRecordsLink);
  EXPECT_TRUE(main.calls.empty());
}

TEST_F(NoticePopupTest, TitleSuffixesAndACutRootName) {
  for (const auto& [title, suffix] : std::vector<std::pair<std::string, std::string>>{
           {"一二三四", "学术更新提醒"}, {"一二三四五六", "学术更新"}, {"一二三四五六七", ""}}) {
    CUpdateNoticePopup* popup = window->ShowSwiftleafTip(Swiftleaf(SevenFolders(), title));
    ASSERT_TRUE(popup);
    bool found = suffix.empty();
    bool cut = false;
    for (wxWindow* child : popup->GetChildren()) {
      const std::string label = child->GetLabel().utf8_string();
      if (!suffix.empty() && label == suffix) found = true;
      if (label == "一二三四五六七八九十..（9）") cut = true;
    }
    EXPECT_TRUE(found) << title;
    EXPECT_TRUE(cut);
  }
}

// A run's worker asks through the window-message layer and waits until
// the popup is shown.
TEST_F(NoticePopupTest, AWorkerWaitsUntilThePopupIsShown) {
  UpdateNotice notice{"心衰", 2, "1,2", "/data/Ref.fvd", {}};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    window->ShowUpdateNotice(notice);
    returned = true;
  });
  EXPECT_TRUE(Folivex::Test::DispatchUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(CUpdateNoticePopup::Shown().size(), 1u);
}

}  // namespace
