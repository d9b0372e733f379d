// A stand-in for the search plug-in's full-text export: the link "2" has no
// full text, every other link has one. It writes no file.
#include <atomic>
#include <cstring>

extern "C" __attribute__((visibility("default"))) int DownloadPDF(const char*, const char* link, const char*,
                                                                  const std::atomic<bool>*, int) {
  return std::strcmp(link, "2") == 0 ? 0 : 1;
}
