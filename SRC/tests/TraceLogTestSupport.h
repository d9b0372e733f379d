#pragma once
// Reading trace log files back in tests.

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "tests/support/TempProgramFolder.h"
#include "Platform/TextCodec.h"

namespace TraceLogTest {

using Folivex::Test::ReadBytes;

// The file's text after its byte-order mark, as UTF-8.
inline std::string ReadLog(const std::filesystem::path& file) {
  const std::string bytes = ReadBytes(file);
  if (bytes.size() < 2) return {};
  return Platform::ToUtf8(std::string_view(bytes).substr(2), "UTF-16LE").value_or("<not UTF-16LE>");
}

// "yyyy-mm-dd" of the local date `daysAgo` days before now.
inline std::string LocalDateText(int daysAgo = 0) {
  const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(daysAgo) * 24 * 3600;
  std::tm tm{};
  localtime_r(&when, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

inline std::filesystem::path LogFilePath(int processId) {
  return Platform::StatePath("Log") /
         (Platform::GetExecutableBaseName() + "_" + LocalDateText() + "_" + std::to_string(processId) + ".log");
}

// Records end with an empty line.
inline std::vector<std::string> SplitRecords(const std::string& text) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\n\n", start)) != std::string::npos; start = end + 2) {
    records.push_back(text.substr(start, end + 1 - start));
  }
  return records;
}

// The value of a detail line ("\tKey=value") of one record.
inline std::string DetailValue(const std::string& record, const std::string& key) {
  const std::string prefix = "\n\t" + key + "=";
  const auto at = record.find(prefix);
  if (at == std::string::npos) return {};
  const auto begin = at + prefix.size();
  return record.substr(begin, record.find('\n', begin) - begin);
}

// The text of the log file this process writes now, wherever the program
// folder was when it was opened (found among the process's open files, so
// a folder removed since does not matter).
inline std::string CurrentLogText() {
  const std::string suffix = "_" + std::to_string(getpid()) + ".log";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (error) continue;
    if (const auto deleted = target.rfind(" (deleted)"); deleted != std::string::npos) target.resize(deleted);
    if (target.size() > suffix.size() && target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0)
      return ReadLog(entry.path());
  }
  return {};
}

}  // namespace TraceLogTest
