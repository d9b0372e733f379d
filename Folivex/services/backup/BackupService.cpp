#include "Folivex/services/backup/BackupService.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "Platform/MemoryStream.h"
#include "SRC/IniFile.h"
#include "SRC/Md5.h"
#include "SRC/ParseURL.h"
#include "SRC/ServiceAddress.h"
#include "SRC/TraceLog.h"

namespace {

constexpr char kListFailedText[] = "连接服务器获取备份文件列表失败";
constexpr char kFormatLogText[] = "服务器返回的备份文件格式有误，返回信息：%s";
// A reply goes into the log up to this length.
constexpr std::size_t kLoggedReplyChars = 2048;
constexpr int kMaxRedirects = 10;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string HostOf(const std::string& url) {
  CParseURL parsed;
  if (!parsed.Parse(url) || !parsed.IsWebService()) return {};
  return Lower(parsed.GetServer());
}

std::string ForLog(const std::string& reply) { return reply.substr(0, kLoggedReplyChars); }

bool IsHexDigest(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// One form POST whose reply is read into memory; false with the request's
// own cause in `error`.
bool PostForm(const std::string& url, const std::string& body, const BackupSettings& settings,
              const DownloadStopFlag& stop, std::string& reply, std::string& charset, std::string& error) {
  if (url.empty()) {
    error = "备份服务的地址没有设置";
    return false;
  }
  CComPtr<CMemoryStream> stream = CMemoryStream::Create();
  CDownload download(stop);
  download.SetMaxBodyBytes(kMaxBackupListBytes);
  download.SetDeadline(settings.replyDeadline);
  if (!download.DownloadToStream(url, stream.Get(), body.data(), static_cast<int>(body.size()))) {
    error = download.GetErrorText();
    return false;
  }
  reply.assign(stream->Bytes().begin(), stream->Bytes().end());
  charset = download.GetCharset();
  return true;
}

BackupCallOutcome Exchange(const std::string& url, const std::string& body, const BackupSettings& settings,
                           const DownloadStopFlag& stop, const char* failedText) {
  BackupCallOutcome outcome;
  std::string bytes;
  std::string charset;
  std::string cause;
  if (!PostForm(url, body, settings, stop, bytes, charset, cause)) {
    outcome.text = cause.empty() ? std::string(failedText) : std::string(failedText) + "：" + cause;
    TRACE_LOG(TraceLevel::Error, "%s", outcome.text.c_str());
    return outcome;
  }
  const std::optional<std::string> text = BackupReplyText(bytes, charset, cause);
  if (!text) {
    TRACE_LOG(TraceLevel::Error, kFormatLogText, ForLog(bytes).c_str());
    outcome.status = BackupCallOutcome::Status::FormatFailed;
    outcome.text = std::string(failedText) + "：" + cause;
    return outcome;
  }
  BackupReply reply = ReadBackupReply(*text);
  switch (reply.status) {
    case BackupReply::Status::FormatFailure:
      TRACE_LOG(TraceLevel::Error, kFormatLogText, ForLog(bytes).c_str());
      outcome.status = BackupCallOutcome::Status::FormatFailed;
      outcome.text = std::string(failedText) + "：服务器返回的信息无法识别";
      break;
    case BackupReply::Status::ServiceFailure:
      outcome.status = BackupCallOutcome::Status::ServiceFailed;
      outcome.text = std::move(reply.text);
      break;
    case BackupReply::Status::Success:
      outcome.status = BackupCallOutcome::Status::Ok;
      outcome.entries = std::move(reply.entries);
      break;
  }
  return outcome;
}

}  // namespace

BackupSettings BackupSettings::Read() {
  BackupSettings settings;
  settings.listUrl = GetServiceAddress("FolivexFileList");
  settings.deleteUrl = GetServiceAddress("FolivexFileDelete");
  settings.addUrl = GetServiceAddress("FolivexBackupAdd");
  for (const std::string* url : {&settings.listUrl, &settings.deleteUrl, &settings.addUrl})
    if (std::string host = HostOf(*url); !host.empty()) settings.downloadHosts.push_back(std::move(host));
  CIniFile file("folivexcfg.ini", false, "Quillet");
  std::string extra;
  file.ReadString(file.GetDefaultSection(), "FolivexDownloadHosts", extra);
  std::size_t start = 0;
  while (start <= extra.size()) {
    std::size_t end = extra.find(',', start);
    if (end == std::string::npos) end = extra.size();
    if (std::string host = Lower(Trim(extra.substr(start, end - start))); !host.empty())
      settings.downloadHosts.push_back(std::move(host));
    start = end + 1;
  }
  settings.salt = GetBackupSalt();
  return settings;
}

BackupCallOutcome GetBackupFileList(const BackupSettings& settings, const std::string& userId,
                                    const DownloadStopFlag& stop) {
  return Exchange(settings.listUrl, MakeBackupListBody(userId, MakeBackupToken(userId, settings.salt)), settings,
                  stop, kListFailedText);
}

BackupCallOutcome DeleteBackupFile(const BackupSettings& settings, const std::string& userId, std::uint32_t fileId) {
  if (fileId == 0) return {};
  BackupCallOutcome outcome =
      Exchange(settings.deleteUrl, MakeBackupDeleteBody(userId, fileId, MakeBackupToken(userId, settings.salt)),
               settings, nullptr, "删除备份文件的请求失败");
  outcome.entries.clear();
  return outcome;
}

int UploadBackupFile(const BackupSettings& settings, const std::string& userId, const std::string& name,
                     const std::string& memo, const std::string& file, const DownloadStopFlag& stop,
                     std::string& error) {
  CParseURL parsed;
  if (!parsed.Parse(settings.addUrl) || !parsed.IsWebService()) {
    error = "上传RAL文件失败(备份服务器的地址不是http或https地址)";
    TRACE_LOG(TraceLevel::Error, "%s", error.c_str());
    return -3;
  }
  const std::map<std::string, std::string> fields = {
      {"md5", GetFileMD5(file)},
      {"memo", memo},
      {"name", name},
      {"token", MakeBackupToken(userId, settings.salt)},
      {"user_id", userId},
  };
  std::string reply(kMaxUploadReplyBytes, '\0');
  int replyLength = kMaxUploadReplyBytes;
  CDownload download(stop);
  download.SetMaxBodyBytes(kMaxUploadReplyBytes);
  download.SetDeadline(settings.fileDeadline);
  const int status = download.HttpPostMultiFile(settings.addUrl, nullptr, fields, {file}, reply.data(), &replyLength);
  if (status != 200) {
    const std::string cause = download.GetErrorText().empty()
                                  ? "服务器的应答状态为" + std::to_string(status)
                                  : download.GetErrorText();
    error = "上传RAL文件失败(" + cause + ")";
    TRACE_LOG(TraceLevel::Error, "%s", error.c_str());
    return -3;
  }
  reply.resize(static_cast<std::size_t>(std::clamp(replyLength, 0, kMaxUploadReplyBytes)));
  std::string cause;
  const std::optional<std::string> text = BackupReplyText(reply, download.GetCharset(), cause);
  const BackupReply read = text ? ReadBackupReply(*text) : BackupReply{};
  switch (read.status) {
    case BackupReply::Status::FormatFailure:
      // The file went whole; only the answer cannot say whether the
      // service kept it.
      TRACE_LOG(TraceLevel::Error, kFormatLogText, ForLog(reply).c_str());
      error = std::string(kUploadAnswerUnreadableText) + "(" + (text ? "服务器返回的信息无法识别" : cause) + ")";
      return -2;
    case BackupReply::Status::ServiceFailure:
      TRACE_LOG(TraceLevel::Error, "%s", read.text.c_str());
      error = read.text;
      return -1;
    case BackupReply::Status::Success:
      break;
  }
  return 0;
}

bool IsBackupDownloadAllowed(const BackupSettings& settings, const std::string& url) {
  CParseURL parsed;
  if (!parsed.Parse(url) || !parsed.IsWebService()) return false;
  if (!parsed.GetUserName().empty() || !parsed.GetPassword().empty()) return false;
  const std::string host = Lower(parsed.GetServer());
  return !host.empty() &&
         std::find(settings.downloadHosts.begin(), settings.downloadHosts.end(), host) != settings.downloadHosts.end();
}

bool DownloadBackupFile(const BackupSettings& settings, const std::string& url, const std::string& md5,
                        std::uint64_t size, const std::string& path, const DownloadStopFlag& stop,
                        std::string& error) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  const auto fail = [&](const std::string& text) {
    error = text;
    TRACE_LOG(TraceLevel::Error, "%s", text.c_str());
    std::filesystem::remove(path, ec);
    return false;
  };
  CDownload download(stop);
  download.SetMaxBodyBytes(size + kBackupDownloadMargin);
  download.SetDeadline(settings.fileDeadline);
  // Each hop of a redirect must stay on the backup hosts: the file is
  // imported into the user's database.
  download.SetFollowRedirects(false);
  std::string current = url;
  for (int hop = 0;; ++hop) {
    if (!IsBackupDownloadAllowed(settings, current))
      return fail("从服务器下载备份文件失败(备份文件的地址不在备份服务器上，没有下载)");
    if (download.DownloadToFile(current, path)) break;
    const std::string next = download.GetRedirectUrl();
    if (next.empty() || hop >= kMaxRedirects || (stop && stop->load()))
      return fail("从服务器下载备份文件失败(" + download.GetErrorText() + ")");
    current = next;
  }
  if (IsHexDigest(md5) && Lower(GetFileMD5(path)) != Lower(md5)) return fail(kBackupCheckFailedText);
  return true;
}

std::string CBackupTempFolder::File(const char* name) const {
  return Path().empty() ? std::string() : (Path() / name).string();
}
