// How fast an import stores a file's records into a new database.
//
//   importmanage_bench [--benchmark_filter=...]
//
// A 10,000-record RIS file and the RAL file of the same records, with the
// sizes of real journal articles (a title of about 100 characters, four
// authors, journal, year, volume, issue, pages, ISSN, keywords, a DOI and an
// abstract of about 900 characters), are imported through an import task,
// the way the program imports a file handed to it: read by the filter,
// stored in one transaction into a database made from the template for
// each run. records/s is the rate of the whole import, reading included;
// making the database is not timed. RIS must stay above 20,000 records/s on
// one core.

#include "FolIO/DatabaseFile.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/import/RalFormat.h"
#include "FolIO/import/RisReader.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int kRecords = 10000;

const std::vector<std::string> kWords = {
    "hypertension", "diabetes", "patients", "clinical", "study", "analysis", "treatment", "outcome",
    "randomized", "controlled", "trial", "cohort", "elderly", "children", "intervention", "follow-up",
    "risk", "factors", "evaluation", "surgery", "postoperative", "complications", "chronic", "acute",
    "heart", "failure", "coronary", "stroke", "cancer", "chemotherapy", "prognosis", "expression"};
const std::vector<std::string> kNames = {"Smith, John", "Johnson, Mary", "Williams, Robert", "Brown, Karen",
                                         "Wang, Xin",   "Li, Ying",      "Zhang, Hua",       "Chen, Qiang"};
const std::vector<std::string> kJournals = {"The Lancet", "N Engl J Med", "JAMA", "BMJ", "Circulation"};

std::filesystem::path WorkFolder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("folivex-importmanage-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::string Words(std::mt19937& random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + kWords[random() % kWords.size()];
    return text;
}

std::string RisText()
{
    std::mt19937 random(20240601);
    std::string text;
    for (int i = 0; i < kRecords; ++i) {
        text += "TY  - JOUR\r\nTI  - " + Words(random, 13) + "\r\n";
        for (int a = 0; a < 4; ++a)
            text += "AU  - " + kNames[random() % kNames.size()] + "\r\n";
        text += "JO  - " + kJournals[random() % kJournals.size()] + "\r\nPY  - " + std::to_string(1990 + random() % 35) +
                "\r\nVL  - " + std::to_string(1 + random() % 80) + "\r\nIS  - " + std::to_string(1 + random() % 12) +
                "\r\nSP  - 101\r\nEP  - 109\r\nSN  - 0140-6736\r\n";
        for (int k = 0; k < 3; ++k)
            text += "KW  - " + Words(random, 2) + "\r\n";
        text += "DO  - 10.1016/S0140-6736(" + std::to_string(i) + ")\r\nAB  - " + Words(random, 110) + "\r\nER  - \r\n\r\n";
    }
    return text;
}

// The two sources, written once per run of the program.
const std::filesystem::path& SourceFile(bool ral)
{
    static const std::filesystem::path ris = [] {
        const auto path = WorkFolder() / "records.ris";
        std::ofstream(path, std::ios::binary) << RisText();
        return path;
    }();
    static const std::filesystem::path ralFile = [] {
        FolIO::ImportResult read = FolIO::RisReader().ReadText(RisText());
        for (std::size_t i = 0; i < read.records.size(); ++i)
            read.records[i].sourceId = static_cast<std::uint32_t>(i + 1);
        auto stream = CMemoryStream::Create();
        FolIO::RalWriter writer(stream, FolIO::MakeRalPathString(read.records));
        for (const FolIO::ImportRecord& record : read.records)
            writer.Write(record);
        writer.Finish();
        const auto path = WorkFolder() / "records.ral";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream->Bytes().data()), static_cast<std::streamsize>(stream->Bytes().size()));
        return path;
    }();
    return ral ? ralFile : ris;
}

void ImportFile(benchmark::State& state, bool ral)
{
    const std::filesystem::path source = SourceFile(ral);
    CComPtr<ITemplates> templates;
    ThrowIfFailed(CreateInstance(CLSID_Templates, &templates));
    ThrowIfFailed(templates->Load(Variant(std::string(FOLIVEX_PROGRAM_FOLDER "/Template.xml"))));
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto databasePath = WorkFolder() / ("import" + std::to_string(++run) + ".fvd");
        FolIO::CreateDatabaseFromTemplate(FOLIVEX_PROGRAM_FOLDER "/NewUserTab.fvt", databasePath.string());
        CComPtr<IUserTable> db;
        ThrowIfFailed(CreateInstance(CLSID_UserTable, &db));
        ThrowIfFailed(db->Open(databasePath.string(), ""));
        CComPtr<IImportManage> manage;
        ThrowIfFailed(CreateInstance(CLSID_ImportManage, &manage));
        ThrowIfFailed(manage->SetTemplates(templates));
        state.ResumeTiming();

        CComPtr<IPluginTask> task;
        ThrowIfFailed(manage->CreateTask(Variant(ral ? FolIO::kRalFilterId.data() : FolIO::kRisFilterId.data()), db, &task));
        ThrowIfFailed(task->SetMode(kTaskModeImport));
        ThrowIfFailed(task->PutValue(std::string(TaskValue::kSourceType), Variant(kSourceFile)));
        ThrowIfFailed(task->PutValue(std::string(TaskValue::kFileName), Variant(source.string())));
        ThrowIfFailed(task->Run(kAllRecords));
        std::int32_t count = 0;
        task->GetImportedCount(&count);
        if (count != kRecords)
            state.SkipWithError("not every record was imported");
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRecords,
                                                     benchmark::Counter::kIsRate);
}

void BM_ImportRis(benchmark::State& state)
{
    ImportFile(state, false);
}

void BM_ImportRal(benchmark::State& state)
{
    ImportFile(state, true);
}

BENCHMARK(BM_ImportRis)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ImportRal)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(WorkFolder(), ignored);
    return 0;
}
