#pragma once
// A download function for the tests of the free full-text download: it
// records each call and does with a link what its table says.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A whole one-page PDF, its cross-reference table at the offsets it names.
inline constexpr char kTestPdf[] =
    "%PDF-1.4\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n"
    "xref\n0 4\n0000000000 65535 f \n0000000009 00000 n \n0000000058 00000 n \n0000000115 00000 n \n"
    "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n186\n%%EOF\n";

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
