#include "Folivex/services/freefile/WholePdf.h"

// A full text is kept only as the file its writer made, whole. A reply is
// not that when it was cut (a broken connection, a server that sent the
// start and the end of a file), when something else follows the file (an
// error page after its bytes), or when its table of where the objects lie
// is wrong. The PDF reader opens all of these: it rebuilds a broken
// cross-reference by scanning the file, saying so only on its error
// channel, and it looks an object up only when a page needs it. So a whole
// PDF here: its last "%%EOF" followed by white space alone, whatever the
// length of either; a cross-reference that points at every object it names
// in use; and a reading of the file that reports not one error.

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include <poppler-document.h>
#include <poppler-global.h>

#include "Folivex/services/freefile/PdfCrossReference.h"

namespace {

// The reader's error channel is one function for the whole process, and
// its errors come on the thread that reads: each thread counts its own, so
// that checks on several download threads at once do not mix their counts.
thread_local int readerErrors = 0;

void CountReaderErrors() {
  static std::once_flag once;
  std::call_once(once,
                 [] { poppler::set_debug_error_function([](const std::string&, void*) { ++readerErrors; }, nullptr); });
}

bool IsPdfWhite(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The end of the last "%%EOF" when only white space (line ends, a writer's
// padding) follows it.
std::optional<std::size_t> FileEnd(std::string_view bytes) {
  const std::size_t eof = bytes.rfind("%%EOF");
  if (eof == std::string_view::npos) return std::nullopt;
  const std::size_t end = eof + 5;
  for (std::size_t at = end; at < bytes.size(); ++at)
    if (!IsPdfWhite(bytes[at])) return std::nullopt;
  return end;
}

}  // namespace

PdfCheck CheckPdfBytes(std::string_view bytes) {
  if (!bytes.starts_with("%PDF")) return PdfCheck::kNotPdf;
  const std::optional<std::size_t> end = FileEnd(bytes);
  if (!end) return PdfCheck::kBroken;
  // The reader looks for the cross-reference's start in the last kilobyte
  // it gets: it gets the file up to its end, without the padding.
  const std::string_view file = bytes.substr(0, *end);
  // The reader takes at most 2 GB at once; a direct download stops at
  // 200 MB, a plug-in's file past the reader's limit is no full text to keep.
  if (file.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return PdfCheck::kBroken;
  if (CheckCrossReference(file) == CrossReference::kBroken) return PdfCheck::kBroken;
  CountReaderErrors();
  readerErrors = 0;
  // Read in place, within this call.
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(file.data(), static_cast<int>(file.size())));
  if (!document) return PdfCheck::kBroken;
  // A document that asks for a password is a whole file the user may open.
  // The reader stops at its password and reports that once (it tried the
  // empty one); any further report is damage read before it.
  if (document->is_locked()) return readerErrors <= 1 ? PdfCheck::kWhole : PdfCheck::kBroken;
  const bool hasPages = document->pages() > 0;
  return hasPages && readerErrors == 0 ? PdfCheck::kWhole : PdfCheck::kBroken;
}

PdfCheck CheckPdfFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return PdfCheck::kNotPdf;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return PdfCheck::kNotPdf;
  return CheckPdfBytes(bytes);
}
