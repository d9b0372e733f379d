// How fast an import stores a file of realistic records, beside a plain
// floor doing the same work with the standard library and SQLite.
//
//   importmanage_bench [records] [runs]        (defaults 20000 and 5)
//
// The RIS file is generated once per run of the program, always the same:
// records of 2-3 KB with CRLF lines, a third of them Chinese with their
// translated titles, 3-12 authors, two to four addresses, a journal,
// volume, issue, pages, ISSN, keywords, a structured abstract, a DOI and its
// address (an attachment link), and a note in every tenth. Each run makes
// two fresh databases from the template (not timed) and times, in an order
// that alternates from run to run:
//   import  an import task of the RIS filter reading the file into the
//           default folder, as the program imports a file handed to it;
//   plain   std::getline splitting the same file into tags, and the SQLite
//           C API storing the same rows (records, notes, attachment links)
//           and folder links in one transaction on a connection of its own.
// Wall and whole-process CPU time are taken, and the resident memory's
// growth during each side (sampled every 5 ms). The summary prints the
// medians of the times, the highest growth, the machine's load and the lines "import/plain ratio: <median>"
// (wall) and "import/plain cpu ratio: <median>".

#include "FolIO/DatabaseFile.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "bench/Summary.h"

#include <sqlite3.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::vector<std::string> kWords = {
    "hypertension", "diabetes", "patients", "clinical", "study", "analysis", "treatment", "outcome",
    "randomized", "controlled", "trial", "cohort", "elderly", "children", "intervention", "follow-up",
    "risk", "factors", "evaluation", "surgery", "postoperative", "complications", "chronic", "acute",
    "heart", "failure", "coronary", "stroke", "cancer", "chemotherapy", "prognosis", "expression",
    "with", "of", "the", "in", "and", "among", "versus", "associated"};
const std::vector<std::string> kChineseWords = {
    "高血压", "糖尿病", "患者", "临床", "研究", "分析", "治疗", "疗效", "随机", "对照", "老年", "儿童",
    "干预", "随访", "危险因素", "评价", "手术", "术后", "并发症", "慢性", "急性", "心力衰竭", "冠心病",
    "脑卒中", "肺癌", "化疗", "预后", "表达", "的", "及其", "对", "影响", "观察", "应用"};
const std::vector<std::string> kNames = {"Smith, John",    "Johnson, Mary", "Williams, Robert", "Brown, Karen",
                                         "Garcia, Maria",  "Miller, David", "Wang, Xin",        "Li, Ying",
                                         "Zhang, Hua",     "Chen, Qiang",   "Mueller, Hans",    "Rossi, Marco"};
const std::vector<std::string> kChineseNames = {"王伟", "李娜", "张敏", "刘洋", "陈静", "杨帆",
                                                "赵磊", "黄丽", "周杰", "吴刚", "徐明", "孙婷"};
const std::vector<std::string> kJournals = {"The Lancet", "N Engl J Med", "JAMA", "BMJ", "Circulation",
                                            "Journal of Clinical Oncology", "Diabetes Care"};
const std::vector<std::string> kChineseJournals = {"中华医学杂志", "中华内科杂志", "中国循环杂志", "中华肿瘤杂志",
                                                   "中国实用内科杂志"};
const std::vector<std::string> kAddresses = {
    "Department of Cardiology, Massachusetts General Hospital, Boston, MA 02114, USA",
    "Division of Endocrinology, University of Toronto, Toronto, ON M5S 1A8, Canada",
    "Institute of Clinical Medicine, Karolinska Institutet, 171 77 Stockholm, Sweden",
    "School of Public Health, Peking University Health Science Center, Beijing 100191, China"};
const std::vector<std::string> kChineseAddresses = {"北京大学第一医院心内科，北京 100034",
                                                    "复旦大学附属中山医院内分泌科，上海 200032",
                                                    "中山大学肿瘤防治中心，广州 510060",
                                                    "四川大学华西医院神经内科，成都 610041"};

