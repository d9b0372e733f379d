// The HTTP client against real peers on 127.0.0.1: a library server for the
// ordinary replies and a small Python peer for what a library server does not
// send (single-byte writes, stalls, a cut body, a proxy asking for
// credentials). Proxy settings come from the real shared settings object over
// a file of the test's own.

#include "SRC/Download.h"

#include "FolIO/SharedSettingsStore.h"
#include "FolIO/ISharedSettings.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MemoryStream.h"
#include "SRC/DownloadErrorText.h"
#include "SRC/ErrorManager.h"
#include "SRC/RedirectGuard.h"
#include "SRC/UrlForLog.h"
#include "SRC/tests/GzipTestData.h"
#include "SRC/tests/TraceLogTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Folivex::Test::LoopbackHttpServer;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;
using namespace std::chrono_literals;

const std::string kBody = [] {
  std::string body;
  for (int i = 0; i < 3000; ++i)
    body += "记录" + std::to_string(i) + ";";
  return body;
}();

std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The Python peer, started for one test and killed after it.
class PythonPeer {
 public:
  // With a certificate folder the peer speaks TLS with a self-signed
  // certificate it makes there ("cert.pem").
  explicit PythonPeer(const std::filesystem::path& record, const std::filesystem::path& tls = {}) : record_(record) {
    const char* script = std::getenv("FOLIVEX_DOWNLOAD_PEER");
    if (!script)
      throw std::runtime_error("FOLIVEX_DOWNLOAD_PEER is not set");
    int out[2];
    if (::pipe(out) != 0)
      throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      // The system interpreter starts fastest; any python3 on the path will do.
      const char* folder = tls.empty() ? nullptr : tls.c_str();
      ::execl("/usr/bin/python3", "python3", script, record.c_str(), folder, static_cast<char*>(nullptr));
      ::execlp("python3", "python3", script, record.c_str(), folder, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    char line[32] = {};
    std::size_t got = 0;
    while (got < sizeof line - 1) {
      const ssize_t n = ::read(out[0], line + got, 1);
      if (n <= 0 || line[got] == '\n')
        break;
      ++got;
    }
    ::close(out[0]);
    port_ = std::atoi(line);
    if (port_ == 0)
      throw std::runtime_error("the peer did not start");
  }
  ~PythonPeer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string TlsUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Port() const { return port_; }

  // The requests the peer saw, in order.
  std::vector<Json::Value> Requests() const {
    std::vector<Json::Value> requests;
    std::ifstream file(record_);
    std::string line;
    while (std::getline(file, line)) {
      Json::Value value;
      std::istringstream(line) >> value;
      requests.push_back(value);
    }
    return requests;
  }

 private:
  std::filesystem::path record_;
  pid_t pid_ = -1;
  int port_ = 0;
};

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settingsEnv_.emplace("FOLIVEX_SHARED_SETTINGS", (folder_.Path() / "SharedSettings.json").c_str());
    // The real settings object of the engine library.
    ASSERT_FALSE(FolIO::SharedSettingsStore::DefaultPath().empty());
    SetProxy(0, "", 0, "", "");
    SetLastErrorText("%s", "nothing yet");
  }

  void SetProxy(int type, const std::string& server, int port, const std::string& user, const std::string& password) {
    CComPtr<ISharedSettings> settings;
    ASSERT_EQ(CreateInstance(CLSID_SharedSettings, &settings), S_OK);
    CComPtr<ISharedProxySettings> proxy;
    ASSERT_EQ(settings->GetProxySettings(&proxy), S_OK);
    ASSERT_EQ(proxy->SetType(type), S_OK);
    ASSERT_EQ(proxy->SetServer(server), S_OK);
    ASSERT_EQ(proxy->SetPort(port), S_OK);
    ASSERT_EQ(proxy->SetUserName(user), S_OK);
    ASSERT_EQ(proxy->SetPassword(password), S_OK);
  }

  PythonPeer& Peer() {
    if (!peer_)
      peer_.emplace(folder_.Path() / "requests.jsonl");
    return *peer_;
  }

  TempProgramFolder folder_;
  std::optional<ScopedEnv> settingsEnv_;
  LoopbackHttpServer server_;
  std::optional<PythonPeer> peer_;
};

TEST_F(DownloadTest, StatusTextsAreTheLastErrorAndTheTargetIsUntouched) {
  server_.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    response.status = std::stoi(request.matches[1]);
    response.set_content("refusal page", "text/html");
  });
  server_.Start();
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {400, "语法问题"}, {403, "请求被禁止"}, {404, "对象没有找到"}, {407, "代理需要验证"},
      {500, "服务器内部错误"}, {503, "过载"}, {418, "未知的HTTP返回状态：418"},
  };
  for (const auto& c : cases) {
    CDownload download;
    auto target = CMemoryStream::Create();
    EXPECT_FALSE(download.DownloadToStream(server_.BaseUrl() + "/status/" + std::to_string(c.status), target))
        << c.status;
    EXPECT_EQ(ErrorManager::GetErrorText(), c.text);
    EXPECT_TRUE(target->Bytes().empty()) << "the refusal page is not the caller's data";
    EXPECT_EQ(CDownload::GetHttpStatusText(c.status), c.text);
  }
}

