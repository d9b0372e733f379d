#include "Folivex/services/appeal/AppealDeal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include <curl/curl.h>

#include "Folivex/core/FolivexAppProfile.h"
#include "Folivex/core/OperateConfig.h"
#include "Platform/MemoryStream.h"
#include "SRC/ErrorManager.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"
#include "SRC/TraceLog.h"
#include "SRC/XmlFault.h"

namespace {

constexpr const char* kNoHostText = "配置文件错误，无法获取全文求助的服务器地址";
constexpr const char* kTransferText = "无法登录全文求助服务器！";
constexpr const char* kNotXmlText = "无法解析XML数据！";
constexpr const char* kUnsafeAddressText = "全文求助服务器的地址不是https地址，账户密码没有发送。";

template <class Outcome>
Outcome Fail(std::string text) {
  SetLastErrorText("%s", text.c_str());
  Outcome outcome;
  outcome.errorText = std::move(text);
  return outcome;
}

// The service unreached, with the request's own cause (refused, a status,
// a reply cut short) when the download gave one.
std::string TransferFailureText(const CDownload& download) {
  const std::string& cause = download.GetErrorText();
  return cause.empty() ? std::string(kTransferText) : std::string(kTransferText) + "（" + cause + "）";
}

bool IsLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  // 127.0.0.0/8 in dotted form only; a name that merely starts with "127." is
  // a name.
  int parts = 0;
  int value = -1;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      if (value < 0 || value > 255) return false;
      ++parts;
      value = -1;
    } else if (host[i] >= '0' && host[i] <= '9') {
      value = (value < 0 ? 0 : value * 10) + (host[i] - '0');
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  return parts == 4 && host.rfind("127.", 0) == 0;
}

void PruneRejectedReplies(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().rfind("~sm", 0) != 0) continue;
    files.emplace_back(entry.last_write_time(ec), entry.path());
  }
  if (files.size() <= kKeptRejectedReplies) return;
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = kKeptRejectedReplies; i < files.size(); ++i) std::filesystem::remove(files[i].second, ec);
}

std::string StreamText(CMemoryStream* stream) {
  const auto& bytes = stream->Bytes();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

AppealSettings AppealSettings::Read() {
  AppealSettings settings;
  settings.hostConfigured = !GetOperateConfig().GetAppealHost().empty();
  settings.loginUrl = GetServiceAddress("AppealLogin");
  settings.commitUrl = GetServiceAddress("AppealCommit");
  settings.refreshUrl = GetServiceAddress("AppealRefresh");
  settings.cancelUrl = GetServiceAddress("AppealCancel");
  settings.backupUrl = GetServiceAddress("AppealBackup");
  return settings;
}

std::string EncodeFormValue(std::string_view text) {
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) return {};
  std::string result(escaped);
  curl_free(escaped);
  return result;
}

std::string MakeAppealQuery(const std::vector<std::pair<int, std::string>>& requests) {
  std::string query;
  for (const auto& [thid, reftoken] : requests) {
    if (!query.empty()) query += '&';
    query += "thid=" + std::to_string(thid) + "&reftoken=" + EncodeFormValue(reftoken);
  }
  return query;
}

bool MayCarryPassword(const std::string& url) {
  CParseURL parsed;
  if (!parsed.Parse(url)) return false;
  if (parsed.GetServiceType() == CParseURL::Service::Https) return true;
  return parsed.GetServiceType() == CParseURL::Service::Http && IsLoopbackHost(parsed.GetServer());
}

std::filesystem::path GetRejectedReplyFolder() {
  std::filesystem::path folder = AppProfile().GetPath();
  folder.replace_extension(".replies");
  return folder;
}

std::filesystem::path SaveStreamToTempFile(std::string_view bytes, const std::filesystem::path& folder) {
  const std::filesystem::path target = folder.empty() ? GetRejectedReplyFolder() : folder;
  std::error_code ec;
  std::filesystem::create_directories(target, ec);
  ::chmod(target.c_str(), 0700);
  std::string name = (target / "~smXXXXXX").string();
  const int fd = ::mkstemp(name.data());  // made 0600
  if (fd < 0) return {};
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(name.c_str());
    return {};
  }
  PruneRejectedReplies(target);
  return name;
}

CAppealDeal& GetAppealDeal() {
  static CAppealDeal deal;
  return deal;
}

bool CAppealDeal::IsLogin(const ServiceAccountValue& account) const {
  std::lock_guard guard(stateLock_);
  return loggedIn_ && loginUserId_ == account.userId && loginPassword_ == account.password;
}

int CAppealDeal::GetBalance() const {
  std::lock_guard guard(stateLock_);
  return account_.balance;
}

int CAppealDeal::GetLockedPoints() const {
  std::lock_guard guard(stateLock_);
  return account_.lockedPoints;
}

int CAppealDeal::GetMinChineseScore() const {
  std::lock_guard guard(stateLock_);
  return account_.minChineseScore;
}

int CAppealDeal::GetMinEnglishScore() const {
  std::lock_guard guard(stateLock_);
  return account_.minEnglishScore;
}

std::string CAppealDeal::GetLoginUserId() const {
  std::lock_guard guard(stateLock_);
  return loginUserId_;
}

void CAppealDeal::LowerBalance(int points) {
  std::lock_guard guard(stateLock_);
  account_.balance -= points;
}