std::filesystem::path WorkFolder()
{
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("folivex-importmanage-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

std::string Pick(std::mt19937& random, const std::vector<std::string>& from)
{
    return from[random() % from.size()];
}

std::string Words(std::mt19937& random, int count, bool chinese)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += chinese ? Pick(random, kChineseWords) : (i ? " " : "") + Pick(random, kWords);
    return text;
}

std::string Line(const char* tag, const std::string& value)
{
    return std::string(tag) + "  - " + value + "\r\n";
}

std::string RisRecord(std::mt19937& random, long index)
{
    const bool chinese = index % 3 == 2;
    std::string text = Line("TY", "JOUR");
    if (chinese) {
        text += Line("TI", Words(random, 12, true));
        text += Line("TT", Words(random, 14, false));
    } else {
        text += Line("TI", Words(random, 12 + static_cast<int>(random() % 8), false));
    }
    const int authors = 3 + static_cast<int>(random() % 10);
    for (int a = 0; a < authors; ++a)
        text += Line("AU", Pick(random, chinese ? kChineseNames : kNames));
    const int addresses = 2 + static_cast<int>(random() % 3);
    for (int a = 0; a < addresses; ++a)
        text += Line("AD", Pick(random, chinese ? kChineseAddresses : kAddresses));
    text += Line("JO", Pick(random, chinese ? kChineseJournals : kJournals));
    text += Line("PY", std::to_string(1990 + random() % 35));
    text += Line("VL", std::to_string(1 + random() % 80));
    text += Line("IS", std::to_string(1 + random() % 12));
    const long first = 1 + static_cast<long>(random() % 900);
    text += Line("SP", std::to_string(first)) + Line("EP", std::to_string(first + 3 + random() % 12));
    text += Line("SN", "0140-6736");
    for (int k = 0; k < 5; ++k)
        text += Line("KW", Words(random, chinese ? 1 : 2, chinese));
    if (chinese) {
        text += Line("AB", "目的：" + Words(random, 45, true) + "。方法：" + Words(random, 75, true) + "。结果：" +
                               Words(random, 70, true) + "。结论：" + Words(random, 35, true) + "。");
    } else {
        const int size = 30 + static_cast<int>(random() % 25);
        text += Line("AB", "BACKGROUND: " + Words(random, size, false) + ". METHODS: " + Words(random, size * 2, false) +
                               ". RESULTS: " + Words(random, size * 2, false) +
                               ". CONCLUSIONS: " + Words(random, size, false) + ".");
    }
    const std::string doi = "10.1016/j.jcm." + std::to_string(2000 + index % 25) + "." + std::to_string(index);
    text += Line("DO", doi) + Line("UR", "https://doi.org/" + doi);
    if (index % 10 == 0)
        text += Line("N1", "Read for the review; " + Words(random, 20, chinese));
    return text + "ER  - \r\n\r\n";
}

std::filesystem::path SourceFile(long records, double* averageBytes)
{
    const auto path = WorkFolder() / "records.ris";
    std::mt19937 random(20240601);
    std::ofstream out(path, std::ios::binary);
    std::size_t bytes = 0;
    for (long i = 0; i < records; ++i) {
        const std::string record = RisRecord(random, i);
        bytes += record.size();
        out << record;
    }
    *averageBytes = static_cast<double>(bytes) / static_cast<double>(records);
    return path;
}

std::filesystem::path FreshDatabase(const char* name)
{
    const auto path = WorkFolder() / name;
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path.string() + side);
    FolIO::CreateDatabaseFromTemplate(FOLIVEX_PROGRAM_FOLDER "/NewUserTab.fvt", path.string());
    return path;
}

