// The full-text request client against the fake service on 127.0.0.1: what
// it sends (recorded by the service), what it takes from the replies, and
// what it refuses to send.
#include "Folivex/services/appeal/AppealDeal.h"

#include <gtest/gtest.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/services/appeal/tests/FakeAppealService.h"
#include "SRC/ErrorManager.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Folivex::Test::FakeAppealService;
using Folivex::Test::ReadBytes;
using Folivex::Test::ScopedEnv;
using Folivex::Test::TempProgramFolder;

// Runs the request client against a loopback service that records what it receives. The
// constructor points the service addresses at that service, and the tests then script it with
// SetAccount, SetCanned, SetDelivered or AddRequest. Each test calls deal_ and compares the
// outcome with the recorded log, the service's own request list or the files left on disk. The
// login is remembered inside deal_, so a commit needs a successful Login on the same object first.
// Fixture members are built anew for every test, so neither a login nor a canned reply carries
// over.
class AppealDealTest : public ::testing::Test {
 protected:
  AppealDealTest() {
    // The addresses must come from the running service. commitUrl alone has no trailing "?", as
    // its parameters travel in the POST body.
    const std::string base = service_.BaseUrl();
    settings_.hostConfigured = true;
    settings_.loginUrl = base + FakeAppealService::kLoginPath + "?";
    settings_.commitUrl = base + FakeAppealService::kCommitPath;
    settings_.refreshUrl = base + FakeAppealService::kRefreshPath + "?";
    settings_.cancelUrl = base + FakeAppealService::kCancelPath + "?";
    settings_.backupUrl = base + FakeAppealService::kBackupPath + "?";
  }

  std::size_t RejectedCount() const {
    std::size_t count = 0;
    std::error_code ec;
    // The error_code overload turns a folder that cannot be opened into an empty range, so a test
    // that has saved no reply counts 0 instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(GetRejectedReplyFolder(), ec)) {
      (void)entry;
      ++count;
    }
    return count;
  }

  // Declaration order matters: profile_ reads folder_ while it is being built, so folder_ must
  // come first. Destruction runs in reverse, so folder_ outlives every other member.
  TempProgramFolder folder_;
  // The path behind c_str() is a temporary that ends with this initialization, so the pointer is
  // valid only while the constructor runs.
  ScopedEnv profile_{"FOLIVEX_PROFILE_DIR", (folder_.Path() / "profile").c_str()};
  FakeAppealService service_;
  AppealSettings settings_;
  CAppealDeal deal_;
};

TEST_F(AppealDealTest, LoginSendsTheEncodedAccountInTheBodyAndTakesTheAccountValues) {
  // Both values hold form delimiters on purpose: sent raw, "me&you=1" would be read as userid=me
  // plus a second field you=1.
  service_.SetAccount("me&you=1", "p&w=%d", 300);
  const ServiceAccountValue account{"me&you=1", "p&w=%d"};
  EXPECT_FALSE(deal_.IsLogin(account));
  ASSERT_TRUE(deal_.Login(settings_, account).ok) << ErrorManager::GetErrorText();
  EXPECT_TRUE(deal_.IsLogin(account));
  // The password is compared as well as the user name, so a changed password counts as not logged
  // in.
  EXPECT_FALSE(deal_.IsLogin({"me&you=1", "other"}));
  EXPECT_EQ(deal_.GetBalance(), 300);
  EXPECT_EQ(deal_.GetLockedPoints(), 5);
  EXPECT_EQ(deal_.GetMinChineseScore(), 20);
  EXPECT_EQ(deal_.GetMinEnglishScore(), 50);

  const auto log = service_.LogOf(FakeAppealService::kLoginPath);
  ASSERT_EQ(log.size(), 1u);
  // "&" becomes %26, "=" becomes %3D and "%" becomes %25; only the separators between the fields
  // stay literal.
  EXPECT_EQ(log[0].body, "userid=me%26you%3D1&passwd=p%26w%3D%25d");
  // The request target is checked too, because a password in the address could end up in server or
  // proxy logs.
  EXPECT_EQ(log[0].target.find("passwd"), std::string::npos);
}

