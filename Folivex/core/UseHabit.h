#pragma once
// CUseHabit: which features the user works with, how often and for how
// long, kept in "UseHabit.xml" in the program folder:
//
//   <UseHabit>
//     <Record StartTime=".." OsVer=".." WordVer="" Soft="Folivex" Ver=".." IEVer="" UserId="" EndTime="..">
//       <LI_MANAGE StartTime=".." Count="3" Time="125"/>
//       ...
//
// One recorder for the process keeps the tree in memory; views and commands
// report a use by its key, the main window makes the record when it is
// created and completes and saves it when it closes (nothing is written in
// between, so a crash loses that run's counts). Time stamps are local
// milliseconds (GetTimeStamp); times are whole seconds. A use is timed from
// its start until the next use, a stop or the close; the six update keys
// are counted but never timed.
//
// User-interface thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "SRC/XmlDocument.h"

class CUseHabit {
 public:
  using Clock = std::function<std::int64_t()>;

  // The program's recorder, over "UseHabit.xml" of the program folder as it
  // is when the recorder is first used.
  static CUseHabit& Instance();
  // Drops the program's recorder (program exit; a test's next start).
  static void ResetInstance();

  // `path` is read on first use; `clock` gives the time stamps.
  CUseHabit(std::filesystem::path path, Clock clock);
  CUseHabit(const CUseHabit&) = delete;
  CUseHabit& operator=(const CUseHabit&) = delete;

  // The root; a missing or malformed file gives a fresh root `UseHabit`,
  // which replaces the file at the next save.
  CElement GetRoot();
  // The first child element of the root; null when there is none.
  CElement GetRecord();
  // Makes the `Record` element when there is none (main window creation):
  // StartTime, OsVer, WordVer, Soft and Ver in that order.
  void AddRecord(const std::string& osVersion, const std::string& wordVersion, const std::string& version);

  void RecordUse(std::string_view key);
  // The network-information folder counts once per file: only while its
  // element has no time yet.
  void RecordNetInfo();
  // The record tabs 0-3; another index is not a tab and is ignored.
  void RecordTabUse(int index);
  // Ends the timing of the current use.
  void StopTiming();
  // EndTime, then the end of the current use.
  void RecordClose();
  bool Save();
  const std::filesystem::path& FilePath() const { return path_; }

  static bool IsUpdateKind(std::string_view key);

 private:
  void AddElapsedTime(CElement element);
  bool IsTimed(CElement element) const;

  std::filesystem::path path_;
  Clock clock_;
  std::unique_ptr<CXmlDocument> document_;
  CElement root_;
  CElement current_;
  std::int64_t start_ = 0;
};

// The operating system as "release.numbers.0.system.64" (or ".32"): the
// first three numbers of the kernel release, 0 and the system's name, then
// the word size of the machine.
std::string GetOsVersionText();