TEST_F(DownloadTest, PlainAndGzipBodiesWithTheirHeaders) {
  std::vector<std::string> acceptEncodings;
  server_.Get("/plain", [&](const httplib::Request& request, httplib::Response& response) {
    acceptEncodings.push_back(request.get_header_value("Accept-Encoding"));
    response.set_header("Content-Disposition", "attachment; filename=\"paper.pdf\"");
    response.set_content(kBody, "application/x-folivex; charset= \"GBK\" ");
  });
  server_.Get("/gzip", [](const httplib::Request&, httplib::Response& response) {
    const auto member = GzipTest::Member(kBody, 8);
    response.set_header("Content-Encoding", "gzip");
    response.set_content(std::string(member.begin(), member.end()), "application/octet-stream");
  });
  server_.Get("/deflate", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "deflate");
    response.set_content("not decoded", "application/octet-stream");
  });
  server_.Start();

  CDownload download;
  std::int64_t progressed = 0;
  download.SetProgress([](std::int64_t bytes, std::int64_t, std::uintptr_t user) {
    *reinterpret_cast<std::int64_t*>(user) += bytes;
  }, reinterpret_cast<std::uintptr_t>(&progressed));
  auto target = CMemoryStream::Create(std::vector<std::uint8_t>(50, 'z'));
  ASSERT_TRUE(download.DownloadToStream(server_.BaseUrl() + "/plain", target));
  EXPECT_EQ(AsText(target->Bytes()), kBody) << "without resume the target starts empty";
  EXPECT_EQ(progressed, static_cast<std::int64_t>(kBody.size()));
  EXPECT_EQ(download.GetCharset(), "GBK");
  EXPECT_EQ(download.GetContentDisposition(), "attachment; filename=\"paper.pdf\"");
  EXPECT_EQ(download.GetResponseHeaders().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  ASSERT_EQ(acceptEncodings.size(), 1u);
  EXPECT_EQ(acceptEncodings[0], "gzip");

  ASSERT_TRUE(download.DownloadToStream(server_.BaseUrl() + "/gzip", target));
  EXPECT_EQ(AsText(target->Bytes()), kBody);
  ASSERT_TRUE(download.DownloadToStream(server_.BaseUrl() + "/deflate", target));
  EXPECT_EQ(AsText(target->Bytes()), "not decoded");
}

TEST_F(DownloadTest, ExtraHeadersPostAndEmptyPost) {
  std::vector<std::string> seen;
  auto record = [&](const httplib::Request& request, httplib::Response& response) {
    seen.push_back(request.method + " " + request.get_header_value("X-Folivex") + " " + request.body);
    response.set_header("X-Reply", "yes");
    response.set_content("ok", "application/octet-stream");
  };
  server_.Get("/form", record);
  server_.Post("/form", record);
  server_.Start();

  CDownload download;
  auto target = CMemoryStream::Create();
  std::string reply;
  const std::string form = "a=1&b=%E4%B8%AD";
  ASSERT_TRUE(download.DownloadWithHeaders(server_.BaseUrl() + "/form", "X-Folivex: one\r\n", form.data(),
                                           static_cast<int>(form.size()), target, reply));
  EXPECT_NE(reply.find("X-Reply: yes\r\n"), std::string::npos);
  ASSERT_TRUE(download.DownloadToStream(server_.BaseUrl() + "/form", target, form.data(), 0));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "POST one a=1&b=%E4%B8%AD");
  EXPECT_EQ(seen[1], "GET one ") << "a length of 0 sends a GET; the extra headers stay";
}

TEST_F(DownloadTest, GzipFailuresKeepWhatArrived) {
  server_.Get("/not-gzip", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    response.set_content("<html>plain</html>", "application/octet-stream");
  });
  server_.Get("/bad-crc", [](const httplib::Request&, httplib::Response& response) {
    auto member = GzipTest::Member(kBody);
    member[member.size() - 6] ^= 0x55;
    response.set_header("Content-Encoding", "gzip");
    response.set_content(std::string(member.begin(), member.end()), "application/octet-stream");
  });
  server_.Get("/no-trailer", [](const httplib::Request&, httplib::Response& response) {
    auto member = GzipTest::Member(kBody);
    member.resize(member.size() - 8);
    response.set_header("Content-Encoding", "gzip");
    response.set_content(std::string(member.begin(), member.end()), "application/octet-stream");
  });
  server_.Start();
  const struct {
    const char* path;
    const char* text;
  } cases[] = {
      {"/not-gzip", "下载数据错误，非Gzip"},
      {"/bad-crc", "解压数据错误:-3！"},
      {"/no-trailer", "解压数据错误:-5！"},
  };
  for (const auto& c : cases) {
    CDownload download;
    auto target = CMemoryStream::Create();
    EXPECT_FALSE(download.DownloadToStream(server_.BaseUrl() + c.path, target)) << c.path;
    EXPECT_EQ(ErrorManager::GetErrorText(), c.text) << c.path;
    if (std::string(c.path) != "/not-gzip") {
      EXPECT_EQ(AsText(target->Bytes()), kBody) << "what arrived stays: " << c.path;
    }
  }
}

TEST_F(DownloadTest, GzipHeaderSplitOverSingleByteReads) {
  for (const int flags : {0, 2, 4, 8, 16, 2 | 4 | 8 | 16}) {
    CDownload download;
    auto target = CMemoryStream::Create();
    ASSERT_TRUE(download.DownloadToStream(Peer().Url("/split-gzip?" + std::to_string(flags)), target)) << flags;
    std::string expected;
    for (int i = 0; i < 40; ++i)
      expected += "The quick brown fox jumps over the lazy dog. ";
    EXPECT_EQ(AsText(target->Bytes()), expected) << flags;
  }
}

TEST_F(DownloadTest, ResumeAppendsOn206AndStartsOverOn200) {
  std::vector<std::string> ranges;
  // The library server answers a range with 206 and the rest.
  server_.Get("/partial", [&](const httplib::Request& request, httplib::Response& response) {
    ranges.push_back(request.get_header_value("Range"));
    response.set_content("0123456789", "application/octet-stream");
  });
  server_.Start();

  const auto path = folder_.WriteFile("paper.pdf", "012");
  CDownload download;
  ASSERT_TRUE(download.DownloadToFile(server_.BaseUrl() + "/partial", path.string(), true));
  EXPECT_EQ(folder_.ReadFile("paper.pdf"), "0123456789");
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0], "bytes=3-");
  ASSERT_TRUE(download.DownloadToFile(server_.BaseUrl() + "/partial", path.string(), false));
  EXPECT_EQ(folder_.ReadFile("paper.pdf"), "0123456789");
  EXPECT_EQ(ranges.back(), "") << "without resume the whole file is asked for";
  // An empty target asks for everything.
  folder_.WriteFile("new.pdf", "");
  ASSERT_TRUE(download.DownloadToFile(server_.BaseUrl() + "/partial", (folder_.Path() / "new.pdf").string(), true));
  EXPECT_EQ(ranges.back(), "");
  EXPECT_EQ(folder_.ReadFile("new.pdf"), "0123456789");

  // A server that ignores the range: its 200 replaces, never doubles.
  folder_.WriteFile("paper.pdf", "012");
  ASSERT_TRUE(download.DownloadToFile(Peer().Url("/whole"), path.string(), true));
  EXPECT_EQ(folder_.ReadFile("paper.pdf"), "0123456789");
  EXPECT_EQ(Peer().Requests().back()["headers"]["Range"].asString(), "bytes=3-");

  // A file that cannot be opened fails without a text.
  EXPECT_FALSE(download.DownloadToFile(server_.BaseUrl() + "/partial", (folder_.Path() / "no/such/dir").string()));
  EXPECT_EQ(ErrorManager::GetErrorText(), "nothing yet");
}