TEST_F(AppealDealTest, FailedLogins) {
  service_.SetAccount("reader", "secret", 100);
  AppealOutcome refused = deal_.Login(settings_, {"reader", "wrong"});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.errorText, "用户名或密码错误");
  // Set when the service answered and said no; the text is then the service's own message and is
  // also left in ErrorManager.
  EXPECT_TRUE(refused.refusedByService);
  EXPECT_EQ(ErrorManager::GetErrorText(), "用户名或密码错误");
  EXPECT_FALSE(deal_.IsLogin({"reader", "wrong"}));

  // Status 200 with an unclosed <p>: the transfer succeeds and only the XML parsing fails.
  service_.SetCanned(FakeAppealService::kLoginPath, FakeAppealService::Canned::Of(200, "<html>maintenance</html><p>", "text/html"));
  EXPECT_EQ(deal_.Login(settings_, {"reader", "secret"}).errorText,
            "无法解析XML数据！（服务器返回的是网页，不是全文求助数据）");
  // Exactly one: the page that could not be parsed was saved, while the well-formed refusal before
  // it was not.
  EXPECT_EQ(RejectedCount(), 1u);

  // A service not reached says why: its status, or no server at all.
  service_.SetCanned(FakeAppealService::kLoginPath, FakeAppealService::Canned::Of(500, "<root/>"));
  // The body is valid XML here, so it is the status 500 that decides the message.
  EXPECT_EQ(deal_.Login(settings_, {"reader", "secret"}).errorText, "无法登录全文求助服务器！（服务器内部错误）");
  AppealSettings gone = settings_;
  {
    // Starting a server and letting it go out of scope yields a loopback address with a real port
    // on which nothing listens any more.
    Folivex::Test::LoopbackHttpServer closed;
    closed.Start();
    gone.loginUrl = closed.BaseUrl() + "/login";
  }
  EXPECT_EQ(deal_.Login(gone, {"reader", "secret"}).errorText, "无法登录全文求助服务器！（无法连接到服务器）");

  AppealSettings noHost = settings_;
  // The addresses stay usable, so the flag alone has to stop the login.
  noHost.hostConfigured = false;
  EXPECT_EQ(deal_.Login(noHost, {"reader", "secret"}).errorText, "配置文件错误，无法获取全文求助的服务器地址");
}

TEST_F(AppealDealTest, ThePasswordGoesOnlyToHttpsOrTheMachineItself) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://service.example.test/thesis_relation.do?", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://localhost/x", true},
      {"http://[::1]:81/x", true},
      {"http://service.example.test/x", false},
      {"http://127.0.0.1.example.test/x", false},
      {"http://127.0.0.1@service.example.test/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"no address", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayCarryPassword(c.url), c.allowed) << c.url;

  AppealSettings remote = settings_;
  remote.loginUrl = "http://service.example.test/thesis/thesis_relation.do?";
  // Replaced as well, because a commit body repeats the account and password.
  remote.commitUrl = "http://service.example.test/thesis/thesis_commit.do";
  EXPECT_EQ(deal_.Login(remote, {"reader", "secret"}).errorText, "全文求助服务器的地址不是https地址，账户密码没有发送。");
  EXPECT_FALSE(deal_.Commit(remote, "notes=").ok);
  EXPECT_TRUE(service_.Log().empty());
}

TEST_F(AppealDealTest, CommitSendsTheAccountAndTheParamsAndReadsTheNewRequests) {
  ASSERT_TRUE(deal_.Login(settings_, {"reader", "secret"}).ok);
  // notes and timelimit stand once, then each record adds its own score, lantype and refinfo. The
  // number after the colon in refinfo is the LIID that comes back in the reply.
  const std::string params = "notes=&timelimit=2026-12-22&score=35&lantype=1&refinfo=db1:7&score=120&lantype=2&refinfo=db1:8";
  const AppealOutcome outcome = deal_.Commit(settings_, params);
  ASSERT_TRUE(outcome.ok) << outcome.errorText;
  const auto log = service_.LogOf(FakeAppealService::kCommitPath);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  // Commit takes no account argument: it puts the one from Login in front and passes params on
  // unchanged, so the caller must have encoded them already.
  EXPECT_EQ(log[0].body, "userid=reader&passwd=secret&" + params);
  ASSERT_EQ(outcome.items.size(), 2u);
  EXPECT_EQ(outcome.items[0].liid, 7);
  EXPECT_EQ(outcome.items[1].liid, 8);
  // The service assigns thid, so the expected token is built from it. Its "&=%" ending makes any
  // later query that forgets to encode the token fail.
  EXPECT_EQ(outcome.items[0].reftoken, "tok" + std::to_string(outcome.items[0].thid) + "&=%");
  EXPECT_EQ(outcome.items[0].state, kAppealWaiting);

  service_.SetCanned(FakeAppealService::kCommitPath, FakeAppealService::Canned::Of(200, "<root><records/></root>"));
  const AppealOutcome none = deal_.Commit(settings_, params);
  // An empty record list is still a success; callers must not take ok to mean that items has
  // entries.
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.items.empty());
}

