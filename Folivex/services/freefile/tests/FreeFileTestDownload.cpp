/*
 * Stands in for a real download in tests: TestDownload notes each call in one shared record, then
 * acts on the word the test set for that link. Tests set words first, run the download, then read
 * copies of the lists. One lock guards the table and the lists, while the count of held calls is
 * atomic.
 */
#include "Folivex/services/freefile/tests/FreeFileTestDownload.h"

#include "tests/support/WaitDeadline.h"

#include <filesystem>
#include <fstream>

void TestDownloadCalls::Clear() {
  std::lock_guard guard(lock);
  behaviour.clear();
  calls.clear();
  targets.clear();
  folderModes.clear();
}

void TestDownloadCalls::ClearCalls() {
  std::lock_guard guard(lock);
  calls.clear();
  targets.clear();
  folderModes.clear();
}

void TestDownloadCalls::Set(const std::string& link, const std::string& what) {
  std::lock_guard guard(lock);
  behaviour[link] = what;
}

std::vector<std::string> TestDownloadCalls::Calls() {
  std::lock_guard guard(lock);
  return calls;
}

std::vector<std::string> TestDownloadCalls::Targets() {
  std::lock_guard guard(lock);
  return targets;
}

bool TestDownloadCalls::WaitHolding() {
  Folivex::Test::PollUntil([&] { return holding.load() != 0; });
  return holding.load() == 1;
}

TestDownloadCalls& RecordedDownloads() {
  static TestDownloadCalls calls;
  return calls;
}

extern "C" int TestDownload(const char* target, const char* link, const char* title, const std::atomic<bool>* stop,
                            int pass) {
  TestDownloadCalls& c = RecordedDownloads();
  std::string what = "fail";
  {
    // The lock ends with this block, so a call on hold doesn't keep the test from reading the
    // lists.
    std::lock_guard guard(c.lock);
    c.calls.push_back(std::string(link) + " " + title + " " + std::to_string(pass));
    c.targets.push_back(target);
    // With the error code a missing folder doesn't throw; unknown permissions are recorded
    // instead.
    std::error_code ec;
    c.folderModes.push_back(
        static_cast<unsigned>(std::filesystem::status(std::filesystem::path(target).parent_path(), ec).permissions()));
    if (const auto found = c.behaviour.find(link); found != c.behaviour.end()) what = found->second;
  }
  // A call made after the stop is still recorded, but writes nothing.
  if (stop && stop->load()) return 0;
  if (what == "hold") {
    ++c.holding;
    // Held until the run stops it, or as long as any wait of the test.
    Folivex::Test::PollUntil([&] { return stop->load(); });
    --c.holding;
    return 0;
  }
  // With "pass1", pass 0 gives 0 and pass 1 goes on to write the PDF.
  if (what == "fail" || (what == "pass1" && pass == 0)) return 0;
  std::ofstream(target, std::ios::binary) << (what == "html" ? "<html>not a pdf</html>" : kTestPdf);
  return 1;
}
