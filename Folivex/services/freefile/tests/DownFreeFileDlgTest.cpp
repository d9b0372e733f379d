// The free full-text dialog as a user meets it: the single link says
// whether its full text arrived and tells the editor and the list; the list
// run shows "跳过当前链接" only from two rows on, skips a link and stops
// when asked, without killing its thread.
#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <httplib.h>

#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/RecordViewMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/services/freefile/DownFreeFileDlg.h"
#include "Folivex/services/freefile/DownloadPdfDirect.h"
#include "Folivex/services/freefile/tests/FreeFileTestDownload.h"
#include "Folivex/ui/EventPump.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/WindowMessages.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ModalWatchdog.h"

namespace {

using Folivex::Test::ModalWatchdog;
using Folivex::Test::OnModal;
using namespace std::chrono_literals;

// A window under a number of the program, writing down what it is told.
class Listener final : public Platform::MessageTarget {
 public:
  explicit Listener(int number) : number_(number) { RegisterWindow(number_, GetSafeHwnd()); }
  ~Listener() override { RegisterWindow(number_, nullptr); }
  std::vector<std::pair<UINT, WPARAM>> received;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
    received.emplace_back(message, wParam);
    return 0;
  }

 private:
  int number_;
};

class DownFreeFileDlgTest : public FolIO::Test::UserTableFixture {
 protected:
  void SetUp() override {
    UserTableFixture::SetUp();
    GetSysManager()->ReplaceDatabase(db);
    RecordedDownloads().Clear();
  }
  void TearDown() override { GetSysManager()->ReplaceDatabase(nullptr); }

  std::int32_t RecordWithLinks(const std::vector<std::pair<std::string, std::string>>& links) {
    const std::int32_t liid = NewRecord(2, "Heart");
    for (const auto& [link, what] : links) {
      EXPECT_EQ(db->AddAdjunct(liid, 1, link + " (原文)", Variant(link), "", kAdjunctLink | kAdjunctFullTextLink,
                               nullptr),
                S_OK);
      RecordedDownloads().Set(link, what);
    }
    return liid;
  }
  int FullTexts(std::int32_t liid) const {
    return std::stoi(Scalar("SELECT COUNT(*) FROM Adjunct WHERE (Tag&15)=1 AND LIID=" + std::to_string(liid)));
  }
  static void Until(const std::function<bool()>& done) { DispatchEventsUntil(done, EventClock::now() + Folivex::Test::WaitDeadline()); }

  // Which of the toolkit's message pictures the box shows.
  static std::string IconOf(CMessageBox& box) {
    auto* icon = dynamic_cast<wxStaticBitmap*>(box.FindWindow(CMessageBox::kIconId));
    if (!icon) return "none";
    const wxImage shown = icon->GetBitmap().ConvertToImage();
    for (const auto& [art, name] : {std::pair{wxART_ERROR, "error"}, std::pair{wxART_INFORMATION, "information"},
                                    std::pair{wxART_WARNING, "warning"}}) {
      const wxImage image = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX).ConvertToImage();
      if (image.GetSize() == shown.GetSize() &&
          std::equal(image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3, shown.GetData()))
        return name;
    }
    return "another";
  }

  std::vector<std::string> boxes_;
  std::vector<std::string> icons_;
  // Writes the program's boxes down and answers them with `answer`.
  OnModal<CMessageBox> Boxes(int answer) {
    return OnModal<CMessageBox>([this, answer](CMessageBox& box) {
      boxes_.push_back(box.GetTitle().utf8_string() + ":" +
                       box.FindWindow(CMessageBox::kTextId)->GetLabel().utf8_string());
      icons_.push_back(IconOf(box));
      box.EndModal(answer);
    });
  }
};

