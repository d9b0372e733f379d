// A record page through the page scheme against plain libxslt doing the same
// work: a record document of realistic size (20 fields, an abstract of about
// 3 KB) rendered through one compiled style sheet. The scheme's run covers
// the whole request: splitting the address, choosing the handler, writing
// the document into a stream, the safe parse, the transformation with the
// program's extension functions registered and the page handed back; the
// plain run parses, applies and saves the same bytes with the same sheet.
//
// After the benchmarks, the two run side by side: 500 pages a side, five
// runs whose order alternates, the sheet compiled once for each side
// beforehand. The summary prints the medians, the machine's load and
// "record-page/plain warm ratio: <median>" (warm: each side made a page
// before the runs).
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <libxml/parser.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/XsltDisposal.h"
#include "Folivex/recordview/pages/XsltFileCache.h"
#include "Platform/MemoryStream.h"
#include "bench/Summary.h"

namespace {

constexpr const char* kSheet = R"X(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/">
<html><head><meta charset="utf-8"/><title><xsl:value-of select="ROOT/RECORD/FIELD[@NAME='Title']"/></title></head>
<body><table class="record">
<xsl:for-each select="ROOT/RECORD/FIELD">
<tr id="f{@ID}"><th><xsl:value-of select="@CAPTION"/></th><td><xsl:value-of select="."/></td></tr>
</xsl:for-each>
</table></body></html>
</xsl:template>
</xsl:stylesheet>)X";

std::string RecordDocument() {
  static const char* kNames[] = {"Title", "Author", "Journal", "Year", "Volume", "Issue", "Pages", "Keywords",
                                 "Abstract", "DOI", "ISSN", "Address", "Language", "Type", "Publisher",
                                 "Place", "Notes", "URL", "Accession", "Database"};
  std::string abstract;
  while (abstract.size() < 3000)
    abstract += "背景：研究慢性心力衰竭患者的药物治疗依从性及其影响因素。Methods: a cohort of 412 patients & controls <n=206>. ";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><RECORD>";
  for (int i = 0; i < 20; ++i) {
    const std::string value = i == 8 ? abstract : std::string("字段值 ") + kNames[i] + " value " + std::to_string(i * 37);
    std::string escaped;
    for (char c : value) escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    xml += "<FIELD ID=\"" + std::to_string(i + 1) + "\" NAME=\"" + kNames[i] + "\" CAPTION=\"" + kNames[i] + "\">" +
           escaped + "</FIELD>";
  }
  return xml + "</RECORD></ROOT>";
}

const std::string& Document() {
  static const std::string document = RecordDocument();
  return document;
}

// The record page's handler as the record view installs it, reduced to its
// document: the record's XML written into a stream and rendered.
class BenchRecordDisposal : public CXsltDisposal {
 public:
  using CXsltDisposal::CXsltDisposal;
  bool Process(std::string&) override {
    const std::string& xml = Document();
    CComPtr<IStream> stream(CMemoryStream::Create().Get());
    stream->Write(xml.data(), static_cast<ULONG>(xml.size()), nullptr);
    return Render("record.xslt", stream);
  }
};

std::filesystem::path SheetFolder() {
  static const std::filesystem::path folder = [] {
    const auto path = std::filesystem::temp_directory_path() / "folivex-record-view-bench";
    std::filesystem::create_directories(path);
    std::ofstream(path / "record.xslt") << kSheet;
    return path;
  }();
  return folder;
}

// One page through the scheme; its size, 0 when none came.
std::size_t SchemePage() {
  CComPtr<IStream> page;
  std::string mimeType;
  if (FAILED(StartDisposal("folivex://local/Literature?EdRecord=1", page, mimeType))) return 0;
  std::uint64_t size = 0;
  page->Seek(0, STREAM_SEEK_END, &size);
  return size;
}

void InstallScheme() {
  SetXsltFolder(SheetFolder());
  SetDisposalCreator("Literature", MakeDisposal<BenchRecordDisposal>);
}

// The same page through libxslt alone.
class PlainSheet {
 public:
  PlainSheet()
      : sheet_(xsltParseStylesheetDoc(
            xmlReadMemory(kSheet, static_cast<int>(strlen(kSheet)), "record.xslt", nullptr, 0))) {}
  ~PlainSheet() { xsltFreeStylesheet(sheet_); }
  PlainSheet(const PlainSheet&) = delete;
  PlainSheet& operator=(const PlainSheet&) = delete;

  std::size_t Page() const {
    const std::string& xml = Document();
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlDocPtr result = xsltApplyStylesheet(sheet_, doc, nullptr);
    xmlChar* out = nullptr;
    int length = 0;
    xsltSaveResultToString(&out, &length, result, sheet_);
    xmlFree(out);
    xmlFreeDoc(result);
    xmlFreeDoc(doc);
    return static_cast<std::size_t>(length);
  }

 private:
  xsltStylesheetPtr sheet_;
};

void BM_StartDisposal(benchmark::State& state) {
  InstallScheme();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = SchemePage();
    if (bytes == 0) state.SkipWithError("no page");
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}

void BM_PlainLibxslt(benchmark::State& state) {
  const PlainSheet sheet;
  size_t bytes = 0;
  for (auto _ : state) bytes = sheet.Page();
  state.counters["page_bytes"] = static_cast<double>(bytes);
}

int ComparePages() {
  constexpr int kPages = 500;
  InstallScheme();
  const PlainSheet sheet;
  // Both sides once before the runs: the scheme compiles its sheet on its
  // first page, the plain side did in its constructor.
  if (SchemePage() == 0 || sheet.Page() == 0) {
    std::fprintf(stderr, "no page\n");
    return 1;
  }
  const auto pages = [&](auto&& page) {
    long made = 0;
    for (int i = 0; i < kPages; ++i) made += page() > 0;
    return made;
  };
  std::vector<double> schemeMs, plainMs, ratios;
  for (int run = 0; run < 5; ++run) {
    const auto scheme = [&] { return pages(SchemePage); };
    const auto plain = [&] { return pages([&] { return sheet.Page(); }); };
    Bench::Side a, b;
    Bench::Alternate(
        run, [&] { a = Bench::Measure(scheme); }, [&] { b = Bench::Measure(plain); });
    if (a.count != kPages || b.count != kPages) {
      std::fprintf(stderr, "run %d: %ld pages through the scheme, %ld plain\n", run, a.count, b.count);
      return 1;
    }
    std::printf("run %d (%s first): scheme %.1f ms, plain %.1f ms\n", run, run % 2 == 0 ? "scheme" : "plain", a.ms,
                b.ms);
    schemeMs.push_back(a.ms);
    plainMs.push_back(b.ms);
    ratios.push_back(a.ms / b.ms);
  }
  std::printf("\nSummary: %d record pages a side, median of 5 runs, %s\n", kPages, Bench::LoadText().c_str());
  std::printf("  page scheme    %8.1f ms  %6.1f us a page\n", Bench::Median(schemeMs),
              Bench::Median(schemeMs) * 1e3 / kPages);
  std::printf("  plain libxslt  %8.1f ms  %6.1f us a page\n", Bench::Median(plainMs),
              Bench::Median(plainMs) * 1e3 / kPages);
  Bench::PrintRatio("record-page/plain warm", ratios);
  return 0;
}

BENCHMARK(BM_PlainLibxslt)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartDisposal)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const int result = ComparePages();
  CXsltFileCache::Free();
  return result;
}
