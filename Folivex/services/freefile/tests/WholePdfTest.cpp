// The check of a downloaded full text: PDFs written here as a writer writes
// them (objects, then their cross-reference as a table or a stream), whole,
// cut, followed by other bytes, or with a cross-reference that points
// elsewhere.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Folivex/services/freefile/PdfCrossReference.h"
#include "Folivex/services/freefile/WholePdf.h"
#include "Folivex/services/freefile/tests/FreeFileTestDownload.h"

namespace {

struct PdfShape {
  int pages = 10;
  // The cross-reference as a compressed stream (PDF 1.5), its rows with
  // the PNG "up" predictor or plain.
  bool stream = false;
  bool predictor = false;
  // The object (its number) whose entry names the offset of the object
  // before it; 0 for none.
  int misplaced = 0;
};

std::string Number(std::size_t value) { return std::to_string(value); }

// Objects: 1 the catalog, 2 the page tree, 3 the font, then each page and
// its contents (4 and 5, 6 and 7, ...); each page holds a paragraph of
// about 1.5 KB, as a page of an article does in a small PDF.
std::string MakePdf(const PdfShape& shape) {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (int page = 0; page < shape.pages; ++page) {
    const int number = 4 + 2 * page;
    kids += (kids.empty() ? "" : " ") + Number(number) + " 0 R";
    bodies.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        Number(number + 1) + " 0 R >>");
    std::string text = "BT /F1 10 Tf 40 800 Td 12 TL\n";
    for (int line = 0; line < 24; ++line)
      text += "(Page " + Number(page + 1) + " line " + Number(line + 1) + ": the heart rate of the patients) '\n";
    text += "ET";
    bodies.push_back("<< /Length " + Number(text.size()) + " >>\nstream\n" + text + "\nendstream");
  }
  bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + Number(shape.pages) + " >>";

