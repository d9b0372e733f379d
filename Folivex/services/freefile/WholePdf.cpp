#include "Folivex/services/freefile/WholePdf.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>

#include <poppler-document.h>
#include <poppler-global.h>

namespace {

// A PDF ends with "%%EOF" within its last 1024 bytes; writers add line
// ends and padding after it, never a kilobyte.
constexpr std::size_t kTrailerWindow = 1024;

void QuietReader() {
  // Poppler reports every damage it meets on the standard error stream; a
  // damaged download is a reason shown to the user here.
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

}  // namespace

PdfCheck CheckPdfBytes(std::string_view bytes) {
  if (!bytes.starts_with("%PDF")) return PdfCheck::kNotPdf;
  const std::size_t tail = bytes.size() > kTrailerWindow ? bytes.size() - kTrailerWindow : 0;
  if (bytes.find("%%EOF", tail) == std::string_view::npos) return PdfCheck::kBroken;
  QuietReader();
  // The reader takes at most 2 GB at once; a direct download stops at
  // 200 MB, a plug-in's file past the reader's limit is no full text to keep.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return PdfCheck::kBroken;
  // Read in place, within this call.
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  // A document that asks for a password is a whole file the user may open.
  if (!document || (!document->is_locked() && document->pages() <= 0)) return PdfCheck::kBroken;
  return PdfCheck::kWhole;
}

PdfCheck CheckPdfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return PdfCheck::kNotPdf;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return PdfCheck::kNotPdf;
  return CheckPdfBytes(bytes);
}
