// Throughput of the import filters on one core, in records per second
// ("items_per_second"). The RIS filter is to read at least 20,000 records a
// second.
//
// ReadRisManyAuthors reads one record of 100,000 author lines; the time
// must grow in proportion to the lines, not with their square.
// WriteRalDeepFolders writes the folder list of trees 750 to 3,000 levels
// deep; its levels per second must stay level.
// SplitManyAuthorsPlain does the same work with the standard library alone
// (lines split, each author kept once in a hash set, joined by ";").
//
// After the benchmarks, two comparisons run side by side, five runs each
// whose order alternates, wall and whole-process CPU timed:
//   ris-read     the RIS reader on the 10,000 records against the standard
//                library splitting the same text into records of tag and
//                value pairs (continuation lines joined to their value);
//   ris-authors  the reader on the record of 100,000 authors against the
//                plain split above.
// The summary prints the medians, the machine's load and one line
// "<name>/plain warm ratio: <median>" per comparison (warm: the texts are
// made in memory before the runs).

#include "FolIO/import/RalFormat.h"
#include "FolIO/import/RisReader.h"
#include "Platform/MemoryStream.h"
#include "bench/Summary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kAuthors = 100000;

// A RIS export of the size a literature search gives, mixing an English
// database's records with a Chinese periodical site's.
const std::string& RisText()
{
    static const std::string text = [] {
        std::string ris;
        for (int i = 0; i < kRecords; ++i) {
            const std::string n = std::to_string(i);
            if (i % 2) {
                ris += "TY  - JOUR\nAU  - Smith, John A.\nAU  - Doe, Karen\nAU  - Miller, R.\n"
                       "TI  - Effects of treatment " + n + " on outcomes in a randomized controlled trial of adults\n"
                       "T2  - Journal of Clinical Investigation\nJ2  - J Clin Invest\nPY  - 2019/05/12/\n"
                       "VL  - 129\nIS  - 5\nSP  - 1901\nEP  - 1912\nSN  - 0021-9738\nLA  - eng\n"
                       "KW  - randomized controlled trial\nKW  - outcome\nKW  - adults\n"
                       "AB  - BACKGROUND: Several studies have examined the question. METHODS: We enrolled 240 adults\n"
                       "      and followed them for two years. RESULTS: The treatment lowered the rate of events.\n"
                       "DO  - 10.1172/JCI" + n + "\nUR  - https://example.org/article/" + n + "\nN1  - imported\nER  - \n\n";
            } else {
                ris += "TY - JOUR\nAU - 王晓明\nAU - 李红\nAD - 北京协和医院内分泌科\n"
                       "TI - 二甲双胍对2型糖尿病患者胰岛素抵抗的影响" + n + "\nJO - 中华内分泌代谢杂志\n"
                       "SN - 1000-6699\nPY - 2019\nVL - 35\nIS - 04\nSP - 289\nEP - 294\n"
                       "KW - 2型糖尿病;二甲双胍;胰岛素抵抗;\n"
                       "AB - 目的　探讨二甲双胍对2型糖尿病患者胰岛素抵抗的影响。方法　选取120例患者，\n"
                       "随机分为两组。结果　治疗后观察组HOMA-IR显著降低。\n"
                       "DO - 10.3760/cma.j.issn.1000-6699.2019.04." + n + "\nER - \n\n";
            }
        }
        return ris;
    }();
    return text;
}

const std::vector<FolIO::ImportRecord>& Records()
{
    static const std::vector<FolIO::ImportRecord> records = [] {
        std::vector<FolIO::ImportRecord> read = FolIO::RisReader().ReadText(RisText()).records;
        for (std::size_t i = 0; i < read.size(); ++i) {
            read[i].sourceId = static_cast<std::uint32_t>(i + 1);
            read[i].folderPaths = {{"导入", i % 2 ? "英文" : "中文"}};
        }
        return read;
    }();
    return records;
}

std::string RalText()
{
    auto stream = CMemoryStream::Create();
    FolIO::RalWriter writer(stream.Get(), FolIO::MakeRalPathString(Records()));
    for (const FolIO::ImportRecord& record : Records())
        writer.Write(record);
    writer.Finish();
    return std::string(stream->Bytes().begin(), stream->Bytes().end());
}