TEST_F(DownloadTest, BodiesEndOnlyAtTheirOwnEndNeverAfterSilence) {
  server_.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
      if (offset < kBody.size())
        sink.write(kBody.data() + offset, std::min<std::size_t>(1000, kBody.size() - offset));
      else
        sink.done();
      return true;
    });
  });
  server_.Start();
  CDownload download;
  auto target = CMemoryStream::Create();
  ASSERT_TRUE(download.DownloadToStream(server_.BaseUrl() + "/chunked", target));
  EXPECT_EQ(AsText(target->Bytes()), kBody);

  // Each peer sends a first part and then nothing until long after the
  // idle time the test sets: a part, never a whole, and no file of it.
  const struct {
    const char* path;
    const char* arrived;
  } stalls[] = {
      {"/stall-chunked", "%PDF-1.4\n"},
      {"/stall-unknown", "0123456789"},  // close-delimited
      {"/stall-known", "0123456789"},    // Content-Length: 100
  };
  for (const auto& c : stalls) {
    SCOPED_TRACE(c.path);
    CDownload stalled;
    stalled.SetIdleTimeout(500ms);
    target = CMemoryStream::Create();
    EXPECT_FALSE(stalled.DownloadToStream(Peer().Url(c.path), target));
    EXPECT_EQ(ErrorManager::GetErrorText(), kDownloadBodyStalledText);
    EXPECT_EQ(AsText(target->Bytes()), c.arrived);

    const auto folder = folder_.Path() / "stalled";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(stalled.DownloadToFile(Peer().Url(c.path), (folder / "paper.pdf").string()));
    EXPECT_EQ(ErrorManager::GetErrorText(), kDownloadBodyStalledText);
    EXPECT_EQ(stalled.GetErrorText(), kDownloadBodyStalledText) << "the object's own text";
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a stalled download leaves no file";
    // The object's text is its last download's: a success clears it.
    EXPECT_TRUE(stalled.DownloadToStream(server_.BaseUrl() + "/chunked", CMemoryStream::Create()));
    EXPECT_EQ(stalled.GetErrorText(), "");
  }
}

TEST_F(DownloadTest, StallsAndCutRepliesFailInsteadOfHangingOrSucceeding) {
  const struct {
    const char* path;
    const char* kept;
    CDownload::FailureKind kind;  // no answer at all, or a reply that broke off
  } cases[] = {
      {"/stall-reply", "", CDownload::FailureKind::kNoAnswer},
      {"/cut", "0123456789", CDownload::FailureKind::kOther},
  };
  for (const auto& c : cases) {
    CDownload download;
    download.SetTimeout(700ms);
    auto target = CMemoryStream::Create();
    EXPECT_FALSE(download.DownloadToStream(Peer().Url(c.path), target)) << c.path;
    EXPECT_EQ(AsText(target->Bytes()), c.kept) << c.path;
    EXPECT_FALSE(ErrorManager::GetErrorText().empty()) << c.path;
    EXPECT_NE(ErrorManager::GetErrorText(), "nothing yet") << c.path;
    EXPECT_EQ(download.GetFailureKind(), c.kind) << c.path;
  }
}

TEST_F(DownloadTest, StopFlagAbortsARunningTransfer) {
  std::atomic<bool> serverStop{false};
  server_.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream", [&](std::size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(20ms);
      sink.write("0123456789", 10);
      return !serverStop.load();
    });
  });
  server_.Start();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  CDownload download(stop);
  struct Progress {
    std::int64_t bytes = 0;
    DownloadStopFlag flag;
  } progress{0, stop};
  download.SetProgress([](std::int64_t bytes, std::int64_t, std::uintptr_t user) {
    auto& p = *reinterpret_cast<Progress*>(user);
    p.bytes += bytes;
    if (p.bytes >= 50)
      p.flag->store(true);  // the owner's stop button
  }, reinterpret_cast<std::uintptr_t>(&progress));
  auto target = CMemoryStream::Create();
  EXPECT_FALSE(download.DownloadToStream(server_.BaseUrl() + "/slow", target));
  serverStop = true;
  EXPECT_EQ(ErrorManager::GetErrorText(), "用户中止下载");
  EXPECT_GE(target->Bytes().size(), 50u);
}

