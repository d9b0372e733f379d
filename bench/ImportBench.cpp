// Throughput of the import filters on one core, in records per second
// ("items_per_second"). The RIS filter is to read at least 20,000 records a
// second.

#include "FolIO/import/RalFormat.h"
#include "FolIO/import/RisReader.h"
#include "Platform/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 10000;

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

} // namespace

int main(int argc, char** argv)
{
    setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
