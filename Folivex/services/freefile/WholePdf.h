#pragma once
// Whether downloaded bytes are a whole PDF file: a full text kept from a
// cut reply opens as a blank or half document long after the download
// said it succeeded.

#include <string>
#include <string_view>

enum class PdfCheck {
  kWhole,
  // Not a PDF at all (a login page, an empty body).
  kNotPdf,
  // The header of a PDF, but not a whole file: no "%%EOF" with only white
  // space after it, a cross-reference that does not point at its objects,
  // or a body the PDF reader opens only with errors or not at all: cut
  // off, followed by other bytes, or damaged.
  kBroken,
};

PdfCheck CheckPdfBytes(std::string_view bytes);
// The file's bytes checked as above; a file that cannot be read is kNotPdf.
PdfCheck CheckPdfFile(const std::string& path);
