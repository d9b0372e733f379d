// Throughput of the import filters on one core, in records per second
// ("items_per_second"). The RIS filter is to read at least 20,000 records a
// second.
//
// ReadRisManyAuthors reads one record of 100,000 author lines; the time
// must grow in proportion to the lines, not with their square.
// SplitManyAuthorsPlain does the same work with the standard library alone
// (lines split, each author kept once in a hash set, joined by ";"); the
// summary at the end sets the medians of the two side by side.

#include "FolIO/import/RalFormat.h"
#include "FolIO/import/RisReader.h"
#include "Platform/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kAuthors = 100000;

// Wall and CPU seconds per iteration of each repetition, by benchmark, for
// the summary: the machine may be busy, and the CPU time shows the work.
struct Run {
    double wall;
    double cpu;
};
std::map<std::string, std::vector<Run>> runs;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class RunClock {
public:
    explicit RunClock(const char* name) : name_(name), wall_(std::chrono::steady_clock::now()), cpu_(ThreadCpuSeconds())
    {
    }
    void Stop(const benchmark::State& state)
    {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_;
        const auto iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        runs[name_].push_back({wall.count() / iterations, (ThreadCpuSeconds() - cpu_) / iterations});
    }

private:
    const char* name_;
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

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
    RunClock clock("ReadRisManyAuthors");
    for (auto _ : state) {
        FolIO::ImportResult result = FolIO::RisReader().ReadText(text);
        if (result.records.size() != 1 || result.records[0].Get("Author").size() < kAuthors)
            state.SkipWithError("authors missing");
        benchmark::DoNotOptimize(result.records.data());
    }
    clock.Stop(state);
    state.SetItemsProcessed(state.iterations() * kAuthors);
}
BENCHMARK(ReadRisManyAuthors)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

void SplitManyAuthorsPlain(benchmark::State& state)
{
    const std::string& text = ManyAuthorsText();
    RunClock clock("SplitManyAuthorsPlain");
    for (auto _ : state) {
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
        benchmark::DoNotOptimize(authors.data());
    }
    clock.Stop(state);
    state.SetItemsProcessed(state.iterations() * kAuthors);
}
BENCHMARK(SplitManyAuthorsPlain)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

double Median(const std::vector<Run>& values, double Run::*member)
{
    std::vector<double> sorted;
    for (const Run& run : values)
        sorted.push_back(run.*member);
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

void PrintSummary()
{
    const auto reader = runs.find("ReadRisManyAuthors");
    const auto plain = runs.find("SplitManyAuthorsPlain");
    if (reader == runs.end() || plain == runs.end())
        return;
    std::printf("\none record of %d author lines, median of %zu runs (ms):\n", kAuthors, reader->second.size());
    std::printf("%8s %12s %16s %8s\n", "", "RIS reader", "plain library", "ratio");
    for (const auto& [label, member] : {std::pair{"wall", &Run::wall}, std::pair{"cpu", &Run::cpu}}) {
        const double readerMs = Median(reader->second, member) * 1e3;
        const double plainMs = Median(plain->second, member) * 1e3;
        std::printf("%8s %12.1f %16.1f %8.1f\n", label, readerMs, plainMs, plainMs > 0 ? readerMs / plainMs : 0);
    }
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
