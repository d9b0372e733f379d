// How fast the engine makes and reads a large literature database.
//
//   folio_bench [--benchmark_filter=...]
//
// A generator writes N records with the sizes of real ones (Chinese and
// English titles, author lists, journals, abstracts of 1-2 KB) into a
// database made from the template. The read benchmarks load every record's
// 62 list columns joined with its note, as the literature list does on each
// folder change: once through the engine's ExecuteForEach on a worker
// connection and once through the plain SQLite API, with the same work per
// value. The engine's read must stay within 1.3 times the plain one.

#include "FolIO/DatabaseFile.h"
#include "FolIO/SqlDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <clocale>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* kListSelect =
    "SELECT Literature.LIID,Literature.ReadStatus,Literature.ModifyTime,Literature.CreateTime,Literature.ReadTime,"
    "Literature.LITag,Literature.Type,Literature.Title,Literature.TITrans,Literature.Abstract,Literature.ABTrans,"
    "Literature.Theme,Literature.ThemeTrans,Literature.Keyword,Literature.KWTrans,Literature.Author,"
    "Literature.AuthorTrans,Literature.AuthorAddress,Literature.EMail,Literature.AuthorIntro,Literature.Editor,"
    "Literature.EditorTrans,Literature.Magazine,Literature.MagazineAB,Literature.MagazineAlias,"
    "Literature.MagazineTrans,Literature.PubYear,Literature.TotalVol,Literature.Vol,Literature.Issue,"
    "Literature.PageNum,Literature.TotalPage,Literature.Version,Literature.PubPlace,Literature.PubPlaceTrans,"
    "Literature.Publisher,Literature.PublisherTrans,Literature.PubDate,Literature.City,Literature.Translator,"
    "Literature.WorksType,Literature.Language,Literature.PubType,Literature.CarrierType,Literature.PubPeriod,"
    "Literature.AccessTime,Literature.DBName,Literature.DBProvider,Literature.Refs,Literature.ISSN,"
    "Literature.AccessNum,Literature.Label,Literature.Custom1,Literature.Custom2,Literature.Custom3,"
    "Literature.Custom4,Literature.Custom5,Literature.DOI,Literature.BerefCount,Literature.RefCount,"
    "Literature.Remark,Note.Content FROM Literature LEFT JOIN Note ON Literature.NOID=Note.NOID "
    "WHERE Literature.LIID IN (SELECT FolderNexus.LIID FROM FolderNexus WHERE FolderNexus.FOID=2)";

const std::vector<std::string> kChineseWords = {
    "高血压", "糖尿病", "患者", "临床", "研究", "分析", "治疗", "效果", "观察", "老年", "儿童", "护理", "干预",
    "随访", "影响", "因素", "评价", "手术", "术后", "并发症", "慢性", "急性", "心力衰竭", "冠心病", "脑卒中",
    "肿瘤", "化疗", "预后", "相关性", "机制", "表达", "检测", "诊断", "价值", "回顾性", "前瞻性", "多中心"};
const std::vector<std::string> kEnglishWords = {
    "hypertension", "diabetes", "patients", "clinical", "study", "analysis", "treatment", "outcome",
    "randomized", "controlled", "trial", "cohort", "elderly", "children", "intervention", "follow-up",
    "risk", "factors", "evaluation", "surgery", "postoperative", "complications", "chronic", "acute",
    "heart", "failure", "coronary", "stroke", "cancer", "chemotherapy", "prognosis", "expression"};
const std::vector<std::string> kChineseNames = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄勇",
                                                "周杰", "吴霞", "徐涛", "孙丽", "马超", "朱红", "胡军", "郭燕"};
const std::vector<std::string> kEnglishNames = {"Smith J", "Johnson M", "Williams R", "Brown K", "Jones A",
                                                "Garcia L", "Miller D", "Davis S", "Wang X", "Li Y",
                                                "Zhang H", "Chen Q", "Kim S", "Lee J", "Müller T", "Rossi P"};
const std::vector<std::string> kChineseJournals = {"中华医学杂志", "中华内科杂志", "中国循环杂志",
                                                   "中华护理杂志", "中华外科杂志", "中国全科医学"};
const std::vector<std::string> kEnglishJournals = {"The Lancet", "N Engl J Med", "JAMA", "BMJ",
                                                   "Circulation", "Diabetes Care"};