TEST_F(DownloadTest, RedirectsOnlyToWebAddressesAndNotForEver) {
  // /hop/N redirects to /hop/N-1; /hop/0 answers. Every hop is counted.
  std::atomic<int> hops{0};
  server_.Get(R"(/hop/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
    ++hops;
    const int left = std::stoi(request.matches[1]);
    if (left == 0)
      response.set_content("arrived", "application/octet-stream");
    else
      response.set_redirect("/hop/" + std::to_string(left - 1));
  });
  server_.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("file:///etc/passwd");
  });
  server_.Start();
  // libcurl follows the redirects with a proxy of the user's, the download
  // itself where the system's setting asks for each address (with none in
  // this environment).
  ScopedEnv lower("http_proxy", nullptr);
  ScopedEnv upper("HTTP_PROXY", nullptr);
  ScopedEnv all("all_proxy", nullptr);
  ScopedEnv allUpper("ALL_PROXY", nullptr);
  for (const int type : {0, 1}) {
    SCOPED_TRACE(type == 0 ? "direct connection" : "the system's setting");
    SetProxy(type, "", 0, "", "");
    hops = 0;
    CDownload download;
    auto target = CMemoryStream::Create();
    // The limit is exactly kMaxRedirects: that many are followed, one more is not.
    ASSERT_TRUE(download.DownloadToStream(server_.BaseUrl() + "/hop/" + std::to_string(CDownload::kMaxRedirects), target));
    EXPECT_EQ(AsText(target->Bytes()), "arrived");
    EXPECT_EQ(download.GetRedirectUrl(), server_.BaseUrl() + "/hop/0");
    EXPECT_EQ(hops, CDownload::kMaxRedirects + 1);

    hops = 0;
    target = CMemoryStream::Create();
    EXPECT_FALSE(download.DownloadToStream(server_.BaseUrl() + "/hop/" + std::to_string(CDownload::kMaxRedirects + 1), target));
    EXPECT_EQ(ErrorManager::GetErrorText(), "服务器转向的次数过多");
    EXPECT_EQ(hops, CDownload::kMaxRedirects + 1) << "the last redirect is not followed";
    EXPECT_TRUE(target->Bytes().empty());

    // A redirect to a local file is refused: nothing of the file is read.
    EXPECT_FALSE(download.DownloadToStream(server_.BaseUrl() + "/to-file", target));
    EXPECT_EQ(download.GetRedirectUrl(), "file:///etc/passwd");
    EXPECT_EQ(ErrorManager::GetErrorText(), DownloadErrorText(1));
    EXPECT_TRUE(target->Bytes().empty());
  }

  // Other schemes are refused before anything happens, each with its own
  // text, for the object and as the last error text.
  const struct {
    const char* url;
    std::string text;
  } kRefused[] = {
      {"file:///etc/passwd", "不支持的网络地址（只能访问http和https地址）"},
      {"ftp://127.0.0.1/x", "不支持的网络地址（只能访问http和https地址）"},
      {"not a url", "网络地址的格式不正确"},
  };
  CDownload download;
  auto target = CMemoryStream::Create();
  for (const auto& c : kRefused) {
    SetLastErrorText("%s", "nothing yet");
    EXPECT_FALSE(download.DownloadToStream(c.url, target)) << c.url;
    EXPECT_EQ(download.GetErrorText(), c.text) << c.url;
    EXPECT_EQ(ErrorManager::GetErrorText(), c.text) << c.url;
  }
}

// The port of a loopback server's address.
int PortOf(const std::string& base) { return std::stoi(base.substr(base.rfind(':') + 1)); }

// Takes the servers on these ports as hosts outside the user's machine
// while it lives; every other address is what it is.
class OutsideHosts {
 public:
  explicit OutsideHosts(std::vector<int> ports) {
    SetAddressKindForTests([ports = std::move(ports)](const std::string& ip, int port) {
      return std::find(ports.begin(), ports.end(), port) != ports.end() ? AddressKind::kOutside : KindOfAddress(ip);
    });
  }
  ~OutsideHosts() { SetAddressKindForTests({}); }
};

// A redirect from a host outside the user's machine to a service on it (by
// address or by a name that resolves there) is refused before anything is
// sent there; between the test's own servers, both on the user's machine,
// it is followed.
TEST_F(DownloadTest, ARedirectFromOutsideNeverReachesTheUsersOwnMachine) {
  LoopbackHttpServer local;
  std::atomic<int> reached{0};
  local.Get("/admin", [&](const httplib::Request&, httplib::Response& response) {
    ++reached;
    response.set_content("local secret", "text/plain");
  });
  local.Start();
  const int localPort = PortOf(local.BaseUrl());
  server_.Get("/by-address", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(local.BaseUrl() + "/admin", 302);
  });
  server_.Get("/by-name", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("http://localhost:" + std::to_string(localPort) + "/admin", 302);
  });
  server_.Get("/same-host", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/end", 302);
  });
  server_.Get("/end", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("the host's own page", "text/plain");
  });
  server_.Start();
  ScopedEnv lower("http_proxy", nullptr);
  ScopedEnv upper("HTTP_PROXY", nullptr);
  ScopedEnv all("all_proxy", nullptr);
  ScopedEnv allUpper("ALL_PROXY", nullptr);
  for (const int type : {0, 1}) {
    SCOPED_TRACE(type == 0 ? "direct connection" : "the system's setting");
    SetProxy(type, "", 0, "", "");
    {
      const OutsideHosts outside({PortOf(server_.BaseUrl())});
      for (const char* path : {"/by-address", "/by-name"}) {
        SCOPED_TRACE(path);
        CDownload download;
        auto target = CMemoryStream::Create();
        EXPECT_FALSE(download.DownloadToStream(server_.BaseUrl() + path, target));
        EXPECT_EQ(ErrorManager::GetErrorText(), kDownloadRedirectRefusedText);
        EXPECT_EQ(download.GetErrorText(), kDownloadRedirectRefusedText);
        EXPECT_TRUE(target->Bytes().empty());
        EXPECT_EQ(reached, 0);
      }
      // A redirect on the outside host itself is followed.
      CDownload download;
      auto target = CMemoryStream::Create();
      ASSERT_TRUE(download.DownloadToStream(server_.BaseUrl() + "/same-host", target)) << ErrorManager::GetErrorText();
      EXPECT_EQ(AsText(target->Bytes()), "the host's own page");
    }
    // Both on the user's own machine: the test's fakes work as ever.
    CDownload download;
    auto target = CMemoryStream::Create();
    ASSERT_TRUE(download.DownloadToStream(server_.BaseUrl() + "/by-address", target)) << ErrorManager::GetErrorText();
    EXPECT_EQ(AsText(target->Bytes()), "local secret");
    EXPECT_EQ(reached.exchange(0), 1);
  }
}

