// The cloud backup's protocol and exchanges against the fake service on
// 127.0.0.1: the token, the bodies as the service receives them, the
// reading of replies (hostile ones included), and the download's rules.
#include "Folivex/services/backup/BackupService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <httplib.h>
#include <json/json.h>

#include "Folivex/services/backup/tests/FakeBackupService.h"
#include "SRC/DownloadErrorText.h"
#include "SRC/ErrorManager.h"
#include "SRC/Md5.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

using Folivex::Test::FakeBackupService;
using Folivex::Test::TempProgramFolder;

constexpr const char* kSalt = FakeBackupService::kTestSalt;

TEST(BackupProtocolTest, TokenIsTheDigestOfTheUserIdAndSaltInUtf8) {
  // Worked out with md5sum over the bytes of user id and salt.
  EXPECT_EQ(MakeBackupToken("reader", kSalt), "95115a1befc99a7d82c31b426dfa574b");
  EXPECT_EQ(MakeBackupToken("读者甲", kSalt), "4acc576677b5433667f7c2942cff0695");
  EXPECT_EQ(MakeBackupToken("a&b=c", kSalt), "df4963d8cc5c171ce435ef9fc855045b");
  EXPECT_EQ(MakeBackupToken("", kSalt), "");
}

TEST(BackupProtocolTest, SaltComesFromTheProgramFolderElseTheBuiltInOne) {
  TempProgramFolder folder;
  const std::string builtIn = GetBackupSalt();
  EXPECT_EQ(builtIn.size(), 12u);
  folder.WriteFile("folivexcfg.ini", "[Quillet]\nBackupSalt=@other-salts\n");
  EXPECT_EQ(GetBackupSalt(), "@other-salts");
  EXPECT_EQ(MakeBackupToken("reader"), MakeBackupToken("reader", "@other-salts"));
}

TEST(BackupProtocolTest, ReplyTable) {
  using S = BackupReply::Status;
  const struct {
    const char* reply;
    S status;
    const char* text;
  } cases[] = {
      {R"({"msg":""})", S::Success, ""},
      {R"({"errno":0})", S::Success, ""},
      {R"({"errno":null})", S::Success, ""},
      {R"({"errno":false})", S::Success, ""},
      {R"({"errno":true,"msg":"满了"})", S::ServiceFailure, "服务器返回信息：满了"},
      {R"({"errno":3,"msg":"账户验证失败"})", S::ServiceFailure, "服务器返回信息：账户验证失败"},
      {R"({"errno":3,"msg":{"a":1}})", S::ServiceFailure, "服务器返回信息："},
      {R"({"errno":3})", S::ServiceFailure, "服务器返回信息："},
      {R"(/* note */ {"errno":0})", S::Success, ""},
      {R"({"errno":-1})", S::FormatFailure, ""},
      {R"({"errno":"0"})", S::FormatFailure, ""},
      {R"({"errno":[]})", S::FormatFailure, ""},
      {R"({"errno":{}})", S::FormatFailure, ""},
      {R"({"errno":1099511627776})", S::FormatFailure, ""},
      {R"({"errno":0.5})", S::FormatFailure, ""},
      {"[1,2]", S::FormatFailure, ""},
      {"42", S::FormatFailure, ""},
      {"", S::FormatFailure, ""},
      {"<html>502</html>", S::FormatFailure, ""},
      {R"({"errno":0)", S::FormatFailure, ""},
  };
  for (const auto& c : cases) {
    const BackupReply reply = ReadBackupReply(c.reply);
    EXPECT_EQ(reply.status, c.status) << c.reply;
    EXPECT_EQ(reply.text, c.text) << c.reply;
  }
  // Deep nesting is refused without running out of stack.
  EXPECT_EQ(ReadBackupReply(std::string(100000, '[') + std::string(100000, ']')).status, S::FormatFailure);
  EXPECT_EQ(ReadBackupReply(R"({"errno":0,"data":)" + std::string(5000, '[') + std::string(5000, ']') + "}").status,
            S::FormatFailure);
}