void ReadRis(benchmark::State& state)
{
    const std::string& text = RisText();
    for (auto _ : state) {
        FolIO::ImportResult result = FolIO::RisReader().ReadText(text);
        benchmark::DoNotOptimize(result.records.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ReadRis)->Unit(benchmark::kMillisecond);

void ReadRal(benchmark::State& state)
{
    const std::string text = RalText();
    for (auto _ : state) {
        FolIO::ImportResult result = FolIO::RalReader().ReadText(text);
        benchmark::DoNotOptimize(result.records.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ReadRal)->Unit(benchmark::kMillisecond);

void WriteRal(benchmark::State& state)
{
    Records();
    for (auto _ : state)
        benchmark::DoNotOptimize(RalText().size());
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(WriteRal)->Unit(benchmark::kMillisecond);

// The folder list of a tree `levels` deep as the tree describes it for an
// export, every folder's whole path (3,000 levels: 4.5 million names), put
// into a RAL file's "pathstring": the writer keeps 100 levels and must
// take time in proportion to the text, not to the levels cubed.
void WriteRalDeepFolders(benchmark::State& state)
{
    const auto levels = static_cast<int>(state.range(0));
    std::string pathString = "Count=1;", path;
    for (int level = 1; level <= levels; ++level) {
        path += "\\d" + std::to_string(level);
        pathString += path + (level == levels ? ":1;" : ":;");
    }
    for (auto _ : state) {
        auto stream = CMemoryStream::Create();
        FolIO::RalWriter writer(stream.Get(), pathString);
        writer.Finish();
        benchmark::DoNotOptimize(stream->Bytes().size());
    }
    state.SetItemsProcessed(state.iterations() * levels);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pathString.size()));
}
BENCHMARK(WriteRalDeepFolders)->Arg(750)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond);

// One record with 100,000 authors, as a whole research consortium's paper
// gives it, each a different name.
const std::string& ManyAuthorsText()
{
    static const std::string text = [] {
        std::string ris = "TY  - JOUR\nTI  - A consortium paper\n";
        for (int i = 0; i < kAuthors; ++i)
            ris += "AU  - Author" + std::to_string(i) + ", Given A.\n";
        return ris + "ER  - \n";
    }();
    return text;
}

void ReadRisManyAuthors(benchmark::State& state)
{
    const std::string& text = ManyAuthorsText();
    for (auto _ : state) {
        FolIO::ImportResult result = FolIO::RisReader().ReadText(text);
        if (result.records.size() != 1 || result.records[0].Get("Author").size() < kAuthors)
            state.SkipWithError("authors missing");
        benchmark::DoNotOptimize(result.records.data());
    }
    state.SetItemsProcessed(state.iterations() * kAuthors);
}
BENCHMARK(ReadRisManyAuthors)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// The authors of the record joined by ";", each once, by the standard
// library alone.
std::size_t SplitAuthorsPlain(const std::string& text)
{
    std::unordered_set<std::string_view> seen;
    std::string authors;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line(text.data() + pos, end - pos);
        if (line.starts_with("AU  - ") && seen.insert(line.substr(6)).second) {
            if (!authors.empty())
                authors += ';';
            authors += line.substr(6);
        }
        pos = end + 1;
    }
    return seen.size();
}

void SplitManyAuthorsPlain(benchmark::State& state)
{
    const std::string& text = ManyAuthorsText();
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitAuthorsPlain(text));
    state.SetItemsProcessed(state.iterations() * kAuthors);
}
BENCHMARK(SplitManyAuthorsPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// The plain floor of reading RIS: lines split at CR and LF, "XX  - value"
// (or "XX - value") kept as tag and value, a line without a tag joined to
// the value before it, a record ended by ER. Returns the records.
long SplitRisPlain(const std::string& text)
{
    using Record = std::vector<std::pair<std::string, std::string>>;
    std::vector<Record> records;
    Record record;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (line.empty())
            continue;
        const std::string_view rest = line.size() > 2 ? line.substr(2) : std::string_view();
        const bool tagged = line.size() >= 4 && std::isupper(static_cast<unsigned char>(line[0])) &&
                            std::isalnum(static_cast<unsigned char>(line[1])) &&
                            (rest.starts_with("  -") || rest.starts_with(" -"));
        if (!tagged) {
            if (!record.empty())
                record.back().second.append(" ").append(line);
            continue;
        }
        const std::string_view tag = line.substr(0, 2);
        const std::size_t dash = line.find('-', 2);
        std::string_view value = line.substr(std::min(dash + 1, line.size()));
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (tag == "ER") {
            records.push_back(std::move(record));
            record.clear();
            continue;
        }
        record.emplace_back(tag, value);
    }
    return static_cast<long>(records.size());
}

// Reader and plain floor side by side; prints the run lines and returns
// the ratios of the runs (reader / plain, wall).
template <typename Reader, typename Plain>
std::vector<double> Compare(const char* name, long expected, Reader&& reader, Plain&& plain)
{
    std::vector<double> readerMs, plainMs, readerCpu, plainCpu, ratios;
    for (int run = 0; run < 5; ++run) {
        Bench::Side a, b;
        Bench::Alternate(
            run, [&] { a = Bench::Measure(reader); }, [&] { b = Bench::Measure(plain); });
        if (a.count != expected || b.count != expected) {
            std::fprintf(stderr, "%s run %d: the reader gave %ld, the plain split %ld, not %ld\n", name, run, a.count,
                         b.count, expected);
            std::exit(1);
        }
        readerMs.push_back(a.ms);
        plainMs.push_back(b.ms);
        readerCpu.push_back(a.cpuMs);
        plainCpu.push_back(b.cpuMs);
        ratios.push_back(a.ms / b.ms);
    }
    std::printf("  %-12s reader %8.1f ms (cpu %8.1f)  plain %8.1f ms (cpu %8.1f)\n", name, Bench::Median(readerMs),
                Bench::Median(readerCpu), Bench::Median(plainMs), Bench::Median(plainCpu));
    return ratios;
}

void PrintSummary()
{
    std::printf("\nSummary: median of 5 runs, order alternating, %s\n", Bench::LoadText().c_str());
    const std::vector<double> read = Compare(
        "ris-read", kRecords, [] { return static_cast<long>(FolIO::RisReader().ReadText(RisText()).records.size()); },
        [] { return SplitRisPlain(RisText()); });
    const std::vector<double> authors = Compare(
        "ris-authors", kAuthors,
        [] {
            const FolIO::ImportResult result = FolIO::RisReader().ReadText(ManyAuthorsText());
            if (result.records.size() != 1)
                return 0L;
            const std::string_view joined = result.records[0].Get("Author");
            long names = 0;
            for (std::size_t at = joined.find("Author"); at != std::string_view::npos; at = joined.find("Author", at + 1))
                ++names;
            return names;
        },
        [] { return static_cast<long>(SplitAuthorsPlain(ManyAuthorsText())); });
    Bench::PrintRatio("ris-read/plain warm", read);
    Bench::PrintRatio("ris-authors/plain warm", authors);
}

} // namespace

int main(int argc, char** argv)
{
    setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
