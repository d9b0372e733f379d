/*
 * Counts and times feature uses in an XML tree that is loaded on first access and written only by
 * Save. RecordUse drives it: it closes the timing of the previous use, raises the new key's count
 * and makes that element current_. start_ holds the moment up to which time has already been
 * counted, and AddElapsedTime moves it forward. AddRecord has to run before uses are recorded,
 * since they are stored below the record element.
 */
#include "Folivex/core/UseHabit.h"

#include <sys/utsname.h>

#include <array>
#include <charconv>
#include <cstring>

#include "Platform/UserFolders.h"
#include "SRC/Utility.h"

namespace {

std::unique_ptr<CUseHabit>& UseHabitInstance() {
  static std::unique_ptr<CUseHabit> instance;
  return instance;
}

// A value that is not a whole number counts as 0, as an absent one does.
std::int64_t ReadNumber(const std::string& text) {
  std::int64_t value = 0;
  // The whole text has to be consumed: "12" gives 12, while "12x" and an empty text give 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

constexpr const char* kTabKeys[] = {"EditTab", "FormatTab", "NoteTab", "FullFileTab"};

}  // namespace

CUseHabit& CUseHabit::Instance() {
  std::unique_ptr<CUseHabit>& instance = UseHabitInstance();
  // The record belongs to the program folder in use: a process that starts
  // the program again on another folder (the tests do) gets that folder's.
  std::filesystem::path path = Platform::SettingsPath("UseHabit.xml");
  // Replacing the recorder destroys the old one with its unsaved counts, so a reference from an
  // earlier call must not be kept across a folder change.
  if (!instance || instance->path_ != path) instance = std::make_unique<CUseHabit>(std::move(path), GetTimeStamp);
  return *instance;
}

void CUseHabit::ResetInstance() { UseHabitInstance().reset(); }

CUseHabit::CUseHabit(std::filesystem::path path, Clock clock) : path_(std::move(path)), clock_(std::move(clock)) {}

CElement CUseHabit::GetRoot() {
  if (root_) return root_;
  document_ = std::make_unique<CXmlDocument>();
  if (document_->Load(path_)) root_ = document_->GetRoot();
  if (!root_) {
    document_ = std::make_unique<CXmlDocument>();
    root_ = document_->CreateRoot("UseHabit");
  }
  return root_;
}

CElement CUseHabit::GetRecord() { return GetRoot().GetFirstChild(); }

void CUseHabit::AddRecord(const std::string& osVersion, const std::string& wordVersion, const std::string& version) {
  // A record loaded from the file stays as it is, with its first StartTime and versions.
  if (GetRecord()) return;
  CElement record = GetRoot().AddChild("Record");
  record.SetAttribute("StartTime", std::to_string(clock_()));
  record.SetAttribute("OsVer", osVersion);
  record.SetAttribute("WordVer", wordVersion);
  record.SetAttribute("Soft", "Folivex");
  record.SetAttribute("Ver", version);
}

bool CUseHabit::IsTimed(CElement element) const { return element && !IsUpdateKind(element.GetName()); }

void CUseHabit::RecordUse(std::string_view key) {
  // Must come before start_ is reset below, or the previous use would lose its time.
  if (IsTimed(current_)) AddElapsedTime(current_);
  CElement record = GetRecord();
  CElement element = record.GetChild(key);
  if (!element) {
    element = record.AddChild(key);
    element.SetAttribute("StartTime", std::to_string(clock_()));
  }
  const std::string count = element.GetAttribute("Count");
  element.SetAttribute("Count", std::to_string(count.empty() ? 1 : ReadNumber(count) + 1));
  start_ = clock_();
  // start_ was set just now, so this normally adds the minimum of one second and creates Time at
  // once. RecordNetInfo relies on that.
  if (IsTimed(element)) AddElapsedTime(element);
  current_ = element;
}

// Each call counts the time since the last one, so a use is never counted
// twice; a use shorter than half a second still counts one second.
void CUseHabit::AddElapsedTime(CElement element) {
  const std::int64_t now = clock_();
  // Rounds milliseconds to the nearest second: 1499 gives 1, 1500 gives 2, and 400 gives 0, which
  // the next lines count as 1.
  const std::int64_t elapsed = (now - start_ + 500) / 1000;
  start_ = now;
  const std::int64_t time = ReadNumber(element.GetAttribute("Time")) + (elapsed == 0 ? 1 : elapsed);
  element.SetAttribute("Time", std::to_string(time));
}

void CUseHabit::RecordNetInfo() {
  if (!GetRecord().GetChild("NetInfo").GetAttribute("Time").empty()) return;
  RecordUse("NetInfo");
}

void CUseHabit::RecordTabUse(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kTabKeys))) return;
  RecordUse(kTabKeys[index]);
}

void CUseHabit::StopTiming() {
  if (IsTimed(current_)) AddElapsedTime(current_);
  // With no current use, the pause until the next RecordUse is credited to no element.
  current_ = CElement();
}

void CUseHabit::RecordClose() {
  GetRecord().SetAttribute("EndTime", std::to_string(clock_()));
  StopTiming();
}

bool CUseHabit::Save() {
  // Makes sure document_ exists when nothing has been read or recorded yet.
  GetRoot();
  return document_->SaveAs(path_);
}

bool CUseHabit::IsUpdateKind(std::string_view key) {
  static constexpr std::string_view kUpdateKeys[] = {"PDF_UPDATE",     "AUTO_UPDATE",    "PUBMED_UPDATE",
                                                     "CNKI_UPDATE",    "WANFANG_UPDATE", "PERIOSCAN_UPDATE"};
  for (std::string_view update : kUpdateKeys)
    if (key == update) return true;
  return false;
}

std::string GetOsVersionText() {
  utsname name{};
  if (uname(&name) != 0) return {};
  std::array<int, 3> numbers{};
  const char* position = name.release;
  const char* end = position + std::strlen(position);
  // Release "5.15.0-91-generic" gives 5, 15 and 0; a release that stops early, such as "6.1-rc2",
  // leaves the remaining numbers 0.
  for (int& number : numbers) {
    const auto [next, error] = std::from_chars(position, end, number);
    if (error != std::errc()) break;
    position = next;
    if (position == end || *position != '.') break;
    ++position;
  }
  const bool wide = std::strstr(name.machine, "64") != nullptr;
  return std::to_string(numbers[0]) + "." + std::to_string(numbers[1]) + "." + std::to_string(numbers[2]) + ".0." +
         name.sysname + (wide ? ".64" : ".32");
}
