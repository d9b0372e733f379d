#pragma once
// The trace log: one file of diagnostic records per process.
//
// Every module of a process (the program and the plug-ins and engines it
// loads, each with its own copy of this code) writes into the same file
// "<program folder>/Log/<program>_<yyyy-mm-dd>_<pid>.log", UTF-16LE with a
// byte-order mark, because the people who read these logs open them in
// editors that expect that encoding. A record is the message followed by
// tab-indented detail lines and an empty line:
//
//   Database opened
//   	Time=09:41:07.015
//   	Level=Info
//   	ThreadId=4711
//   	ModuleName=/opt/folivex/Folivex
//   	FileLine=SRC/SysManager.cpp(120)
//   	Function=CSysManager::OpenDatabase
//
// Logging never fails the caller: when the folder cannot be written the
// records are dropped and the program goes on.

#include <cstdarg>
#include <mutex>
#include <string>
#include <string_view>

enum class TraceLevel : int {
  Fatal = 0,
  Exception = 1,
  Unexpected = 2,
  Error = 3,
  Warning = 4,
  Info = 5,
  Debug = 6,
  CallEnter = 7,
  CallLeave = 8,
};

// The name printed for a level ("Exception"); "" for a value outside 0..8.
const char* TraceLevelName(TraceLevel level);

// Where a record comes from. `file` and `function` may be null or empty, and
// then their detail line is left out. `function` may be a compiler signature
// (__PRETTY_FUNCTION__): the record prints its qualified name only.
struct TraceLogLocation {
  const char* file = nullptr;
  int line = 0;
  const char* function = nullptr;
  TraceLevel level = TraceLevel::Info;
};

#define TRACE_LOCATION(level) (TraceLogLocation{__FILE__, __LINE__, __PRETTY_FUNCTION__, (level)})

// Writes one record into the process's log. UTF-8 printf-style format.
void TraceLogPrintf(const TraceLogLocation& location, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

#define TRACE_LOG(level, ...) TraceLogPrintf(TRACE_LOCATION(level), __VA_ARGS__)

// "COperateConfig::Save" out of "bool COperateConfig::Save(int) const"; a text
// without a parameter list is returned as it is.
std::string_view QualifiedFunctionName(std::string_view signature);

// The logger of one process. It holds no virtual functions: the object is
// built by whichever module logs first and used and destroyed by the others,
// so nothing in it may point into the code of the module that built it.
class CTraceLog {
 public:
  // A record is formatted into 8191 characters, of which the message takes
  // at most half less its terminator: a huge message must still leave room
  // for the detail lines that say where it came from.
  static constexpr std::size_t kRecordLimit = 8191;
  static constexpr std::size_t kMessageLimit = kRecordLimit / 2 - 1;

  // `modulePath` is printed as ModuleName in every record, whichever module
  // wrote it; `processId` names the file.
  CTraceLog(int processId, std::string modulePath);
  ~CTraceLog();
  CTraceLog(const CTraceLog&) = delete;
  CTraceLog& operator=(const CTraceLog&) = delete;

  // One record as it goes into the file, timed now, on the calling thread.
  std::u16string FormatRecord(const TraceLogLocation& location, std::string_view message) const;

  void WriteRecord(const TraceLogLocation& location, const char* format, va_list args)
      __attribute__((format(printf, 3, 0)));
  void WriteRecord(const TraceLogLocation& location, std::string_view message);

  // Writes UTF-16 text as one piece, opening the file on first use.
  void WriteText(std::u16string_view text);

 private:
  // Under lock_. Opens the file once; a failed open is not retried, so a
  // program without a writable folder pays for the attempt only once.
  bool OpenFile();

  const int processId_;
  const std::string modulePath_;
  std::mutex lock_;
  bool openAttempted_ = false;
  int fd_ = -1;
};