TEST(BackupProtocolTest, EntriesTakeOnlyMembersOfTheirKind) {
  const BackupReply reply = ReadBackupReply(R"({"errno":0,"data":[
      {"id":5,"name":"文献库","memo":"周一","size":2048,"md5":"abc","date_create":"2026-12-01","url":"http://h/f"},
      7, "x", null, [],
      {"id":-1,"name":null,"memo":12,"size":4294967296,"md5":1,"date_create":{},"url":[]},
      {"id":4294967295,"name":{"x":1},"memo":"m","size":-5}]})");
  ASSERT_EQ(reply.status, BackupReply::Status::Success);
  ASSERT_EQ(reply.entries.size(), 3u);
  const BackupEntry& first = reply.entries[0];
  EXPECT_EQ(first.id, 5u);
  EXPECT_EQ(first.name, "文献库");
  EXPECT_EQ(first.memo, "周一");
  EXPECT_EQ(first.size, 2048u);
  EXPECT_EQ(first.md5, "abc");
  EXPECT_EQ(first.date, "2026-12-01");
  EXPECT_EQ(first.url, "http://h/f");
  const BackupEntry& odd = reply.entries[1];
  EXPECT_EQ(odd.id, 0u);
  EXPECT_EQ(odd.name, "");
  EXPECT_EQ(odd.memo, "");
  EXPECT_EQ(odd.size, 4294967296u) << "a backup over 4 GiB keeps its size";
  EXPECT_EQ(odd.md5 + odd.date + odd.url, "");
  EXPECT_EQ(reply.entries[2].id, 4294967295u);
  EXPECT_EQ(reply.entries[2].size, 0u);
  for (const char* data : {R"({"errno":0,"data":{"id":1}})", R"({"errno":0,"data":"x"})", R"({"errno":0,"data":[]})",
                           R"({"errno":0})"})
    EXPECT_TRUE(ReadBackupReply(data).entries.empty()) << data;
}