AppealOutcome CAppealDeal::CallXml(const std::string& url, const std::string& body, bool carriesPassword,
                                   const DownloadStopFlag& stop, AppealAccountInfo* account) {
  if (carriesPassword && !MayCarryPassword(url)) {
    TRACE_LOG(TraceLevel::Error, "%s", kUnsafeAddressText);
    return Fail<AppealOutcome>(kUnsafeAddressText);
  }
  CComPtr<CMemoryStream> reply = CMemoryStream::Create();
  CDownload download(stop);
  download.SetMaxBodyBytes(kMaxXmlReplyBytes);
  download.SetDeadline(kReplyDeadline);
  // CDownload has written libcurl's own text to the trace log; the user sees
  // the service's.
  if (!download.DownloadToStream(url, reply.Get(), body.empty() ? nullptr : body.data(), static_cast<int>(body.size())))
    return Fail<AppealOutcome>(TransferFailureText(download));
  const std::string bytes = StreamText(reply.Get());
  AppealXmlReply parsed = ReadAppealXmlReply(bytes);
  if (parsed.status == AppealXmlReply::Status::NotXml) {
    SaveStreamToTempFile(bytes);
    const std::optional<std::string> fault = ReplyDocumentFault(bytes, kAppealReplyRoot, "全文求助数据");
    return Fail<AppealOutcome>(fault ? std::string(kNotXmlText) + "（" + *fault + "）" : std::string(kNotXmlText));
  }
  if (parsed.status == AppealXmlReply::Status::ServiceError) {
    AppealOutcome refused = Fail<AppealOutcome>(parsed.errorText);
    refused.refusedByService = true;
    return refused;
  }
  if (account) *account = parsed.account;
  AppealOutcome outcome;
  outcome.ok = true;
  outcome.items = std::move(parsed.items);
  return outcome;
}

AppealOutcome CAppealDeal::Login(const AppealSettings& settings, const ServiceAccountValue& account,
                                 const DownloadStopFlag& stop) {
  std::lock_guard call(callLock_);
  if (!settings.hostConfigured) return Fail<AppealOutcome>(kNoHostText);
  // Sent as a form body, never in the address, where servers and proxies
  // would log the password.
  const std::string body = "userid=" + EncodeFormValue(account.userId) + "&passwd=" + EncodeFormValue(account.password);
  AppealAccountInfo info;
  AppealOutcome outcome = CallXml(settings.loginUrl, body, true, stop, &info);
  if (!outcome.ok) return outcome;
  outcome.items.clear();
  std::lock_guard guard(stateLock_);
  account_ = info;
  loginUserId_ = account.userId;
  loginPassword_ = account.password;
  loggedIn_ = true;
  return outcome;
}

AppealOutcome CAppealDeal::Commit(const AppealSettings& settings, const std::string& params,
                                  const DownloadStopFlag& stop) {
  std::lock_guard call(callLock_);
  if (!settings.hostConfigured) return Fail<AppealOutcome>(kNoHostText);
  std::string body;
  {
    std::lock_guard guard(stateLock_);
    body = "userid=" + EncodeFormValue(loginUserId_) + "&passwd=" + EncodeFormValue(loginPassword_) + "&" + params;
  }
  AppealOutcome outcome = CallXml(settings.commitUrl, body, true, stop, nullptr);
  // A submission's items are new requests: their state is the service's
  // first, whatever the reply says.
  for (AppealReplyItem& item : outcome.items) item.state = kAppealWaiting;
  return outcome;
}

AppealOutcome CAppealDeal::Refresh(const AppealSettings& settings, const std::string& query,
                                   const DownloadStopFlag& stop) {
  std::lock_guard call(callLock_);
  if (!settings.hostConfigured) return Fail<AppealOutcome>(kNoHostText);
  return CallXml(settings.refreshUrl + query, {}, false, stop, nullptr);
}

AppealOutcome CAppealDeal::Cancel(const AppealSettings& settings, const std::string& query,
                                  const DownloadStopFlag& stop) {
  std::lock_guard call(callLock_);
  if (!settings.hostConfigured) return Fail<AppealOutcome>(kNoHostText);
  AppealOutcome outcome = CallXml(settings.cancelUrl + query, {}, false, stop, nullptr);
  outcome.items.clear();
  return outcome;
}

AppealFileOutcome CAppealDeal::GetBackFile(const AppealSettings& settings, const std::string& query,
                                           const std::filesystem::path& folder, const DownloadStopFlag& stop) {
  std::lock_guard call(callLock_);
  if (!settings.hostConfigured) return Fail<AppealFileOutcome>(kNoHostText);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string name = (folder / "AppealResult-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return Fail<AppealFileOutcome>("无法创建文件：" + folder.string());
  ::close(fd);
  CDownload download(stop);
  download.SetMaxBodyBytes(kMaxFileBytes);
  download.SetDeadline(kFileDeadline);
  if (!download.DownloadToFile(settings.backupUrl + query, name)) {
    std::filesystem::remove(name, ec);
    return Fail<AppealFileOutcome>(TransferFailureText(download));
  }
  char head[4] = {};
  std::ifstream in(name, std::ios::binary);
  in.read(head, sizeof head);
  AppealFileOutcome outcome;
  outcome.ok = true;
  outcome.file = name;
  outcome.extension =
      AppealFileExtension(download.GetContentDisposition(), std::string_view(head, static_cast<std::size_t>(in.gcount())));
  return outcome;
}