TEST_F(AppealDealTest, RefreshAndCancelNameRequestsWithEncodedTokens) {
  const int taken = service_.AddRequest("db1:11", kAppealTaken);
  const int delivered = service_.AddRequest("db1:12", kAppealDelivered);
  // Copied now, because the request is gone from the service after the cancel below and Find would
  // give nothing to read.
  const std::string tokenOfTaken = service_.Find(taken)->reftoken;
  const std::string query = MakeAppealQuery({{taken, tokenOfTaken}, {delivered, service_.Find(delivered)->reftoken}, {9, "x"}});
  // Cutting at the first "&thid=" leaves only the first pair, whose token ending "&=%" must appear
  // as %26%3D%25.
  EXPECT_EQ(query.substr(0, query.find("&thid=")), "thid=" + std::to_string(taken) + "&reftoken=tok" +
                                                       std::to_string(taken) + "%26%3D%25");

  const AppealOutcome states = deal_.Refresh(settings_, query);
  ASSERT_TRUE(states.ok) << states.errorText;
  // Request 9 was never added. It does not fail the whole refresh but comes back as kAppealGone
  // with LIID 0.
  EXPECT_EQ(states.items, (std::vector<AppealReplyItem>{{taken, 11, tokenOfTaken, kAppealTaken},
                                                        {delivered, 12, service_.Find(delivered)->reftoken, kAppealDelivered},
                                                        {9, 0, "x", kAppealGone}}));

  EXPECT_TRUE(deal_.Cancel(settings_, MakeAppealQuery({{taken, tokenOfTaken}})).ok);
  EXPECT_FALSE(service_.Find(taken));
  // Repeating the cancel shows that the first one took effect at the service, and that its refusal
  // text reaches the caller.
  const AppealOutcome again = deal_.Cancel(settings_, MakeAppealQuery({{taken, tokenOfTaken}}));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.errorText, "求助不存在");
}

TEST_F(AppealDealTest, GetBackFileWritesTheDeliveredBytesIntoANewFile) {
  const std::filesystem::path target = folder_.Path() / "fetched";
  // The offered name tries to climb out of the folder and ends in .sh. Neither part survives: the
  // file lands directly in target, with the extension that fits its %PDF content.
  service_.SetDelivered("%PDF-1.5 body", "attachment; filename=\"../../paper.sh\"");
  AppealFileOutcome fetched = deal_.GetBackFile(settings_, "thid=1&reftoken=a", target);
  ASSERT_TRUE(fetched.ok) << fetched.errorText;
  EXPECT_EQ(fetched.extension, ".pdf");
  EXPECT_EQ(fetched.file.parent_path(), target);
  EXPECT_EQ(ReadBytes(fetched.file), "%PDF-1.5 body");

  // These bytes have no PDF header, so the extension comes from the offered name, in lower case.
  service_.SetDelivered("caj bytes", "attachment; filename=\"paper.CAJ\"");
  EXPECT_EQ(deal_.GetBackFile(settings_, "thid=1&reftoken=a", target).extension, ".caj");

  service_.SetCanned(FakeAppealService::kBackupPath, FakeAppealService::Canned::Of(500, "oops"));
  const AppealFileOutcome failed = deal_.GetBackFile(settings_, "thid=1&reftoken=a", target);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.errorText, "无法登录全文求助服务器！（服务器内部错误）");
  // The two fetched files stay; the failed one left nothing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), std::filesystem::directory_iterator()), 2);
}

TEST_F(AppealDealTest, OnlyTheNewestRejectedRepliesAreKeptReadableByTheUserAlone) {
  // Five more than the limit are saved, each of which must succeed, so the folder has to be
  // trimmed along the way.
  for (std::size_t i = 0; i < kKeptRejectedReplies + 5; ++i) ASSERT_FALSE(SaveStreamToTempFile("reply " + std::to_string(i)).empty());
  EXPECT_EQ(RejectedCount(), kKeptRejectedReplies);
  // The mask drops special mode bits such as setgid; what remains must be read, write and search
  // for the owner and nothing for group or others.
  EXPECT_EQ(std::filesystem::status(GetRejectedReplyFolder()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(AppealDealTest, SettingsComeFromTheConfigurationAndTheServiceFile) {
  folder_.WriteFile("folivexcfg.ini", service_.IniText());
  // The shipped file's empty host, and one of its own: either way the
  // requests go where the service file says.
  for (const char* host : {"", "service"}) {
    SCOPED_TRACE(host);
    folder_.WriteFile("Config.xml",
                      std::string("<?xml version=\"1.0\"?><CONFIG><APPEAL_INFO HOST=\"") + host + "\"/></CONFIG>");
    // Drops the configuration already held, so that each pass reads the Config.xml just written.
    COperateConfigHolder::Reset();
    ASSERT_TRUE(GetOperateConfig().Load(folder_.Path() / "Config.xml"));
    const AppealSettings read = AppealSettings::Read();
    EXPECT_TRUE(read.hostConfigured);
    EXPECT_EQ(read.refreshUrl, settings_.refreshUrl);
    EXPECT_EQ(read.commitUrl, settings_.commitUrl);
  }
  // Relies on "service" being the last host in the loop.
  EXPECT_EQ(GetOperateConfig().GetAppealHost(), "service");
  folder_.WriteFile("Config.xml", "<?xml version=\"1.0\"?><CONFIG><APPEAL_INFO HOST=\"\"/></CONFIG>");
  COperateConfigHolder::Reset();
  ASSERT_TRUE(GetOperateConfig().Load(folder_.Path() / "Config.xml"));
  EXPECT_EQ(GetOperateConfig().GetAppealHost(), "127.0.0.1");
  // The holder outlives the fixture, so it is cleared to keep this configuration out of later
  // tests.
  COperateConfigHolder::Reset();
}

}  // namespace
