// A stand-in for the search plug-in's full-text export: record "2" has no
// full text, every other record has one.
#include <cstring>

extern "C" __attribute__((visibility("default"))) int DownloadPDF(const char* recordId) {
  return std::strcmp(recordId, "2") == 0 ? 0 : 1;
}