// One row per range of the IANA special-purpose registries (and multicast,
// site-local), each at an edge of its range, and the global addresses just
// beside them: only those may be reached by a redirect from outside.
TEST(DownloadAddresses, OnlyGlobalAddressesAreOutside) {
  constexpr AddressKind own = AddressKind::kOwnMachine;
  constexpr AddressKind local = AddressKind::kLocalNetwork;
  constexpr AddressKind outside = AddressKind::kOutside;
  const struct {
    const char* label;
    const char* ip;
    AddressKind kind;
  } cases[] = {
      {"loopback", "127.0.0.1", own},
      {"loopback, last", "127.255.255.255", own},
      {"this network", "0.0.0.0", local},
      {"this network, last", "0.255.255.255", local},
      {"private 10/8", "10.1.2.3", local},
      {"shared", "100.64.0.1", local},
      {"shared, last", "100.127.255.255", local},
      {"beside shared", "100.128.0.1", outside},
      {"link-local", "169.254.169.254", local},
      {"private 172.16/12", "172.16.0.1", local},
      {"private 172.16/12, last", "172.31.255.255", local},
      {"below 172.16/12", "172.15.0.1", outside},
      {"above 172.16/12", "172.32.0.1", outside},
      {"IETF protocol assignments", "192.0.0.8", local},
      {"documentation TEST-NET-1", "192.0.2.1", local},
      {"6to4 relay anycast", "192.88.99.1", local},
      {"private 192.168/16", "192.168.1.1", local},
      {"benchmarking", "198.18.0.1", local},
      {"benchmarking, last", "198.19.255.255", local},
      {"beside benchmarking", "198.20.0.1", outside},
      {"documentation TEST-NET-2", "198.51.100.7", local},
      {"documentation TEST-NET-3", "203.0.113.9", local},
      {"multicast", "224.0.0.251", local},
      {"multicast, last", "239.255.255.255", local},
      {"reserved", "240.0.0.1", local},
      {"broadcast", "255.255.255.255", local},
      {"global IPv4", "8.8.8.8", outside},
      {"global IPv4 below multicast", "223.255.255.255", outside},
      {"IPv6 loopback", "::1", own},
      {"IPv6 unspecified", "::", local},
      {"IPv4-mapped loopback", "::ffff:127.0.0.1", own},
      {"IPv4-mapped private", "::ffff:192.168.0.1", local},
      {"IPv4-mapped global", "::ffff:8.8.8.8", outside},
      {"IPv4-compatible", "::10.0.0.1", local},
      {"NAT64 with a private IPv4", "64:ff9b::10.0.0.1", local},
      {"NAT64 with loopback", "64:ff9b::7f00:1", own},
      {"NAT64 with a global IPv4", "64:ff9b::8.8.8.8", outside},
      {"NAT64 for local use", "64:ff9b:1::1", local},
      {"6to4 with loopback", "2002:7f00:1::1", own},
      {"6to4 with a private IPv4", "2002:c0a8:101::1", local},
      {"6to4 with the IPv4 this network", "2002::1", local},
      {"6to4 with a global IPv4", "2002:808:808::1", outside},
      {"6to4, last", "2002:ffff:ffff:ffff::1", local},
      {"beside 6to4", "2003::1", outside},
      {"discard-only", "100::1", local},
      {"IETF protocol assignments, Teredo", "2001::1", local},
      {"IETF protocol assignments, last", "2001:1ff:ffff::1", local},
      {"beside IETF protocol assignments", "2001:200::1", outside},
      {"documentation 2001:db8::/32", "2001:db8::1", local},
      {"documentation 3fff::/20", "3fff:fff::1", local},
      {"beside documentation 3fff::/20", "3fff:1000::1", outside},
      {"segment routing", "5f00::1", local},
      {"unique local", "fd00::1", local},
      {"unique local, first", "fc00::1", local},
      {"link-local", "fe80::1", local},
      {"site-local", "fec0::1", local},
      {"site-local, last", "feff:ffff::1", local},
      {"multicast", "ff02::1", local},
      {"global IPv6", "2606:4700::1111", outside},
      {"not an address", "not an address", local},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOfAddress(c.ip), c.kind) << c.label << ": " << c.ip;
}

TEST_F(DownloadTest, ProxyTypesSeenByTheirPeers) {
  std::vector<std::string> direct;
  server_.Get("/direct", [&](const httplib::Request& request, httplib::Response& response) {
    direct.push_back(request.get_header_value("Proxy-Authorization"));
    response.set_content("direct", "application/octet-stream");
  });
  server_.Start();
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(Peer().Port());
  ScopedEnv environmentProxy("http_proxy", proxyUrl.c_str());
  ScopedEnv noProxy("no_proxy", nullptr);
  ScopedEnv noProxyUpper("NO_PROXY", nullptr);
  const std::string target = server_.BaseUrl() + "/direct";

  // 0: straight to the server past the environment's proxy, credentials kept back.
  SetProxy(0, "", 0, "user", "pw");
  auto stream = CMemoryStream::Create();
  ASSERT_TRUE(CDownload().DownloadToStream(target, stream));
  EXPECT_EQ(AsText(stream->Bytes()), "direct");
  ASSERT_EQ(direct.size(), 1u);
  EXPECT_EQ(direct[0], "");
  EXPECT_TRUE(Peer().Requests().empty());

  // 1: the environment's proxy.
  SetProxy(1, "", 0, "", "");
  ASSERT_TRUE(CDownload().DownloadToStream(target, stream));
  EXPECT_EQ(AsText(stream->Bytes()), "proxied");
  // 2: the named proxy, which asks for credentials once.
  SetProxy(2, "127.0.0.1", Peer().Port(), "user", "pw");
  ASSERT_TRUE(CDownload().DownloadToStream("http://example.test/auth", stream));
  EXPECT_EQ(AsText(stream->Bytes()), "proxied");
  auto requests = Peer().Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0]["line"].asString(), "GET " + target + " HTTP/1.1");
  EXPECT_EQ(requests[1]["line"].asString(), "GET http://example.test/auth HTTP/1.1");
  EXPECT_FALSE(requests[1]["headers"].isMember("Proxy-Authorization"));
  EXPECT_EQ(requests[2]["headers"]["Proxy-Authorization"].asString(), "Basic dXNlcjpwdw==");

  // A proxy that refuses the credentials: one re-send, then its text.
  ASSERT_FALSE(CDownload().DownloadToStream("http://example.test/refuse", stream));
  EXPECT_EQ(ErrorManager::GetErrorText(), "代理需要验证");
  EXPECT_EQ(Peer().Requests().size(), 5u);
  // Without credentials the first 407 is the answer.
  SetProxy(2, "127.0.0.1", Peer().Port(), "", "");
  ASSERT_FALSE(CDownload().DownloadToStream("http://example.test/auth", stream));
  EXPECT_EQ(ErrorManager::GetErrorText(), "代理需要验证");
  EXPECT_EQ(Peer().Requests().size(), 6u);
}