TEST_F(DownFreeFileDlgTest, TheSingleLinkSaysWhetherItsFullTextArrived) {
  const std::int32_t liid = RecordWithLinks({{"http://a/1", "pass1"}, {"http://a/2", "html"}});
  Listener editor(WindowNumbers::EditHtmView);
  Listener list(WindowNumbers::LIReportWnd);
  ModalWatchdog watchdog;
  auto boxes = Boxes(wxID_OK);
  bool progressShown = true;
  OnModal<CDownFreeFileDlg> shown([&](CDownFreeFileDlg& dialog) {
    progressShown = dialog.FindWindow(CDownFreeFileDlg::kProgressId)->IsShown();
  });
  {
    CDownFreeFileDlg dialog(&TestDownload, liid, 4711, "http://a/1", "Heart", nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetDownloadedCount(), 1);
  }
  EXPECT_FALSE(progressShown);
  EXPECT_EQ(FullTexts(liid), 1);
  Until([&] { return !list.received.empty() && !editor.received.empty(); });
  EXPECT_EQ(list.received, (std::vector<std::pair<UINT, WPARAM>>{
                               {LibraryMessages::WM_RECORD_ADJUNCTS_CHANGED, static_cast<WPARAM>(liid)}}));
  EXPECT_EQ(editor.received.size(), 1u);
  EXPECT_EQ(editor.received.front().first, RecordViewMessages::WM_RELOAD_RECORD);
  {
    CDownFreeFileDlg dialog(&TestDownload, liid, 4711, "http://a/2", "Heart", nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  }
  EXPECT_FALSE(watchdog.Fired());
  // The failure names its record and why, with the error icon.
  EXPECT_EQ(boxes_, (std::vector<std::string>{"消息:成功下载全文文件！",
                                              "消息:无法下载全文文件！\n“Heart”：链接下载到的不是PDF文件"}));
  EXPECT_EQ(icons_, (std::vector<std::string>{"information", "error"}));
  EXPECT_EQ(FullTexts(liid), 1);
  EXPECT_EQ(list.received.size(), 1u) << "nothing stored, nothing told";
}

TEST_F(DownFreeFileDlgTest, TheSkipButtonShowsFromTwoRowsAndSkipAndStopEndTheRun) {
  const std::int32_t one = RecordWithLinks({{"http://one/1", "hold"}});
  const std::int32_t two = RecordWithLinks({{"http://two/1", "hold"}, {"http://two/2", "hold"}});
  ModalWatchdog watchdog;
  auto boxes = Boxes(IDYES);
  struct Seen {
    bool skipShown = false;
    int stopX = 0;
    int skipX = 0;
  };
  std::vector<Seen> seen;
  OnModal<CDownFreeFileDlg> user([&](CDownFreeFileDlg& dialog) {
    auto* skip = dynamic_cast<wxButton*>(dialog.FindWindow(CDownFreeFileDlg::kSkipId));
    auto* stop = dynamic_cast<wxButton*>(dialog.FindWindow(CDownFreeFileDlg::kStopId));
    // Stop is pressed whatever happened, so a slow start fails the test
    // instead of leaving the dialog open.
    EXPECT_TRUE(RecordedDownloads().WaitHolding());
    // The row count reaches the window through its queue, behind the start.
    if (seen.empty())
      DispatchWaitingEvents(200ms);
    else
      Until([skip] { return skip->IsShown(); });
    seen.push_back({skip->IsShown(), stop->GetPosition().x, skip->GetPosition().x});
    if (skip->IsShown()) {
      wxCommandEvent click(wxEVT_BUTTON, CDownFreeFileDlg::kSkipId);
      skip->Command(click);  // asks, then skips
      Until([] { return RecordedDownloads().Calls().size() == 2 && RecordedDownloads().holding.load() == 1; });
    }
    wxCommandEvent click(wxEVT_BUTTON, CDownFreeFileDlg::kStopId);
    stop->Command(click);  // asks, stops, waits
  });
  for (const std::int32_t liid : {one, two}) {
    CDownFreeFileDlg dialog(&TestDownload, std::to_string(liid), false, nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(dialog.GetDownloadedCount(), 0);
  }
  EXPECT_FALSE(watchdog.Fired());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].skipShown) << "one row";
  EXPECT_TRUE(seen[1].skipShown) << "two rows";
  EXPECT_EQ(seen[1].stopX, CDownFreeFileDlg::kStopMovedX);
  EXPECT_EQ(seen[1].skipX, CDownFreeFileDlg::kSkipMovedX);
  EXPECT_NE(seen[0].stopX, CDownFreeFileDlg::kStopMovedX);
  EXPECT_EQ(RecordedDownloads().Calls(),
            (std::vector<std::string>{"http://one/1 http://one/1 0", "http://two/1 http://two/1 0",
                                      "http://two/2 http://two/2 0"}))
      << "a skipped link is not tried again once the run was stopped";
  EXPECT_EQ(boxes_, (std::vector<std::string>{"询问:是否想停止下载全文？", "询问:是否想跳过当前下载连接？",
                                              "询问:是否想停止下载全文？"}));
}

