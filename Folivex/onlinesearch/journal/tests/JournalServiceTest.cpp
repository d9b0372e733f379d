// The journal service's requests against servers on 127.0.0.1 that answer
// badly: nothing of it crashes, hangs or is taken as a list.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "Folivex/onlinesearch/journal/JournalList.h"
#include "Folivex/onlinesearch/journal/JournalService.h"
#include "Folivex/onlinesearch/tests/FakeJournalService.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

using namespace std::chrono_literals;
using Folivex::Test::LoopbackHttpServer;
using Folivex::Test::TempProgramFolder;

class HostileJournalService : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = CJournalService::GetBounds();
    CJournalService::Bounds tight = saved_;
    tight.listBytes = 64 << 10;
    tight.listDeadline = Folivex::Test::WaitDeadline();
    CJournalService::SetBounds(tight);
    const std::string list = Folivex::Test::FakeJournalService::DefaultList();
    server_.Get("/ok", [list](const httplib::Request&, httplib::Response& r) { r.set_content(list, "text/xml"); });
    server_.Get("/404", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    server_.Get("/500", [](const httplib::Request&, httplib::Response& r) { r.status = 500; });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "text/xml"); });
    server_.Get("/html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html><body><p>维护中<br></body></html>", "text/html");
    });
    server_.Get("/error-page", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html><body>error page</body></html>", "text/html");
    });
    server_.Get("/drip", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("text/xml", [this](std::size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(100ms);
        return !stopping_ && sink.write("<", 1);
      });
    });
    server_.Get("/huge", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<L>" + std::string(200 << 10, ' ') + "</L>", "text/xml");
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("file:///etc/passwd");
    });
    server_.Get("/to-ftp", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("ftp://127.0.0.1/x"); });
    server_.Get("/nulls", [list](const httplib::Request& q, httplib::Response& r) {
      r.set_content(list + std::string(std::stoi(q.get_param_value("n")), '\0'), "text/xml");
    });
    server_.Start();
  }
  void TearDown() override {
    stopping_ = true;
    server_.Stop();
    CJournalService::SetBounds(saved_);
  }
  std::optional<std::string> FetchList(const std::string& path) {
    folder_.WriteFile("folivexcfg.ini", "[Quillet]\r\nJour_AllBranch=" + server_.BaseUrl() + path + "\r\n");
    return CJournalService().FetchJournalList();
  }

  TempProgramFolder folder_;
  LoopbackHttpServer server_;
  std::atomic<bool> stopping_{false};
  CJournalService::Bounds saved_;
};

TEST_F(HostileJournalService, BadRepliesGiveNoList) {
  // A reply that never ends meets the service's own deadline, made short.
  CJournalService::Bounds shortWait = CJournalService::GetBounds();
  shortWait.listDeadline = 1500ms;
  CJournalService::SetBounds(shortWait);
  for (const char* path : {"/404", "/500", "/drip", "/huge", "/to-file", "/to-ftp"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(FetchList(path));
  }
  // Answered with status 200 but no list: nothing a tree or a bookmark
  // may be measured against.
  for (const char* path : {"/empty", "/html", "/error-page"}) {
    SCOPED_TRACE(path);
    const std::optional<std::string> reply = FetchList(path);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(ReadJournalList(*reply));
  }
  folder_.WriteFile("folivexcfg.ini", "[Quillet]\r\n");
  EXPECT_FALSE(CJournalService().FetchJournalList());
}

// Requests that fail in turn, each differently: every one names its own
// cause, never the one of the request before it (a refused address, which
// reaches no server, included).
TEST_F(HostileJournalService, EachFailureNamesItsOwnCause) {
  server_.Get("/cut", [](const httplib::Request&, httplib::Response& r) {
    // Ten bytes of the thousand declared, then the connection closes.
    r.set_content_provider(1000, "text/xml", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset == 0) sink.write("<Journals>", 10);
      return false;
    });
  });
  const std::string local = server_.BaseUrl();
  const struct {
    std::string address;
    const char* text;
  } kCases[] = {
      {local + "/cut", "下载的数据不完整，连接已断开"},
      {"ftp://127.0.0.1/journals", "不支持的网络地址（只能访问http和https地址）"},
      {local + "/500", "服务器内部错误"},
      {"file:///etc/passwd", "不支持的网络地址（只能访问http和https地址）"},
      {local + "/404", "对象没有找到"},
      {"no address at all", "网络地址的格式不正确"},
      {local + "/cut", "下载的数据不完整，连接已断开"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.address);
    folder_.WriteFile("folivexcfg.ini", "[Quillet]\r\nJour_AllBranch=" + c.address + "\r\n");
    CJournalService service;
    EXPECT_FALSE(service.FetchJournalList());
    EXPECT_EQ(service.LastError(), c.text);
  }
}

TEST_F(HostileJournalService, TrailingZeroBytesArePartlyDropped) {
  // Only the last 32 bytes are looked at: 40 zeros leave 8 behind; fewer
  // go entirely.
  for (const int zeros : {3, 31, 32, 40}) {
    SCOPED_TRACE(zeros);
    const std::optional<std::string> reply = FetchList("/nulls?n=" + std::to_string(zeros));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), Folivex::Test::FakeJournalService::DefaultList().size() + (zeros > 32 ? zeros - 32 : 0));
    if (zeros <= 32) {
      EXPECT_TRUE(ReadJournalList(*reply));
    }
  }
}

}  // namespace
