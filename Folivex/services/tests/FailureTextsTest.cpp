// What the user reads when an online service fails, one row a failure, each
// row's whole text as its dialog shows it: the full-text request service's
// sign-in and the cloud backup's list and upload, against their fake
// services and a peer that cuts its replies, all on 127.0.0.1. The rows run
// in turn on the same objects, each after one that failed otherwise, so a
// row that told the cause of the row before it fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <httplib.h>

#include "Folivex/services/appeal/AppealDeal.h"
#include "Folivex/services/appeal/tests/FakeAppealService.h"
#include "Folivex/services/backup/BackupService.h"
#include "Folivex/services/backup/tests/FakeBackupService.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

using Folivex::Test::FakeAppealService;
using Folivex::Test::FakeBackupService;
using Folivex::Test::LoopbackHttpServer;
using Folivex::Test::TempProgramFolder;

// Answers every post with the status line and headers of a 64-byte reply,
// sends its first bytes and closes the connection.
void ServeCutReplies(LoopbackHttpServer& server) {
  server.Post(".*", [](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(64, "text/xml; charset=utf-8",
                                  [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    return offset == 0 && sink.write("<root>", 6);
                                  });
  });
  server.Start();
}

TEST(OnlineFailureTexts, EachFailureIsToldWithItsOwnCause) {
  TempProgramFolder folder;
  FakeBackupService backup;
  folder.WriteFile("folivexcfg.ini", backup.IniText());
  BackupSettings backupSettings = BackupSettings::Read();
  backupSettings.replyDeadline = Folivex::Test::WaitDeadline();
  backupSettings.fileDeadline = Folivex::Test::WaitDeadline();
  const std::string ral = folder.WriteFile("tmp/FolivexUploadTmp.ral", "<RAL/>").string();

  FakeAppealService appeal;
  AppealSettings appealSettings;
  appealSettings.hostConfigured = true;
  appealSettings.loginUrl = appeal.BaseUrl() + FakeAppealService::kLoginPath + "?";

  LoopbackHttpServer cutting;
  ServeCutReplies(cutting);
  std::string refusing;
  {
    LoopbackHttpServer gone;
    gone.Start();
    refusing = gone.BaseUrl();
  }

  // One sign-in object for every row, as the program keeps one for all its sign-ins.
  CAppealDeal deal;
  const auto signIn = [&](const std::string& loginUrl) {
    AppealSettings settings = appealSettings;
    settings.loginUrl = loginUrl;
    return deal.Login(settings, {"reader", "secret"}).errorText;
  };
  const auto upload = [&](const std::string& addUrl) {
    BackupSettings settings = backupSettings;
    settings.addUrl = addUrl;
    std::string error;
    EXPECT_LT(UploadBackupFile(settings, "reader", "文献库", "", ral, nullptr, error), 0);
    return error;
  };

  const struct {
    const char* what;
    std::function<void()> serve;
    std::function<std::string()> told;
    std::string text;
  } rows[] = {
      {"sign-in answered 500",
       [&] { appeal.SetCanned(FakeAppealService::kLoginPath, FakeAppealService::Canned::Of(500, "<root/>")); },
       [&] { return signIn(appealSettings.loginUrl); }, "无法登录全文求助服务器！（服务器内部错误）"},
      {"backup list in GBK with no charset said",
       [&] {
         backup.SetCanned(FakeBackupService::kListPath,
                          {200, "{\"errno\":0,\"data\":[{\"id\":1,\"name\":\"\xCE\xC4\xCF\xD7\"}]}"});
       },
       [&] { return GetBackupFileList(backupSettings, "reader").text; },
       "连接服务器获取备份文件列表失败：服务器返回的信息不是UTF-8文本，无法识别"},
      {"sign-in reply cut short", [] {}, [&] { return signIn(cutting.BaseUrl() + "/login?"); },
       "无法登录全文求助服务器！（下载的数据不完整，连接已断开）"},
      {"upload answered by a web page",
       [&] { backup.SetCanned(FakeBackupService::kAddPath, {200, "<html>稍后再试</html>", "text/html"}); },
       [&] { return upload(backupSettings.addUrl); },
       "RAL文件已上传，但无法确认服务器是否保存了备份(服务器返回的信息无法识别)"},
      {"sign-in refused", [] {}, [&] { return signIn(refusing + "/login?"); },
       "无法登录全文求助服务器！（无法连接到服务器）"},
      {"upload reply cut after the whole file went", [] {}, [&] { return upload(cutting.BaseUrl() + "/add"); },
       "上传RAL文件失败(数据已全部上传，但服务器的应答不完整，连接已断开)"},
      // Answers that came whole but are not what was asked for.
      {"sign-in answered by a well-formed web page",
       [&] {
         appeal.SetCanned(FakeAppealService::kLoginPath,
                          FakeAppealService::Canned::Of(200, "<html><body>系统维护中</body></html>", "text/html"));
       },
       [&] { return signIn(appealSettings.loginUrl); },
       "无法解析XML数据！（服务器返回的是网页，不是全文求助数据）"},
      {"sign-in answered by a page that is no XML",
       [&] {
         appeal.SetCanned(FakeAppealService::kLoginPath,
                          FakeAppealService::Canned::Of(200, "<!DOCTYPE html>\n<p>维护中<br></p>", "text/html"));
       },
       [&] { return signIn(appealSettings.loginUrl); },
       "无法解析XML数据！（服务器返回的是网页，不是全文求助数据）"},
      {"sign-in answered by XML cut short",
       [&] {
         appeal.SetCanned(FakeAppealService::kLoginPath, FakeAppealService::Canned::Of(200, "<root><records><rec"));
       },
       [&] { return signIn(appealSettings.loginUrl); },
       "无法解析XML数据！（服务器返回的全文求助数据的内容不完整，在第1行中断）"},
      {"sign-in answered by an empty body",
       [&] { appeal.SetCanned(FakeAppealService::kLoginPath, FakeAppealService::Canned::Of(200, "")); },
       [&] { return signIn(appealSettings.loginUrl); }, "无法解析XML数据！（服务器返回的内容为空，不是全文求助数据）"},
  };
  for (const auto& row : rows) {
    row.serve();
    EXPECT_EQ(row.told(), row.text) << row.what;
  }
}

}  // namespace
