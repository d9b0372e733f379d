#pragma once
// The exchanges with the cloud backup service: list the account's backups,
// delete one, upload a backup file, and download one for a restore. Every
// request goes through CDownload with a body limit and a deadline; libcurl's
// own texts go to the trace log, the user sees the service's texts.
//
// The addresses are read once, on the user-interface thread, into
// BackupSettings, which the workers carry.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Folivex/services/backup/BackupProtocol.h"
#include "SRC/Download.h"
#include "Platform/PrivateTempFolder.h"

struct BackupSettings {
  std::string listUrl;    // FolivexFileList
  std::string deleteUrl;  // FolivexFileDelete
  std::string addUrl;     // FolivexBackupAdd
  // The hosts a backup may be downloaded from: those of the three addresses
  // and the ones "FolivexDownloadHosts" lists (comma-separated).
  std::vector<std::string> downloadHosts;
  std::string salt;
  std::chrono::milliseconds replyDeadline{60000};
  std::chrono::milliseconds fileDeadline{30 * 60 * 1000};

  static BackupSettings Read();
};

// The list reply is read up to this size; an upload's reply up to this one.
inline constexpr std::uint64_t kMaxBackupListBytes = std::uint64_t{4} << 20;
inline constexpr int kMaxUploadReplyBytes = 64 * 1024;
// A download may exceed the size the list gave by this much (headers of a
// proxy, a size the service rounded).
inline constexpr std::uint64_t kBackupDownloadMargin = std::uint64_t{1} << 20;

// An upload whose file went whole but whose answer cannot be read.
inline constexpr char kUploadAnswerUnreadableText[] = "RAL文件已上传，但无法确认服务器是否保存了备份";
inline constexpr char kBackupCheckFailedText[] = "备份文件校验失败";

struct BackupCallOutcome {
  enum class Status { Ok, TransferFailed, FormatFailed, ServiceFailed };
  Status status = Status::TransferFailed;
  // The service's "服务器返回信息：%s", or what failed before it answered
  // and why (empty for a refused call, such as an unknown file).
  std::string text;
  std::vector<BackupEntry> entries;
  bool ok() const { return status == Status::Ok; }
};

// The list exchange. Failures are logged as the service's texts say; the
// caller shows the outcome's text.
BackupCallOutcome GetBackupFileList(const BackupSettings& settings, const std::string& userId,
                                    const DownloadStopFlag& stop = nullptr);
// The delete exchange; id 0 fails at once.
BackupCallOutcome DeleteBackupFile(const BackupSettings& settings, const std::string& userId, std::uint32_t fileId);

// The upload exchange of an exported file: 0 done, -1 the service refused
// (its text), -2 a reply that is no JSON, -3 the transfer failed; `error`
// gets the text.
int UploadBackupFile(const BackupSettings& settings, const std::string& userId, const std::string& name,
                     const std::string& memo, const std::string& file, const DownloadStopFlag& stop,
                     std::string& error);

// Whether a backup may be fetched from this address: http(s), no user part,
// and a host of the configured ones.
bool IsBackupDownloadAllowed(const BackupSettings& settings, const std::string& url);

// Downloads the backup into `path` and, when `md5` is 32 hexadecimal
// digits, checks the file against it. On failure no file is left and
// `error` gets the text.
bool DownloadBackupFile(const BackupSettings& settings, const std::string& url, const std::string& md5,
                        std::uint64_t size, const std::string& path, const DownloadStopFlag& stop,
                        std::string& error);

// A folder of its own for one task's temporary file, readable only by the
// user, removed with everything in it when the object goes.
class CBackupTempFolder {
 public:
  CBackupTempFolder() : folder_("backup") {}
  // Empty when the folder could not be made.
  const std::filesystem::path& Path() const { return folder_.Path(); }
  // `name` in the folder; empty when there is no folder.
  std::string File(const char* name) const;

 private:
  CPrivateTempFolder folder_;
};