TEST_F(DownFreeFileDlgTest, TheListRunCountsWhatItStored) {
  const std::int32_t one = RecordWithLinks({{"http://one/1", "pdf"}});
  const std::int32_t two = RecordWithLinks({{"http://two/1", "fail"}});
  ModalWatchdog watchdog;
  auto boxes = Boxes(wxID_OK);
  {
    CDownFreeFileDlg dialog(&TestDownload, std::to_string(one) + "," + std::to_string(two), false, nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  }
  {
    CDownFreeFileDlg dialog(&TestDownload, std::to_string(two), false, nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  }
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(boxes_, (std::vector<std::string>{"消息:本次一共下载了 1 篇全文。", "消息:本次一共下载了 0 篇全文。"}));
}

// A port on 127.0.0.1 that refuses every connection: bound, never
// listening.
class RefusingPort {
 public:
  RefusingPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { close(fd_); }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_;
  int port_ = 0;
};

// The editor's single link on the program's own download, against a server
// that refuses the connection and one that never answers: the link is not
// tried over and over (a refused one once, an unanswered one twice at most,
// the record-page pass counting as a try), and the box says why.
TEST_F(DownFreeFileDlgTest, ARefusedOrUnansweredLinkEndsSoonWithItsCause) {
  struct ShortTimeout {
    ShortTimeout() { SetFullTextReplyTimeout(300ms); }
    ~ShortTimeout() { SetFullTextReplyTimeout(CDownload::kDefaultTimeout); }
  } shortTimeout;
  Folivex::Test::LoopbackHttpServer server;
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  std::atomic<int> asked{0};
  server.Get("/hangs.pdf", [&](const httplib::Request&, httplib::Response&) {
    ++asked;
    std::unique_lock guard(lock);
    released.wait(guard, [&] { return release; });
  });
  server.Start();
  RefusingPort refusing;
  const struct {
    const char* label;
    std::string link;
    const char* cause;
    int requests;  // the server's count, -1 where none can count
  } cases[] = {
      {"refused", refusing.Url("/paper.pdf"), "无法连接到服务器", -1},
      {"never answers", server.BaseUrl() + "/hangs.pdf", "等待服务器的数据超时", 2},
  };
  for (const auto& c : cases) {
    boxes_.clear();
    asked = 0;
    const std::int32_t liid = RecordWithLinks({{c.link, ""}});
    ModalWatchdog watchdog;
    auto boxes = Boxes(wxID_OK);
    {
      CDownFreeFileDlg dialog(&DownloadPdfDirect, liid, 4711, c.link, "Heart", nullptr);
      EXPECT_EQ(dialog.ShowModal(), wxID_OK) << c.label;
    }
    EXPECT_FALSE(watchdog.Fired()) << c.label;
    EXPECT_EQ(boxes_, std::vector<std::string>{std::string("消息:无法下载全文文件！\n“Heart”：") + c.cause}) << c.label;
    if (c.requests >= 0) {
      EXPECT_EQ(asked.load(), c.requests) << c.label;
    }
  }
  {
    std::lock_guard guard(lock);
    release = true;
  }
  released.notify_all();
}

// While the single link waits for a silent server, its text counts the
// seconds waited below the link; 中止 ends the wait.
TEST_F(DownFreeFileDlgTest, TheSingleLinksWaitCountsItsSeconds) {
  // Long enough for the count to show, short enough that a run without it
  // ends on its own.
  struct Timeout {
    Timeout() { SetFullTextReplyTimeout(5s); }
    ~Timeout() { SetFullTextReplyTimeout(CDownload::kDefaultTimeout); }
  } timeout;
  Folivex::Test::LoopbackHttpServer server;
  struct Hold {
    std::mutex lock;
    std::condition_variable released;
    bool release = false;
    // Before the server goes, so that it finds no request held.
    ~Hold() {
      {
        std::lock_guard guard(lock);
        release = true;
      }
      released.notify_all();
    }
  } hold;
  server.Get("/hangs.pdf", [&](const httplib::Request&, httplib::Response&) {
    std::unique_lock guard(hold.lock);
    hold.released.wait(guard, [&] { return hold.release; });
  });
  server.Start();
  const std::string link = server.BaseUrl() + "/hangs.pdf";
  const std::int32_t liid = RecordWithLinks({{link, ""}});
  ModalWatchdog watchdog;
  auto boxes = Boxes(IDYES);
  // Looks at the text as it changes, without a wait of its own: once the
  // count shows, 中止. A run that never shows it ends by itself.
  std::string waiting;
  wxTimer look;
  look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<CDownFreeFileDlg*>(window);
      if (!dialog || !dialog->IsModal()) continue;
      const std::string text = dialog->FindWindow(CDownFreeFileDlg::kTextId)->GetLabel().utf8_string();
      if (text.find("已等待") == std::string::npos) return;
      look.Stop();
      waiting = text;
      wxCommandEvent click(wxEVT_BUTTON, CDownFreeFileDlg::kStopId);
      dynamic_cast<wxButton*>(dialog->FindWindow(CDownFreeFileDlg::kStopId))->Command(click);  // asks, stops, waits
      return;
    }
  });
  look.Start(20);
  {
    CDownFreeFileDlg dialog(&DownloadPdfDirect, liid, 4711, link, "Heart", nullptr);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  }
  EXPECT_FALSE(watchdog.Fired());
  EXPECT_EQ(waiting, "正在下载:Heart\n" + link + "\n已等待1秒");
}

}  // namespace