TEST(BackupProtocolTest, FileSizeTable) {
  const struct {
    std::uint64_t size;
    const char* text;
  } cases[] = {
      {0, "0 字节"},
      {1023, "1023 字节"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 M"},
      {50000000, "47.7 M"},
      {1073741823, "1024.0 M"},
      {1073741824, "1.0 G"},
      {3221225472ull, "3.0 G"},
      {4294967295ull, "4.0 G"},
      {5368709120ull, "5.0 G"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}

class BackupServiceTest : public ::testing::Test {
 protected:
  BackupServiceTest() {
    folder_.WriteFile("folivexcfg.ini", service_.IniText());
    settings_ = BackupSettings::Read();
    // Replies that come are awaited as long as any test waits.
    settings_.replyDeadline = Folivex::Test::WaitDeadline();
    settings_.fileDeadline = Folivex::Test::WaitDeadline();
  }

  std::string TempFile(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = folder_.WriteFile("tmp/" + name, bytes);
    return path.string();
  }

  TempProgramFolder folder_;
  FakeBackupService service_;
  BackupSettings settings_;
};

TEST_F(BackupServiceTest, SettingsComeFromTheProgramFolder) {
  EXPECT_EQ(settings_.listUrl, service_.BaseUrl() + FakeBackupService::kListPath);
  EXPECT_EQ(settings_.deleteUrl, service_.BaseUrl() + FakeBackupService::kDeletePath);
  EXPECT_EQ(settings_.addUrl, service_.BaseUrl() + FakeBackupService::kAddPath);
  EXPECT_EQ(settings_.salt, kSalt);
  EXPECT_EQ(settings_.downloadHosts, (std::vector<std::string>{"127.0.0.1", "127.0.0.1", "127.0.0.1"}));
  folder_.WriteFile("folivexcfg.ini", service_.IniText() + "FolivexDownloadHosts= Files.Example.org ,,cdn.example.net\n");
  EXPECT_EQ(BackupSettings::Read().downloadHosts,
            (std::vector<std::string>{"127.0.0.1", "127.0.0.1", "127.0.0.1", "files.example.org", "cdn.example.net"}));
}

TEST_F(BackupServiceTest, ListAndDeleteBodiesAreSentAsTheServiceReadsThem) {
  for (const std::string user : {"reader", "a&b=c", "读者甲"}) {
    service_.SetUser(user);
    const std::uint32_t id = service_.AddBackup({0, "库", "备注", "<RAL/>"});
    const BackupCallOutcome list = GetBackupFileList(settings_, user);
    ASSERT_TRUE(list.ok()) << user;
    ASSERT_FALSE(list.entries.empty());
    EXPECT_EQ(list.entries.back().id, id);
    EXPECT_EQ(list.entries.back().name, "库");
    EXPECT_EQ(list.entries.back().memo, "备注");
    EXPECT_EQ(list.entries.back().size, 6u);
    EXPECT_EQ(list.entries.back().url, service_.FileUrl(id));
    EXPECT_TRUE(DeleteBackupFile(settings_, user, id).ok()) << user;
    const auto sent = service_.Log();
    ASSERT_GE(sent.size(), 2u);
    const std::string token = MakeBackupToken(user, kSalt);
    EXPECT_EQ(sent[sent.size() - 2].body, "user_id=" + user + "&token=" + token);
    EXPECT_EQ(sent.back().body, "user_id=" + user + "&file_id=" + std::to_string(id) + "&token=" + token);
    EXPECT_EQ(sent.back().contentType, "application/x-www-form-urlencoded");
  }
  EXPECT_TRUE(service_.Backups().empty());
  EXPECT_EQ(MakeBackupDeleteBody("u", 4294967295u, "t"), "user_id=u&file_id=4294967295&token=t");
}

TEST_F(BackupServiceTest, ListFailuresAreTold) {
  using S = BackupCallOutcome::Status;
  EXPECT_EQ(GetBackupFileList(settings_, "stranger").status, S::ServiceFailed);
  EXPECT_EQ(GetBackupFileList(settings_, "stranger").text, "服务器返回信息：账户验证失败");
  EXPECT_EQ(DeleteBackupFile(settings_, "reader", 0).status, S::TransferFailed);
  EXPECT_TRUE(service_.LogOf(FakeBackupService::kDeletePath).empty());

  // Each failure carries what the user is told, with its cause.
  const struct {
    int status;
    std::string body;
    S expected;
    std::string text;
  } cases[] = {
      {500, R"({"errno":0})", S::TransferFailed, "连接服务器获取备份文件列表失败：服务器内部错误"},
      {200, "not json", S::FormatFailed, "连接服务器获取备份文件列表失败：服务器返回的信息无法识别"},
      {200, R"({"errno":"0"})", S::FormatFailed, "连接服务器获取备份文件列表失败：服务器返回的信息无法识别"},
      {200, R"({"errno":0,"data":[)" + std::string(5 << 20, ' ') + "]}", S::TransferFailed,  // over 4 MiB
       std::string("连接服务器获取备份文件列表失败：") + kDownloadTooLargeText},
      {200, R"({"errno":0,"data":{}})", S::Ok, ""},
      // A name in GBK with no charset said: no list of blank names.
      {200, "{\"errno\":0,\"data\":[{\"id\":1,\"name\":\"\xCE\xC4\xCF\xD7\"}]}", S::FormatFailed,
       "连接服务器获取备份文件列表失败：服务器返回的信息不是UTF-8文本，无法识别"},
  };
  for (const auto& c : cases) {
    service_.SetCanned(FakeBackupService::kListPath, {c.status, c.body});
    const BackupCallOutcome outcome = GetBackupFileList(settings_, "reader");
    EXPECT_EQ(outcome.status, c.expected) << c.body.substr(0, 40);
    EXPECT_EQ(outcome.text, c.text) << c.body.substr(0, 40);
    EXPECT_TRUE(outcome.entries.empty());
  }
  // A list in the charset its header names is read in it; one that is no
  // text of the charset it names is refused.
  service_.SetCanned(FakeBackupService::kListPath,
                     {200, "{\"errno\":0,\"data\":[{\"id\":1,\"name\":\"\xCE\xC4\xCF\xD7\",\"memo\":\"\xD6\xDC\xD2\xBB\"}]}",
                      "application/json; charset=GBK"});
  const BackupCallOutcome gbk = GetBackupFileList(settings_, "reader");
  EXPECT_EQ(gbk.status, S::Ok) << gbk.text;
  ASSERT_EQ(gbk.entries.size(), 1u);
  EXPECT_EQ(gbk.entries[0].name, "文献");
  EXPECT_EQ(gbk.entries[0].memo, "周一");
  service_.SetCanned(FakeBackupService::kListPath,
                     {200, "{\"errno\":0,\"data\":[]}", "application/json; charset=no-such-charset"});
  EXPECT_EQ(GetBackupFileList(settings_, "reader").text,
            "连接服务器获取备份文件列表失败：服务器返回的信息不是它所称的字符集“no-such-charset”的文本，无法识别");

  // Addresses that reach no server, each after a failure of another kind:
  // the text is the address's own.
  const struct {
    std::string address;
    std::string text;
  } addresses[] = {
      {"", "连接服务器获取备份文件列表失败：备份服务的地址没有设置"},
      {"ftp://127.0.0.1/list", "连接服务器获取备份文件列表失败：不支持的网络地址（只能访问http和https地址）"},
      {"not an address", "连接服务器获取备份文件列表失败：网络地址的格式不正确"},
  };
  for (const auto& c : addresses) {
    service_.SetCanned(FakeBackupService::kListPath, {500, R"({"errno":0})"});
    EXPECT_EQ(GetBackupFileList(settings_, "reader").text, "连接服务器获取备份文件列表失败：服务器内部错误");
    BackupSettings elsewhere = settings_;
    elsewhere.listUrl = c.address;
    const BackupCallOutcome outcome = GetBackupFileList(elsewhere, "reader");
    EXPECT_EQ(outcome.status, S::TransferFailed) << c.address;
    EXPECT_EQ(outcome.text, c.text) << c.address;
  }
}

TEST_F(BackupServiceTest, UploadSendsTheFieldsAndTheFileAsTheServiceReadsThem) {
  const std::string bytes = "<?xml version=\"1.0\"?><RAL/>";
  const std::string file = TempFile("FolivexUploadTmp.ral", bytes);
  std::string error;
  ASSERT_EQ(UploadBackupFile(settings_, "reader", "文献库", "周一 & 周二", file, nullptr, error), 0) << error;
  const auto sent = service_.LogOf(FakeBackupService::kAddPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].contentType, "multipart/form-data; boundary=VEZ-MULTIPARTS-FORM-DATA-BOUNDARY");
  std::vector<std::string> names;
  for (const auto& part : sent[0].parts) names.push_back(part.name);
  // As sent: the fields in the order of their names, the file last.
  EXPECT_EQ(names, (std::vector<std::string>{"md5", "memo", "name", "token", "user_id", "folfile"}));
  std::map<std::string, FakeBackupService::Part> parts;
  for (const auto& part : sent[0].parts) parts[part.name] = part;
  EXPECT_EQ(parts["folfile"].filename, "FolivexUploadTmp.ral");
  EXPECT_EQ(parts["folfile"].contentType, "application/zip");
  EXPECT_EQ(parts["folfile"].content, bytes);
  EXPECT_EQ(parts["md5"].content, GetFileMD5(file));
  EXPECT_EQ(parts["memo"].content, "周一 & 周二");
  EXPECT_EQ(parts["name"].content, "文献库");
  EXPECT_EQ(parts["token"].content, MakeBackupToken("reader", kSalt));
  EXPECT_EQ(parts["user_id"].content, "reader");
  ASSERT_EQ(service_.Backups().size(), 1u);
}

TEST_F(BackupServiceTest, UploadRepliesOfEveryLengthAndKind) {
  const std::string file = TempFile("FolivexUploadTmp.ral", "<RAL/>");
  const auto padded = [](std::size_t length) {
    std::string reply = R"({"errno":0,"msg":")";
    reply += std::string(length - reply.size() - 2, 'x');
    return reply + "\"}";
  };
  const struct {
    int status;
    std::string body;
    int result;
    std::string error;
  } cases[] = {
      {200, padded(1023), 0, ""},
      {200, padded(1024), 0, ""},
      {200, padded(70000), -2, "RAL文件已上传，但无法确认服务器是否保存了备份(服务器返回的信息无法识别)"},
      {200, R"({"errno":5,"msg":"空间已满"})", -1, "服务器返回信息：空间已满"},
      {200, "[]", -2, "RAL文件已上传，但无法确认服务器是否保存了备份(服务器返回的信息无法识别)"},
      {200, R"({"errno":-3})", -2, "RAL文件已上传，但无法确认服务器是否保存了备份(服务器返回的信息无法识别)"},
      {200, "{\"errno\":5,\"msg\":\"\xBF\xD5\xBC\xE4\"}", -2,
       "RAL文件已上传，但无法确认服务器是否保存了备份(服务器返回的信息不是UTF-8文本，无法识别)"},
      {500, R"({"errno":0})", -3, ""},
  };
  for (const auto& c : cases) {
    service_.SetCanned(FakeBackupService::kAddPath, {c.status, c.body});
    std::string error;
    EXPECT_EQ(UploadBackupFile(settings_, "reader", "n", "m", file, nullptr, error), c.result) << c.body.size();
    if (!c.error.empty()) {
      EXPECT_EQ(error, c.error);
    }
    if (c.result == -3) {
      EXPECT_EQ(error.rfind("上传RAL文件失败(", 0), 0u) << error;
    }
  }
}

TEST_F(BackupServiceTest, UploadGoesOnlyToAWebAddress) {
  const std::string file = TempFile("FolivexUploadTmp.ral", "<RAL/>");
  for (const char* address : {"", "ftp://127.0.0.1/add", "file:///tmp/add"}) {
    BackupSettings settings = settings_;
    settings.addUrl = address;
    std::string error;
    EXPECT_EQ(UploadBackupFile(settings, "reader", "n", "m", file, nullptr, error), -3) << address;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(service_.Log().empty());
}

TEST_F(BackupServiceTest, DownloadAddressesAreCheckedAgainstTheBackupHosts) {
  const std::string base = service_.BaseUrl();
  const std::string port = std::to_string(service_.Port());
  const struct {
    std::string url;
    bool allowed;
  } cases[] = {
      {base + "/backup/file/1", true},
      {"https://127.0.0.1/backup/file/1", true},
      {"http://127.0.0.1:1/other", true},  // the host counts, not the port
      {"file:///etc/passwd", false},
      {"ftp://127.0.0.1/f", false},
      {"http://localhost:" + port + "/backup/file/1", false},
      {"http://127.0.0.1@evil.example/f", false},
      {"http://user:pw@127.0.0.1/f", false},
      {"http://127.0.0.1.evil.example/f", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBackupDownloadAllowed(settings_, c.url), c.allowed) << c.url;
  BackupSettings listed = settings_;
  listed.downloadHosts.push_back("files.example.org");
  EXPECT_TRUE(IsBackupDownloadAllowed(listed, "https://FILES.Example.ORG/x"));
}

class BackupDownloadTest : public BackupServiceTest {
 protected:
  std::string Target() const { return (folder_.Path() / "tmp" / "FolivexDownlaodTmp.ral").string(); }
  bool Download(std::uint32_t id, const std::string& md5, std::string& error, const DownloadStopFlag& stop = nullptr) {
    std::filesystem::create_directories(folder_.Path() / "tmp");
    const auto backups = service_.Backups();
    std::uint64_t size = 0;
    for (const auto& b : backups)
      if (b.id == id) size = b.bytes.size();
    return DownloadBackupFile(settings_, service_.FileUrl(id), md5, size, Target(), stop, error);
  }
};

TEST_F(BackupDownloadTest, ADownloadMatchingItsDigestIsKept) {
  const std::string bytes(100000, 'r');
  const std::uint32_t id = service_.AddBackup({0, "n", "m", bytes});
  std::string error;
  Md5Context context;
  MD5Init(context);
  MD5Update(context, bytes.data(), bytes.size());
  std::uint8_t digest[16];
  MD5Final(digest, context);
  std::string upper = Md5Hex(digest);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(Download(id, upper, error)) << error;
  EXPECT_EQ(Folivex::Test::ReadBytes(Target()), bytes);
  // No digest, or one that is no digest: nothing to check against.
  ASSERT_TRUE(Download(id, "", error)) << error;
  ASSERT_TRUE(Download(id, "not-a-digest", error)) << error;
}

TEST_F(BackupDownloadTest, HostileDownloadsLeaveNoFile) {
  const std::uint32_t id = service_.AddBackup({0, "n", "m", std::string(200000, 'r')});
  std::string error;
  EXPECT_FALSE(Download(id, std::string(32, '0'), error));
  EXPECT_EQ(error, "备份文件校验失败");
  EXPECT_FALSE(std::filesystem::exists(Target()));

  service_.TruncateFilesAt(1000);
  EXPECT_FALSE(Download(id, "", error));
  EXPECT_EQ(error.rfind("从服务器下载备份文件失败(", 0), 0u) << error;
  EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(BackupDownloadTest, ADownloadLargerThanItsEntryIsCutOff) {
  const std::uint32_t id = service_.AddBackup({0, "n", "m", std::string(3 << 20, 'r')});
  std::string error;
  std::filesystem::create_directories(folder_.Path() / "tmp");
  EXPECT_FALSE(DownloadBackupFile(settings_, service_.FileUrl(id), "", 1000, Target(), nullptr, error));
  EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(BackupDownloadTest, ADripEndsAtTheDeadline) {
  const std::uint32_t id = service_.AddBackup({0, "n", "m", std::string(100000, 'r')});
  service_.DripFiles(20);
  settings_.fileDeadline = std::chrono::milliseconds(1500);
  std::string error;
  EXPECT_FALSE(Download(id, "", error));
  EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(BackupDownloadTest, AStopEndsAHeldTransfer) {
  const std::uint32_t id = service_.AddBackup({0, "n", "m", std::string(300000, 'r')});
  service_.HoldFilesAfter(1000);
  const DownloadStopFlag stop = std::make_shared<std::atomic<bool>>(false);
  std::string error;
  bool ok = true;
  std::thread worker([&] { ok = Download(id, "", error, stop); });
  ASSERT_TRUE(service_.WaitUntilHeld());
  stop->store(true);
  worker.join();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST_F(BackupDownloadTest, RedirectsStayOnTheBackupHosts) {
  const std::uint32_t id = service_.AddBackup({0, "n", "m", "<RAL/>"});
  // Another host with the same file: "localhost" is not among the configured
  // hosts, though it is the same machine.
  std::atomic<int> foreignRequests{0};
  Folivex::Test::LoopbackHttpServer foreign;
  foreign.Get("/f", [&](const httplib::Request&, httplib::Response& r) {
    ++foreignRequests;
    r.set_content("<RAL/>", "application/octet-stream");
  });
  foreign.Start();
  Folivex::Test::LoopbackHttpServer redirector;
  const std::string inside = service_.FileUrl(id);
  const std::string outside = "http://localhost:" + std::to_string(foreign.Port()) + "/f";
  redirector.Get("/inside", [&](const httplib::Request&, httplib::Response& r) { r.set_redirect(inside); });
  redirector.Get("/outside", [&](const httplib::Request&, httplib::Response& r) { r.set_redirect(outside); });
  redirector.Start();

  std::string error;
  std::filesystem::create_directories(folder_.Path() / "tmp");
  EXPECT_TRUE(DownloadBackupFile(settings_, redirector.BaseUrl() + "/inside", "", 6, Target(), nullptr, error))
      << error;
  EXPECT_FALSE(DownloadBackupFile(settings_, redirector.BaseUrl() + "/outside", "", 6, Target(), nullptr, error));
  EXPECT_FALSE(DownloadBackupFile(settings_, outside, "", 6, Target(), nullptr, error));
  EXPECT_EQ(foreignRequests, 0);
  EXPECT_FALSE(std::filesystem::exists(Target()));
}

TEST(BackupTempFolderTest, IsPrivateAndGoesWithEverythingInIt) {
  std::filesystem::path path;
  {
    CBackupTempFolder folder;
    path = folder.Path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::ofstream(folder.File("FolivexUploadTmp.ral")) << "x";
    CBackupTempFolder other;
    EXPECT_NE(other.Path(), path);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
