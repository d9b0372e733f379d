#include "SRC/TraceLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "SRC/TraceLogHolder.h"
#include "SRC/Utf16Lenient_p.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLevelNames[] = {"Fatal", "Exception", "Unexpected", "Error",    "Warning",
                                       "Info",  "Debug",     "CallEnter",  "CallLeave"};

// Old logs go when a process first writes: ten days keep the last two work
// weeks of a user who reports a problem late, without letting the folder grow.
constexpr auto kLogKeepSpan = std::chrono::hours(10 * 24);

struct LocalNow {
  std::tm tm{};
  int milliseconds = 0;
  std::time_t seconds = 0;
};

LocalNow ReadLocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  LocalNow now;
  now.seconds = ts.tv_sec;
  now.milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
  localtime_r(&now.seconds, &now.tm);
  return now;
}

std::string VPrintf(const char* format, va_list args) {
  if (format == nullptr) return {};
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed <= 0) return {};
  std::string text(static_cast<std::size_t>(needed), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = VPrintf(format, args);
  va_end(args);
  return text;
}

// Appends a detail line, cut where the record reaches its limit.
void AppendCapped(std::u16string& record, std::string_view utf8) {
  constexpr std::size_t kCapacity = CTraceLog::kRecordLimit - 1;  // less the terminator
  if (record.size() >= kCapacity) return;
  AppendUtf16Lenient(record, utf8);
  if (record.size() > kCapacity) record.resize(kCapacity);
}

// "yyyy-mm-dd" at midnight local time, or nothing when the text is not a date.
std::optional<std::time_t> ParseLogDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = 0; k < lengths[i]; ++k) {
      const char c = text[starts[i] + k];
      if (c < '0' || c > '9') return std::nullopt;
      parts[i] = parts[i] * 10 + (c - '0');
    }
  }
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31) return std::nullopt;
  std::tm tm{};
  tm.tm_year = parts[0] - 1900;
  tm.tm_mon = parts[1] - 1;
  tm.tm_mday = parts[2];
  tm.tm_isdst = -1;
  const std::time_t midnight = std::mktime(&tm);
  if (midnight == static_cast<std::time_t>(-1) || tm.tm_mday != parts[2]) return std::nullopt;
  return midnight;
}

// Deletes this program's logs dated before the keep span, whichever process
// wrote them. Other programs' logs and files without a date are left alone.
void PurgeOldLogs(const fs::path& folder, const std::string& baseName, std::time_t now) {
  const std::time_t threshold = now - std::chrono::duration_cast<std::chrono::seconds>(kLogKeepSpan).count();
  const std::string prefix = baseName + "_";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (name.size() < prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".log") != 0) {
      continue;
    }
    const auto date = ParseLogDate(std::string_view(name).substr(prefix.size(), 10));
    if (date && *date < threshold) {
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

}  // namespace

const char* TraceLevelName(TraceLevel level) {
  const int value = static_cast<int>(level);
  return value >= 0 && value < static_cast<int>(std::size(kLevelNames)) ? kLevelNames[value] : "";
}

std::string_view QualifiedFunctionName(std::string_view signature) {
  // The parameter list begins at the first '(' outside template arguments;
  // the name is the last blank-separated word before it.
  int depth = 0;
  std::size_t open = std::string_view::npos;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    const char c = signature[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (c == '(' && depth == 0) {
      open = i;
      break;
    }
  }
  if (open == std::string_view::npos || open == 0) return signature;
  std::string_view head = signature.substr(0, open);
  depth = 0;
  for (std::size_t i = head.size(); i-- > 0;) {
    const char c = head[i];
    if (c == '>') {
      ++depth;
    } else if (c == '<') {
      --depth;
    } else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
      return head.substr(i + 1);
    }
  }
  return head;
}

void TraceLogPrintf(const TraceLogLocation& location, const char* format, ...) {
  CTraceLog* logger = CTraceLogHolder::GetLogger();
  if (logger == nullptr) return;
  va_list args;
  va_start(args, format);
  logger->WriteRecord(location, format, args);
  va_end(args);
}

CTraceLog::CTraceLog(int processId, std::string modulePath)
    : processId_(processId), modulePath_(std::move(modulePath)) {}

CTraceLog::~CTraceLog() {
  if (fd_ >= 0) close(fd_);
}

std::u16string CTraceLog::FormatRecord(const TraceLogLocation& location, std::string_view message) const {
  std::u16string record;
  record.reserve(message.size() + 256);
  AppendUtf16Lenient(record, message);
  if (record.size() > kMessageLimit) {
    std::size_t cut = kMessageLimit;
    // Never leave half of a surrogate pair at the end.
    if (record[cut - 1] >= 0xD800 && record[cut - 1] <= 0xDBFF) --cut;
    record.resize(cut);
  }
  if (record.empty() || record.back() != u'\n') record.push_back(u'\n');

  const LocalNow now = ReadLocalNow();
  AppendCapped(record, Printf("\tTime=%02d:%02d:%02d.%03d\n", now.tm.tm_hour, now.tm.tm_min, now.tm.tm_sec,
                              now.milliseconds));
  AppendCapped(record, Printf("\tLevel=%s\n", TraceLevelName(location.level)));
  AppendCapped(record, Printf("\tThreadId=%d\n", static_cast<int>(gettid())));
  AppendCapped(record, "\tModuleName=" + modulePath_ + "\n");
  if (location.file != nullptr && location.file[0] != '\0') {
    AppendCapped(record, Printf("\tFileLine=%s(%d)\n", location.file, location.line));
  }
  if (location.function != nullptr && location.function[0] != '\0') {
    AppendCapped(record, "\tFunction=" + std::string(QualifiedFunctionName(location.function)) + "\n");
  }
  if (record.size() < kRecordLimit - 1) record.push_back(u'\n');
  return record;
}

void CTraceLog::WriteRecord(const TraceLogLocation& location, const char* format, va_list args) {
  WriteRecord(location, VPrintf(format, args));
}

void CTraceLog::WriteRecord(const TraceLogLocation& location, std::string_view message) {
  WriteText(FormatRecord(location, message));
}

void CTraceLog::WriteText(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  std::lock_guard guard(lock_);
  if (!OpenFile()) return;
  // One record, one write: the lock keeps records of other threads out.
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd_, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

bool CTraceLog::OpenFile() {
  if (openAttempted_) return fd_ >= 0;
  openAttempted_ = true;

  const LocalNow now = ReadLocalNow();
  const fs::path folder = Platform::StatePath("Log");
  const std::string baseName = Platform::GetExecutableBaseName();
  PurgeOldLogs(folder, baseName, now.seconds);

  // Only the Log folder itself is made in a program folder that runs in
  // place: one that is missing is not this logger's to create. The user's
  // state folder is made as any first write makes it.
  if (!Platform::RunsInPlace(Platform::GetProgramFolder())) {
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
  }
  mkdir(folder.c_str(), 0755);
  char name[64];
  std::snprintf(name, sizeof name, "_%04d-%02d-%02d_%d.log", now.tm.tm_year + 1900, now.tm.tm_mon + 1,
                now.tm.tm_mday, processId_);
  const fs::path file = folder / (baseName + name);
  // Emptied when it exists: such a file is left by an earlier process that
  // had the same id.
  fd_ = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ >= 0) {
    static constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};
    if (write(fd_, kByteOrderMark, sizeof kByteOrderMark) != sizeof kByteOrderMark) {
      close(fd_);
      fd_ = -1;
    }
  }
  return fd_ >= 0;
}
