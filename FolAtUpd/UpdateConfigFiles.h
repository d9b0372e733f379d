#pragma once
// The two files the update manager reads from the program folder:
// "Config.xml", whose CONFIG/UPDATE the main program writes (the schedule
// settings), and "AuCfg.xml", the list of served databases that the server
// owns and the main program adds to.
//
// "AuCfg.xml":
//   <AUTO_UPDATE VERSION="1">
//     <SET LAST_UPDATE="2024-05-06 09:00:00" PASS_START="2024-05-13 09:00:00"/>
//     <DATABASES><ITEM>/home/user/文献/Reference.fvd</ITEM>...</DATABASES>
//   </AUTO_UPDATE>
// LAST_UPDATE is the start of the last pass that ran to its end; PASS_START,
// there only while a pass runs, the start of that pass.
// Every write is a read-modify-write under the lock on "AuCfg.xml.lock"
// that the main program's edits take too, and replaces the file in one
// step: a failed write leaves the old file whole.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct UpdateSchedule {
  bool use = true;
  // 0..3; another value read becomes 0.
  int cycle = 0;
  // 0..7 (7 is taken as Sunday); another value read becomes 1.
  int week = 1;
  // Minutes after midnight; a negative one or one past 23:59 becomes 540.
  int time = 540;
  int oneCount = 50;
  bool showTip = true;
};

// CONFIG/UPDATE of "Config.xml" with its defaults and checks; nullopt when
// the file does not load (missing, empty, not XML).
std::optional<UpdateSchedule> ReadUpdateConfig(const std::filesystem::path& configFile);

struct AuCfgContent {
  int version = 1;
  // An OLE date; "1899-12-30 00:00:00" and an unreadable text read as 0.
  double lastUpdate = 0;
  // The start of a pass that has not ended (an OLE date); 0 for none.
  double passStart = 0;
  // Full paths in document order; the same path may stand twice.
  std::vector<std::string> databases;
};

// nullopt when the file does not load or its root is not AUTO_UPDATE.
std::optional<AuCfgContent> ReadAuCfg(const std::filesystem::path& auCfgFile);

// What can still be read from the bytes of a file that does not load (cut
// short, in another encoding, with a character XML refuses): the stamp and
// every whole ITEM that is UTF-8 without control characters.
AuCfgContent SalvageAuCfg(std::string_view bytes);

// Moves a file that does not load out of the way under the file's lock, to
// "AuCfg.xml.<yyyymmdd-hhmmss>.damaged" beside it (`stamp` is that time
// text); the new path, or empty when it could not be moved.
std::filesystem::path SetAuCfgAside(const std::filesystem::path& auCfgFile, const std::string& stamp);

enum class AuCfgWrite {
  Written,
  // Another process held "AuCfg.xml.lock" for longer than a write may wait.
  LockBusy,
  // The file could not be written; the old one stands.
  WriteFailed,
};

// Writes `content` as the whole file, followed by the paths that the file
// lists now and `keepListed` accepts (each once, in the file's order).
// Control characters in the paths are written as blanks; a path that is
// no UTF-8 is left out. When the file now says an update is due (the main
// program's mark, LAST_UPDATE 0), that stays and `dueMarked` is set.
AuCfgWrite WriteAuCfg(const std::filesystem::path& auCfgFile, const AuCfgContent& content,
                      const std::function<bool(const std::string&)>& keepListed, bool* dueMarked = nullptr);