  std::string pdf = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += Number(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  if (shape.misplaced > 1) offsets[shape.misplaced - 1] = offsets[shape.misplaced - 2];
  const std::size_t xref = pdf.size();
  if (!shape.stream) {
    pdf += "xref\n0 " + Number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      pdf += entry;
    }
    pdf += "trailer\n<< /Size " + Number(bodies.size() + 1) + " /Root 1 0 R >>\n";
  } else {
    // Rows of /W [1 4 2]: the kind, the offset, the generation; the
    // stream itself is the last object.
    offsets.push_back(xref);
    std::vector<std::string> rows = {std::string("\0\0\0\0\0\xFF\xFF", 7)};
    for (std::size_t offset : offsets) {
      std::string row(7, '\0');
      row[0] = 1;
      for (int b = 0; b < 4; ++b) row[1 + b] = static_cast<char>(offset >> (8 * (3 - b)));
      rows.push_back(row);
    }
    std::string data;
    std::string above(7, '\0');
    for (const std::string& row : rows) {
      if (!shape.predictor) {
        data += row;
        continue;
      }
      data += '\2';
      for (int b = 0; b < 7; ++b) data += static_cast<char>(row[b] - above[b]);
      above = row;
    }
    uLongf size = compressBound(data.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size());
    packed.resize(size);
    pdf += Number(offsets.size()) + " 0 obj\n<< /Type /XRef /Size " + Number(offsets.size() + 1) +
           " /W [1 4 2] /Root 1 0 R /Filter /FlateDecode " +
           (shape.predictor ? "/DecodeParms << /Predictor 12 /Columns 7 >> " : "") + "/Length " +
           Number(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n";
  }
  pdf += "startxref\n" + Number(xref) + "\n%%EOF\n";
  return pdf;
}

// Asks for a password ("secret", the standard handler's 40-bit key) before
// its pages can be read.
constexpr char kLockedPdf[] =
    "%PDF-1.4\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n"
    "4 0 obj\n<< /Filter /Standard /V 1 /R 2 /O <92fe0f4454ad4c9644693f33c07cb54f587dce1e2682fe9ecea6107a1ef630dd> "
    "/U <902d6c0d6b77adef97ca1c71e49308c613b917b2ad6ef711a0cb410737994360> /P -4 >>\nendobj\n"
    "xref\n0 5\n0000000000 65535 f \n0000000009 00000 n \n0000000058 00000 n \n0000000115 00000 n \n"
    "0000000186 00000 n \n"
    "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<30313233343536373839616263646566> "
    "<30313233343536373839616263646566>] >>\nstartxref\n381\n%%EOF\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// Bytes of another file, as a server's page after the PDF.
std::string OtherBytes(std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += "<html><body>Server busy, try again later.</body></html>\n";
  bytes.resize(size);
  return bytes;
}

TEST(WholePdfTest, OnlyAWholePdfTheReaderOpensWithoutErrorsCounts) {
  const std::string whole = kTestPdf;
  const std::string end = "%%EOF\n";
  const std::string pages = MakePdf({});
  struct Case {
    const char* label;
    std::string bytes;
    PdfCheck expected;
  };
  const Case cases[] = {
      {"a whole PDF", whole, PdfCheck::kWhole},
      {"ten pages", pages, PdfCheck::kWhole},
      {"its cross-reference as a stream", MakePdf({.stream = true}), PdfCheck::kWhole},
      {"as a stream of predicted rows", MakePdf({.stream = true, .predictor = true}), PdfCheck::kWhole},
      {"with padding after its end", whole + std::string(1000, '\n'), PdfCheck::kWhole},
      {"with three kilobytes of padding after its end", whole + std::string(1500, ' ') + std::string(1500, '\0'),
       PdfCheck::kWhole},
      {"its first half", whole.substr(0, whole.size() / 2), PdfCheck::kBroken},
      {"all but its end", whole.substr(0, whole.size() - end.size()), PdfCheck::kBroken},
      {"its first 30 % and its last 1,500 bytes",
       pages.substr(0, pages.size() * 3 / 10) + pages.substr(pages.size() - 1500), PdfCheck::kBroken},
      {"followed by 300 bytes of another file", pages + OtherBytes(300), PdfCheck::kBroken},
      {"followed by 3 KB of another file", pages + OtherBytes(3000), PdfCheck::kBroken},
      {"an entry pointing at the object before its own", MakePdf({.misplaced = 7}), PdfCheck::kBroken},
      {"a stream's entry pointing at the object before its own",
       MakePdf({.stream = true, .predictor = true, .misplaced = 7}), PdfCheck::kBroken},
      {"a trailer without its size, which the reader rebuilds", Replaced(whole, "/Size 4", "/Sise 4"),
       PdfCheck::kBroken},
      {"asking for a password", kLockedPdf, PdfCheck::kWhole},
      {"asking for a password, its cross-reference rebuilt", Replaced(kLockedPdf, "/Size 5", "/Sise 5"),
       PdfCheck::kBroken},
      {"a header and an end with nothing between", "%PDF-1.4\n%%EOF\n", PdfCheck::kBroken},
      {"a page", "<html>login first</html>", PdfCheck::kNotPdf},
      {"nothing", "", PdfCheck::kNotPdf},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPdfBytes(c.bytes), c.expected) << c.label;
}

// The cross-reference's own check reads the streams here, not only the
// tables: a row of it failing is no answer of the reader's.
TEST(WholePdfTest, TheCrossReferenceIsReadInEachForm) {
  struct Case {
    const char* label;
    PdfShape shape;
    CrossReference expected;
  };
  const Case cases[] = {
      {"a table", {}, CrossReference::kHolds},
      {"a stream", {.stream = true}, CrossReference::kHolds},
      {"a stream of predicted rows", {.stream = true, .predictor = true}, CrossReference::kHolds},
      {"a table pointing elsewhere", {.misplaced = 5}, CrossReference::kBroken},
      {"a stream pointing elsewhere", {.stream = true, .misplaced = 5}, CrossReference::kBroken},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckCrossReference(MakePdf(c.shape)), c.expected) << c.label;
}

// The reader's errors are counted for the read that made them: checks of
// broken files on other threads at the same time leave a whole one whole.
TEST(WholePdfTest, ChecksOnSeveralThreadsCountTheirOwnErrors) {
  const std::string whole = MakePdf({});
  // Its offsets hold; only the reader's errors tell.
  const std::string rebuilt = Replaced(whole, "/Size", "/Sise");
  ASSERT_EQ(CheckCrossReference(rebuilt), CrossReference::kHolds);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const bool broken = (t + i) % 2 == 0;
        if (CheckPdfBytes(broken ? rebuilt : whole) != (broken ? PdfCheck::kBroken : PdfCheck::kWhole)) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