// "使用系统的代理设置" asks GIO's default proxy resolver for each request's
// address. Without a desktop, the one this machine has (libproxy's, from
// glib-networking) reads the environment, the upper-case HTTP_PROXY too,
// which libcurl by itself ignores for http: only through the resolver do
// those requests reach the proxy.
TEST_F(DownloadTest, TheSystemsSettingIsTheResolversProxyForEachRequest) {
  ASSERT_STREQ(G_OBJECT_TYPE_NAME(g_proxy_resolver_get_default()), "GLibproxyResolver")
      << "glib-networking's libproxy module answers from the environment without a desktop";
  LoopbackHttpServer proxy;
  std::vector<std::string> proxied;
  const auto record = [&](const httplib::Request& request, httplib::Response& response) {
    proxied.push_back(request.method + " " + request.path);
    response.set_content("proxied", "application/octet-stream");
  };
  proxy.Get(R"(http://.*)", record);
  proxy.Post(R"(http://.*)", record);
  proxy.Start();
  server_.Get("/direct", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("direct", "application/octet-stream");
  });
  server_.Post("/upload", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("direct", "text/plain");
  });
  server_.Start();
  const std::string target = server_.BaseUrl() + "/direct";
  ScopedEnv lower("http_proxy", nullptr);
  ScopedEnv all("all_proxy", nullptr);
  ScopedEnv allUpper("ALL_PROXY", nullptr);
  ScopedEnv noProxy("no_proxy", nullptr);

  const struct {
    const char* label;
    int type;
    bool environmentProxy;    // HTTP_PROXY names the proxy
    const char* directHosts;  // NO_PROXY
    const char* expected;
  } cases[] = {
      {"the system's proxy", 1, true, nullptr, "proxied"},
      {"a host the system reaches directly", 1, true, "127.0.0.1", "direct"},
      {"no proxy in the system", 1, false, nullptr, "direct"},
      {"direct connection chosen", 0, true, nullptr, "direct"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedEnv environment("HTTP_PROXY", c.environmentProxy ? proxy.BaseUrl().c_str() : nullptr);
    ScopedEnv directHosts("NO_PROXY", c.directHosts);
    SetProxy(c.type, "", 0, "", "");
    proxied.clear();
    auto stream = CMemoryStream::Create();
    ASSERT_TRUE(CDownload().DownloadToStream(target, stream)) << ErrorManager::GetErrorText();
    EXPECT_EQ(AsText(stream->Bytes()), c.expected);
    char reply[16] = {};
    int length = sizeof reply - 1;
    EXPECT_EQ(CDownload().HttpPostMultiFile(server_.BaseUrl() + "/upload", nullptr, {{"a", "1"}}, {}, reply, &length),
              200);
    EXPECT_EQ(std::string(reply, length), c.expected) << "the upload goes the same way";
    if (std::string_view(c.expected) == "proxied")
      EXPECT_EQ(proxied, (std::vector<std::string>{"GET " + target, "POST " + server_.BaseUrl() + "/upload"}));
    else
      EXPECT_TRUE(proxied.empty()) << proxied.front();
  }
}