class RecordGenerator {
public:
    std::string Pick(const std::vector<std::string>& words) { return words[random_() % words.size()]; }
    int Between(int low, int high) { return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1)); }

    std::string Phrase(const std::vector<std::string>& words, int count, const char* separator)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? separator : "") + Pick(words);
        return text;
    }

    // Words until the text has at least `bytes` bytes.
    std::string Text(const std::vector<std::string>& words, std::size_t bytes, const char* separator)
    {
        std::string text;
        while (text.size() < bytes)
            text += (text.empty() ? "" : separator) + Pick(words);
        return text;
    }

    SqlParams Record(long index)
    {
        const bool chinese = index % 2 == 0;
        const auto& words = chinese ? kChineseWords : kEnglishWords;
        const char* blank = chinese ? "" : " ";
        const int year = Between(1995, 2024);
        return {
            Variant("{041D4F77-279E-4405-0002-4388361B9CFF}"),
            Variant(Phrase(words, Between(6, 14), blank)),
            Variant(chinese ? Phrase(kEnglishWords, Between(6, 12), " ") : std::string()),
            Variant(Text(words, static_cast<std::size_t>(Between(1024, 2048)), chinese ? "，" : " ")),
            Variant(Phrase(words, Between(3, 6), ";")),
            Variant(Phrase(chinese ? kChineseNames : kEnglishNames, Between(2, 8), ";")),
            Variant(Pick(chinese ? kChineseJournals : kEnglishJournals)),
            Variant(year),
            Variant(std::to_string(Between(1, 60))),
            Variant(std::to_string(Between(1, 12))),
            Variant(std::to_string(Between(1, 900)) + "-" + std::to_string(Between(901, 999))),
            Variant(std::to_string(Between(1000, 9999)) + "-" + std::to_string(Between(1000, 9999))),
            Variant("10." + std::to_string(Between(1000, 9999)) + "/j." + std::to_string(index)),
            Variant(chinese ? "中文" : "English"),
            Variant(Variant::Date(36000.0 + index % 9000)),
        };
    }

private:
    std::mt19937 random_{20240601};
};

constexpr const char* kInsert =
    "INSERT INTO Literature(Type,Title,TITrans,Abstract,Keyword,Author,Magazine,PubYear,Vol,Issue,PageNum,ISSN,DOI,"
    "Language,CreateTime) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

std::filesystem::path BenchFolder()
{
    const auto folder = std::filesystem::temp_directory_path() / "folio_bench";
    std::filesystem::create_directories(folder);
    return folder;
}

// Makes a database of `records` records through the engine, in one
// transaction, every record in folder 2 and every tenth with a note.
void MakeDatabase(const std::filesystem::path& path, long records)
{
    std::filesystem::remove(path);
    FolIO::CreateDatabaseFromTemplate(FOLIVEX_USER_TEMPLATE, path.string());
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    const SqlConnection db{CComPtr<ISqlDatabase>(database)};
    RecordGenerator generator;
    SqlTransaction transaction(db);
    for (long i = 0; i < records; ++i) {
        db.Execute(kInsert, generator.Record(i));
        const std::int64_t liid = db.LastInsertId();
        db.Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(2,?)", {Variant(liid)});
        if (i % 10 == 0) {
            db.Execute("INSERT INTO Note(LIID,Content) VALUES(?,?)", {Variant(liid), Variant("笔记：值得细读。")});
            db.Execute("UPDATE Literature SET NOID=? WHERE LIID=?", {Variant(db.LastInsertId()), Variant(liid)});
        }
    }
    transaction.Commit();
    database->Close();
}

// The database of a size, made once per run.
const std::filesystem::path& SharedDatabase(long records)
{
    static std::map<long, std::filesystem::path> made;
    auto found = made.find(records);
    if (found == made.end()) {
        const auto path = BenchFolder() / ("read-" + std::to_string(records) + ".fvd");
        MakeDatabase(path, records);
        found = made.emplace(records, path).first;
    }
    return found->second;
}

// The same work per value in both readers: what a list row keeps.
struct RowSink {
    std::size_t bytes = 0;
    long rows = 0;

    void Take(int columns, const char* const* values, const int* lengths)
    {
        for (int i = 0; i < columns; ++i)
            if (values[i])
                bytes += static_cast<std::size_t>(lengths[i]) + static_cast<unsigned char>(values[i][0]);
        ++rows;
    }
};

void BM_CreateDatabase(benchmark::State& state)
{
    const auto path = BenchFolder() / "create.fvd";
    for (auto _ : state)
        MakeDatabase(path, state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}

void BM_ReadListEngine(benchmark::State& state)
{
    const auto& path = SharedDatabase(state.range(0));
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    CComPtr<ISqlDatabase> worker;
    ThrowIfFailed(database->OpenWorkerConnection(&worker), ISqlDatabase::kIID);
    const SqlRowCallback row = [](void* context, int columns, const char* const* values, const int* lengths) {
        static_cast<RowSink*>(context)->Take(columns, values, lengths);
        return 1;
    };
    for (auto _ : state) {
        RowSink sink;
        ThrowIfFailed(worker->ExecuteForEach(kListSelect, row, &sink), ISqlDatabase::kIID);
        benchmark::DoNotOptimize(sink.bytes);
        if (sink.rows != state.range(0))
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadListPlainSqlite(benchmark::State& state)
{
    const auto& path = SharedDatabase(state.range(0));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kListSelect, -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        std::vector<const char*> values(static_cast<std::size_t>(columns));
        std::vector<int> lengths(static_cast<std::size_t>(columns));
        RowSink sink;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                values[static_cast<std::size_t>(i)] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                lengths[static_cast<std::size_t>(i)] = sqlite3_column_bytes(stmt, i);
            }
            sink.Take(columns, values.data(), lengths.data());
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(sink.bytes);
        if (sink.rows != state.range(0))
            state.SkipWithError("rows missing");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CreateDatabase)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListEngine)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadListPlainSqlite)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(BenchFolder());
    return 0;
}