long ImportThroughTask(const std::filesystem::path& database, const std::filesystem::path& source,
                       ITemplates* templates)
{
    CComPtr<IUserTable> db;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &db));
    ThrowIfFailed(db->Open(database.string(), ""));
    CComPtr<IImportManage> manage;
    ThrowIfFailed(CreateInstance(CLSID_ImportManage, &manage));
    ThrowIfFailed(manage->SetTemplates(templates));
    CComPtr<IPluginTask> task;
    ThrowIfFailed(manage->CreateTask(Variant(FolIO::kRisFilterId.data()), db, &task));
    ThrowIfFailed(task->SetMode(kTaskModeImport));
    ThrowIfFailed(task->PutValue(std::string(TaskValue::kSourceType), Variant(kSourceFile)));
    ThrowIfFailed(task->PutValue(std::string(TaskValue::kFileName), Variant(source.string())));
    ThrowIfFailed(task->Run(kAllRecords));
    std::int32_t count = 0;
    task->GetImportedCount(&count);
    return count;
}

// The plain floor's statements, prepared once per run.
class PlainStore {
public:
    explicit PlainStore(const std::filesystem::path& path)
    {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        Exec("BEGIN");
        record_ = Prepare("INSERT INTO Literature(Type,ModifyTime,CreateTime,Title,TITrans,Author,AuthorAddress,"
                          "Magazine,PubYear,Vol,Issue,PageNum,ISSN,Keyword,Abstract,DOI) "
                          "VALUES('{00000000-0000-0000-0000-000000000000}',46000,46000,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        note_ = Prepare("INSERT INTO Note(LIID,Content) VALUES(?,?)");
        noteId_ = Prepare("UPDATE Literature SET NOID=? WHERE LIID=?");
        link_ = Prepare("INSERT INTO Adjunct(LIID,Title,Link,Tag) VALUES(?,?,?,1)");
        folder_ = Prepare("INSERT INTO FolderNexus(FOID,LIID) VALUES(2,?)");
    }
    ~PlainStore()
    {
        for (sqlite3_stmt* statement : {record_, note_, noteId_, link_, folder_})
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    void Store(std::map<std::string, std::string>& fields)
    {
        static const char* const kColumns[] = {"TI", "TT", "AU", "AD", "JO", "PY", "VL",
                                               "IS", "SP", "SN", "KW", "AB", "DO"};
        int at = 1;
        for (const char* tag : kColumns) {
            const std::string& value = fields[tag];
            sqlite3_bind_text(record_, at++, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        }
        Step(record_);
        const sqlite3_int64 liid = sqlite3_last_insert_rowid(db_);
        if (const auto note = fields.find("N1"); note != fields.end()) {
            sqlite3_bind_int64(note_, 1, liid);
            sqlite3_bind_text(note_, 2, note->second.data(), static_cast<int>(note->second.size()), SQLITE_STATIC);
            Step(note_);
            sqlite3_bind_int64(noteId_, 1, sqlite3_last_insert_rowid(db_));
            sqlite3_bind_int64(noteId_, 2, liid);
            Step(noteId_);
        }
        if (const auto url = fields.find("UR"); url != fields.end()) {
            sqlite3_bind_int64(link_, 1, liid);
            sqlite3_bind_text(link_, 2, url->second.data(), static_cast<int>(url->second.size()), SQLITE_STATIC);
            sqlite3_bind_text(link_, 3, url->second.data(), static_cast<int>(url->second.size()), SQLITE_STATIC);
            Step(link_);
        }
        sqlite3_bind_int64(folder_, 1, liid);
        Step(folder_);
    }

    void Commit() { Exec("COMMIT"); }

private:
    void Exec(const char* sql)
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return statement;
    }
    void Step(sqlite3_stmt* statement)
    {
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(statement);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* record_ = nullptr;
    sqlite3_stmt* note_ = nullptr;
    sqlite3_stmt* noteId_ = nullptr;
    sqlite3_stmt* link_ = nullptr;
    sqlite3_stmt* folder_ = nullptr;
};

long PlainImport(const std::filesystem::path& database, const std::filesystem::path& source)
{
    PlainStore store(database);
    std::ifstream in(source, std::ios::binary);
    std::map<std::string, std::string> fields;
    std::string line;
    long records = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 6 || line.compare(2, 4, "  - ") != 0)
            continue;
        const std::string tag = line.substr(0, 2);
        if (tag == "ER") {
            store.Store(fields);
            fields.clear();
            ++records;
            continue;
        }
        std::string& value = fields[tag];
        if (!value.empty())
            value += "; ";
        value.append(line, 6);
    }
    store.Commit();
    return records;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const long records = argc > 1 ? std::atol(argv[1]) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    double averageBytes = 0;
    const auto source = SourceFile(records, &averageBytes);
    CComPtr<ITemplates> templates;
    ThrowIfFailed(CreateInstance(CLSID_Templates, &templates));
    ThrowIfFailed(templates->Load(Variant(std::string(FOLIVEX_PROGRAM_FOLDER "/Template.xml"))));

    std::vector<double> importMs, importCpu, importMb, plainMs, plainCpu, plainMb, ratios, cpuRatios;
    for (int run = 0; run < runs; ++run) {
        const auto importDb = FreshDatabase("import.fvd");
        const auto plainDb = FreshDatabase("plain.fvd");
        Bench::Side import, plain;
        const auto runImport = [&] { import = Bench::Measure([&] { return ImportThroughTask(importDb, source, templates); }); };
        const auto runPlain = [&] { plain = Bench::Measure([&] { return PlainImport(plainDb, source); }); };
        if (run % 2 == 0) {
            runImport();
            runPlain();
        } else {
            runPlain();
            runImport();
        }
        if (import.count != records || plain.count != records) {
            std::fprintf(stderr, "run %d: %ld imported, %ld stored plainly, of %ld\n", run + 1, import.count,
                         plain.count, records);
            return 1;
        }
        std::printf("run %d: import %.0f ms (cpu %.0f ms, +%.1f MB)  plain %.0f ms (cpu %.0f ms, +%.1f MB)\n", run + 1,
                    import.ms, import.cpuMs, import.peakGrowthMb, plain.ms, plain.cpuMs, plain.peakGrowthMb);
        importMs.push_back(import.ms);
        importCpu.push_back(import.cpuMs);
        importMb.push_back(import.peakGrowthMb);
        plainMs.push_back(plain.ms);
        plainCpu.push_back(plain.cpuMs);
        plainMb.push_back(plain.peakGrowthMb);
        ratios.push_back(import.ms / plain.ms);
        cpuRatios.push_back(import.cpuMs / plain.cpuMs);
    }
    std::printf("\nSummary: %ld RIS records of %.0f bytes on average (%.1f MB), median of %d runs, %s\n", records,
                averageBytes, averageBytes * static_cast<double>(records) / (1 << 20), runs, Bench::LoadText().c_str());
    // Memory freed by one run stays with the allocator for the next: the
    // highest growth of any run is the one to read.
    std::printf("  import  %8.0f ms wall  %8.0f ms cpu  resident growth at most %6.1f MB  %8.0f records/s\n",
                Bench::Median(importMs), Bench::Median(importCpu), *std::max_element(importMb.begin(), importMb.end()),
                static_cast<double>(records) / Bench::Median(importMs) * 1000);
    std::printf("  plain   %8.0f ms wall  %8.0f ms cpu  resident growth at most %6.1f MB\n", Bench::Median(plainMs),
                Bench::Median(plainCpu), *std::max_element(plainMb.begin(), plainMb.end()));
    Bench::PrintRatio("import/plain", ratios);
    Bench::PrintRatio("import/plain cpu", cpuRatios);
    std::error_code ignored;
    std::filesystem::remove_all(WorkFolder(), ignored);
    return 0;
}