// A redirect's address gets the desktop's answer of its own: the first,
// proxied server sends the request on to a host the system reaches directly,
// which is asked directly and without the first server's credentials.
TEST_F(DownloadTest, TheSystemsSettingIsAskedAgainForEachRedirect) {
  LoopbackHttpServer proxy;
  std::vector<std::string> proxied;
  proxy.Get(R"(http://.*)", [&](const httplib::Request& request, httplib::Response& response) {
    proxied.push_back(request.path + " " + request.get_header_value("Authorization"));
    if (request.path == "http://example.test/start")
      response.set_redirect(server_.BaseUrl() + "/end", 302);
    else
      response.set_content("proxied", "text/plain");
  });
  proxy.Start();
  std::vector<std::string> direct;
  server_.Get("/end", [&](const httplib::Request& request, httplib::Response& response) {
    direct.push_back(request.path + " " + request.get_header_value("Authorization") + " " +
                     request.get_header_value("Referer"));
    response.set_content("direct", "text/plain");
  });
  server_.Start();
  ScopedEnv lower("http_proxy", nullptr);
  ScopedEnv all("all_proxy", nullptr);
  ScopedEnv allUpper("ALL_PROXY", nullptr);
  ScopedEnv noProxy("no_proxy", nullptr);
  ScopedEnv environment("HTTP_PROXY", proxy.BaseUrl().c_str());
  ScopedEnv directHosts("NO_PROXY", "127.0.0.1");
  SetProxy(1, "", 0, "", "");
  // The direct host stands for one outside the user's machine: a proxy's
  // host sent on to the user's own machine would be refused.
  const OutsideHosts outside({PortOf(server_.BaseUrl())});

  auto stream = CMemoryStream::Create();
  std::string replyHeaders;
  ASSERT_TRUE(CDownload().DownloadWithHeaders("http://example.test/start",
                                              "Authorization: Basic dXNlcjpwdw==\r\nReferer: http://example.test/\r\n",
                                              nullptr, 0, stream.Get(), replyHeaders))
      << ErrorManager::GetErrorText();
  EXPECT_EQ(AsText(stream->Bytes()), "direct");
  EXPECT_EQ(proxied, (std::vector<std::string>{"http://example.test/start Basic dXNlcjpwdw=="}));
  EXPECT_EQ(direct, (std::vector<std::string>{"/end  http://example.test/"}));
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST_F(DownloadTest, MultipartBodyByteForByte) {
  const auto first = folder_.WriteFile("backup.zip", std::string("PK\x03\x04\0zip", 8));
  const auto second = folder_.WriteFile("more.zip", "second");

  CDownload download;
  char buffer[64] = {};
  int length = sizeof buffer;
  const std::map<std::string, std::string> fields = {{"b", "2"}, {"a", "1"}};
  ASSERT_EQ(download.HttpPostMultiFile(Peer().Url("/upload?200&12"), "X-Token: t\r\n", fields,
                                       {first.string(), second.string()}, buffer, &length),
            200);
  EXPECT_EQ(std::string(buffer, length), "rrrrrrrrrrrr");
  auto requests = Peer().Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string boundary = "--VEZ-MULTIPARTS-FORM-DATA-BOUNDARY";
  const std::string expected =
      boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" +
      boundary + "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n2\r\n" +
      boundary + "\r\nContent-Disposition: form-data; name=\"folfile\"; filename=\"backup.zip\"\r\n"
                 "Content-Type: application/zip\r\n\r\n" + std::string("PK\x03\x04\0zip", 8) + "\r\n" +
      boundary + "\r\nContent-Disposition: form-data; name=\"folfile\"; filename=\"more.zip\"\r\n"
                 "Content-Type: application/zip\r\n\r\nsecond\r\n" +
      boundary + "--\r\n";
  EXPECT_EQ(FromHex(requests[0]["body"].asString()), expected);
  EXPECT_EQ(requests[0]["line"].asString(), "POST /upload?200&12 HTTP/1.0");
  const auto& headers = requests[0]["headers"];
  EXPECT_EQ(headers["Content-Type"].asString(), "multipart/form-data; boundary=VEZ-MULTIPARTS-FORM-DATA-BOUNDARY");
  EXPECT_EQ(headers["X-Token"].asString(), "t");
  EXPECT_EQ(headers["User-Agent"].asString(), "BmP2P");
  EXPECT_FALSE(headers.isMember("Expect"));

  // A reply longer than the capacity is cut below it; 206 reads no reply.
  length = sizeof buffer;
  ASSERT_EQ(download.HttpPostMultiFile(Peer().Url("/upload?200&200"), nullptr, fields, {}, buffer, &length), 200);
  EXPECT_EQ(length, 63);
  length = sizeof buffer;
  EXPECT_EQ(download.HttpPostMultiFile(Peer().Url("/upload?206&20"), nullptr, fields, {}, buffer, &length), 206);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(download.HttpPostMultiFile(Peer().Url("/upload?500&0"), nullptr, fields, {}, buffer, &length), 0);
  EXPECT_EQ(ErrorManager::GetErrorText(), "服务器内部错误");
  // A reply cut short after the whole request went fails the upload, said
  // as the answer's failure, not as data that did not go.
  length = sizeof buffer;
  EXPECT_NE(download.HttpPostMultiFile(Peer().Url("/cut"), nullptr, fields, {}, buffer, &length), 200);
  EXPECT_EQ(download.GetErrorText(), "数据已全部上传，但服务器的应答不完整，连接已断开");

  // A file that cannot be read: nothing is sent.
  const auto sent = Peer().Requests().size();
  length = sizeof buffer;
  EXPECT_EQ(download.HttpPostMultiFile(Peer().Url("/upload?200&1"), nullptr, fields,
                                       {first.string(), (folder_.Path() / "gone.zip").string()}, buffer, &length),
            0);
  EXPECT_EQ(Peer().Requests().size(), sent);
  EXPECT_NE(ErrorManager::GetErrorText().find("gone.zip"), std::string::npos);
  EXPECT_EQ(download.GetErrorText(), ErrorManager::GetErrorText());
  SetLastErrorText("%s", "nothing yet");
  EXPECT_EQ(download.HttpPostMultiFile("ftp://127.0.0.1/x", nullptr, fields, {}, buffer, &length), 0);
  EXPECT_EQ(download.GetErrorText(), "不支持的网络地址（只能访问http和https地址）");
  EXPECT_EQ(ErrorManager::GetErrorText(), download.GetErrorText());
}

// Every hostile peer ends within its bound with its Chinese text, the target
// holds no more than the limit, a file download leaves nothing behind.
TEST_F(DownloadTest, HostilePeersEndWithinTheirBoundsAndTheirTexts) {
  server_.Get("/loop", [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop"); });
  server_.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("file:///etc/passwd");
  });
  server_.Get("/to-gopher", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("gopher://127.0.0.1/1");
  });
  server_.Get("/407", [](const httplib::Request&, httplib::Response& response) {
    response.status = 407;
    response.set_header("Proxy-Authenticate", "Basic realm=\"unasked\"");
  });
  server_.Start();
  int closedPort = 0;  // bound once, nothing listens there now
  {
    LoopbackHttpServer closed;
    closed.Start();
    closedPort = closed.Port();
  }
  PythonPeer tls(folder_.Path() / "tls-requests.jsonl", folder_.Path());
  const std::string trusted = (folder_.Path() / "cert.pem").string();

  constexpr std::uint64_t kLimit = 8 << 20;
  const std::string kSucceeds;  // no text: the download succeeds
  const auto limit = [](std::uint64_t bytes) { return [bytes](CDownload& d) { d.SetMaxBodyBytes(bytes); }; };
  const auto none = [](CDownload&) {};
  const struct {
    const char* name;
    std::string url;
    std::function<void(CDownload&)> bounds;
    std::string text;
    std::uint64_t maxKept;
    // What the failure says of the server; none after a success.
    CDownload::FailureKind kind = CDownload::FailureKind::kOther;
  } cases[] = {
      {"gzip bomb 100 KB to 100 MiB", Peer().Url("/gzip-bomb?100"), limit(kLimit), kDownloadTooLargeText, kLimit},
      {"gzip bomb 1 MB to 1 GiB", Peer().Url("/gzip-bomb?1024"), limit(kLimit), kDownloadTooLargeText, kLimit},
      // 3 KB compressed, 3 MiB inflated: the limit counts what the target gets.
      {"limit counts inflated bytes", Peer().Url("/gzip-bomb?3"), limit(2 << 20), kDownloadTooLargeText, 2 << 20},
      {"deflate bomb is stored as received", Peer().Url("/deflate-bomb?100"), limit(kLimit), kSucceeds, 1 << 20},
      {"endless chunked body", Peer().Url("/endless"), limit(kLimit), kDownloadTooLargeText, kLimit},
      {"trickle past the deadline", Peer().Url("/trickle?200"),
       [](CDownload& d) { d.SetDeadline(1000ms); }, kDownloadDeadlineText, 1000},
      {"trickle below the minimum speed", Peer().Url("/trickle?200"),
       [](CDownload& d) { d.SetMinSpeed(1000, 1s); }, kDownloadTooSlowText, 1000},
      {"200 KB header line", Peer().Url("/long-header"), none, kDownloadHeaderTooLongText, 0},
      {"19 MB of header lines", Peer().Url("/many-headers"), none, kDownloadHeaderTooLongText, 0},
      {"a reply of another protocol", Peer().Url("/not-http"), none, kDownloadNotHttpText, 0},
      {"redirect loop", server_.BaseUrl() + "/loop", none, "服务器转向的次数过多", 0},
      {"redirect to file:", server_.BaseUrl() + "/to-file", none, DownloadErrorText(1), 0},
      {"redirect to gopher:", server_.BaseUrl() + "/to-gopher", none, DownloadErrorText(1), 0},
      {"407 without a proxy asked", server_.BaseUrl() + "/407", none, "代理需要验证", 0},
      {"refused connection", "http://127.0.0.1:" + std::to_string(closedPort) + "/", none, "无法连接到服务器", 0,
       CDownload::FailureKind::kUnreachable},
      {"not a web address", "file:///etc/passwd", none, DownloadErrorText(1), 0,
       CDownload::FailureKind::kUnreachable},
      {"self-signed certificate", tls.TlsUrl("/whole"), none, "服务器的安全证书不受信任", 0},
      {"the same certificate trusted", tls.TlsUrl("/whole"),
       [&](CDownload& d) { d.SetTrustedCertificates(trusted); }, kSucceeds, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool toFile : {false, true}) {
      CDownload download;
      c.bounds(download);
      bool ok = false;
      std::uint64_t kept = 0;
      if (toFile) {
        const auto folder = folder_.Path() / "files";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        ok = download.DownloadToFile(c.url, (folder / "target").string());
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
          left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, ok ? std::vector<std::string>{"target"} : std::vector<std::string>{}) << "file";
        kept = ok ? std::filesystem::file_size(folder / "target") : 0;
      } else {
        auto target = CMemoryStream::Create();
        ok = download.DownloadToStream(c.url, target);
        kept = target->Bytes().size();
      }
      EXPECT_EQ(ok, c.text.empty()) << toFile;
      if (!ok) {
        EXPECT_EQ(ErrorManager::GetErrorText(), c.text) << toFile;
      }
      EXPECT_EQ(download.GetFailureKind(), ok ? CDownload::FailureKind::kNone : c.kind) << toFile;
      EXPECT_LE(kept, c.maxKept) << toFile;
    }
  }
  // The trace keeps libcurl's own text beside the user's, and the URL
  // without its query.
  const std::string log = TraceLogTest::CurrentLogText();
  EXPECT_NE(log.find("服务器的安全证书不受信任（SSL certificate problem"), std::string::npos);
  EXPECT_EQ(log.find("/trickle?200"), std::string::npos);
}

