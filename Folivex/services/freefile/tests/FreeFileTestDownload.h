#pragma once
// A download function for the tests of the free full-text download: it
// records each call and does with a link what its table says.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

inline constexpr char kTestPdf[] = "%PDF-1.4\n% test\n";

// "pdf" writes a PDF, "html" a page, "fail" nothing (0), "pass1" a PDF only
// on the second try, "hold" waits for the stop event and gives 0. A link
// not in the table fails.
struct TestDownloadCalls {
  std::mutex lock;
  std::map<std::string, std::string> behaviour;
  std::vector<std::string> calls;  // "link title pass"
  std::vector<std::string> targets;
  // The permissions of each target's folder during the call.
  std::vector<unsigned> folderModes;
  std::atomic<int> holding{0};

  void Clear();
  void ClearCalls();
  void Set(const std::string& link, const std::string& what);
  std::vector<std::string> Calls();
  std::vector<std::string> Targets();
  // Waits up to 10 s until a call holds; true when one does.
  bool WaitHolding();
};

TestDownloadCalls& RecordedDownloads();

extern "C" int TestDownload(const char* target, const char* link, const char* title, const std::atomic<bool>* stop,
                            int pass);