TEST_F(DownloadTest, ProgressCountsDeliveredBytes) {
  CDownload download;
  std::int64_t progressed = 0;
  download.SetProgress([](std::int64_t bytes, std::int64_t total, std::uintptr_t user) {
    EXPECT_EQ(total, -1) << "a gzip body's inflated length is not known";
    *reinterpret_cast<std::int64_t*>(user) += bytes;
  }, reinterpret_cast<std::uintptr_t>(&progressed));
  auto target = CMemoryStream::Create();
  ASSERT_TRUE(download.DownloadToStream(Peer().Url("/gzip-bomb?3"), target));
  EXPECT_EQ(progressed, 3 << 20);
  EXPECT_EQ(target->Bytes().size(), 3u << 20);
}

// Settings that cannot be read, or name a proxy no one can reach: a trace
// record and the system's setting for the call, never an exception.
TEST_F(DownloadTest, DamagedProxySettingsFallBackToTheSystemsSetting) {
  server_.Get("/direct", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.get_header_value("Proxy-Authorization").empty() ? "direct" : "credentials",
                         "application/octet-stream");
  });
  server_.Start();
  ScopedEnv noProxy("http_proxy", nullptr);
  const struct {
    const char* file;
    const char* logged;
  } cases[] = {
      {"not JSON", "共享设置文件已损坏"},
      {R"({"Proxy":"x"})", "共享设置文件已损坏"},
      {R"({"Proxy":{"Type":2,"Server":"127.0.0.1","Port":"x"}})", "共享设置文件已损坏"},
      {R"({"Proxy":{"Type":2,"Server":"http://10.0.0.1","Port":8080}})", "代理服务器的地址或端口无效"},
      {R"({"Proxy":{"Type":2,"Server":"name@127.0.0.1","Port":8080,"UserName":"u"}})", "代理服务器的地址或端口无效"},
      {R"({"Proxy":{"Type":2,"Server":"127.0.0.1","Port":0}})", "代理服务器的地址或端口无效"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    folder_.WriteFile("SharedSettings.json", c.file);
    auto target = CMemoryStream::Create();
    EXPECT_TRUE(CDownload().DownloadToStream(server_.BaseUrl() + "/direct", target));
    EXPECT_EQ(AsText(target->Bytes()), "direct");
    EXPECT_NE(TraceLogTest::CurrentLogText().find(c.logged), std::string::npos);
    char reply[16];
    int length = sizeof reply;
    EXPECT_EQ(CDownload().HttpPostMultiFile(Peer().Url("/upload?200&2"), nullptr, {{"a", "1"}}, {}, reply, &length),
              200);
  }
}

TEST(DownloadAddresses, ProxyUrlsBracketIpv6AndLoggedUrlsDropUserAndQuery) {
  // Found by fuzzing: an IPv6 literal followed by a NUL and a path.
  EXPECT_FALSE(IsProxyHost(std::string("::1\0\n\0\0]/a/b", 12)));
  EXPECT_FALSE(IsProxyHost(std::string("[::1\0]", 6)));
  EXPECT_EQ(ProxyUrl("10.0.0.1", 8080), "http://10.0.0.1:8080");
  EXPECT_EQ(ProxyUrl("::1", 3128), "http://[::1]:3128");
  EXPECT_EQ(ProxyUrl("[::1]", 3128), "http://[::1]:3128");
  EXPECT_EQ(UrlForLog("https://user:secret@feeds.example.cn:8443/a/b.xml?token=t#x"),
            "https://feeds.example.cn:8443/a/b.xml");
  EXPECT_EQ(UrlForLog("http://example.cn"), "http://example.cn/");
  EXPECT_EQ(UrlForLog("not a url"), "(无法识别的地址)");
}

TEST_F(DownloadTest, ErrorTextsAreTheUsersForEveryCode) {
  EXPECT_EQ(CDownload::GetWinInetErrorText(0), "");
  EXPECT_EQ(CDownload::GetWinInetErrorText(7), "无法连接到服务器");
  EXPECT_EQ(CDownload::GetWinInetErrorText(9999), "网络错误（错误码9999）");
}

}  // namespace
