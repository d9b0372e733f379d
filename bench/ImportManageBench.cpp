// How fast an import stores a RIS file, beside a plain floor doing the same
// work with the standard library and SQLite.
//
//   importmanage_bench [records] [runs]        (defaults 20000 and 5)
//
// Two files of `records` records are made at run time in a temporary
// folder, CRLF lines both, every third record Chinese (its title, authors,
// addresses, journal, keywords and abstract, the English title kept as the
// translated one) and every tenth with a note:
//   generated   made from word lists: 3-12 authors, two to four addresses,
//               journal, volume, issue, pages, ISSN, keywords, a structured
//               abstract, a DOI and its address (an attachment link);
//   realistic   the real RIS records of the corpus ("ris" of FOLIVEX_CORPUS,
//               the shared corpus by default) in turn, their tags brought to
//               the ones the floor stores and their abstracts lengthened or
//               cut to sizes of about 2,000-3,000 bytes (2,400 on average),
//               the sizes of a medical database's export.
// Each run makes two fresh databases from the template (not timed) and
// times, in an order that alternates from run to run:
//   import  an import task of the RIS filter reading the file into the
//           default folder, as the program imports a file handed to it;
//   plain   std::getline splitting the same file into tags, and the SQLite
//           C API storing the same rows (records, notes, attachment links)
//           and folder links in one transaction on a connection of its own
//           in the engine's journal mode (WAL), its statements prepared once.
// Wall and whole-process CPU time are taken, and the resident memory's
// growth during each side (sampled every 5 ms). The summary prints, for each
// file, its sizes, the medians of the times, the highest growth, the
// machine's load and the lines "import/plain <file> ratio: <median>" (wall)
// and "import/plain <file> cpu ratio: <median>".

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
#include <cctype>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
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

// The tags the floor stores, and those of real exports that say the same.
const std::map<std::string, std::string> kCorpusTags = {
    {"TY", "TY"}, {"TI", "TI"}, {"T1", "TI"}, {"CT", "TI"}, {"TT", "TT"}, {"AU", "AU"}, {"A1", "AU"},
    {"AD", "AD"}, {"JO", "JO"}, {"T2", "JO"}, {"JF", "JO"}, {"BT", "JO"}, {"PY", "PY"}, {"Y1", "PY"},
    {"VL", "VL"}, {"IS", "IS"}, {"SP", "SP"}, {"EP", "EP"}, {"SN", "SN"}, {"KW", "KW"}, {"AB", "AB"},
    {"N2", "AB"}, {"DO", "DO"}, {"UR", "UR"}};
// Tags a record holds once; the others (authors, addresses, keywords) repeat.
const std::set<std::string> kSingleTags = {"TY", "TI", "TT", "JO", "PY", "VL", "IS", "SP", "EP", "SN", "AB", "DO", "UR"};

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string TextAfterBom(std::string text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// The records of the corpus's RIS files with their tags brought to the
// floor's, continuation lines joined; records without a title or an author
// are left out.
std::vector<Fields> ReadCorpus(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".ris" || entry.path().extension() == ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Fields> records;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream whole;
        whole << in.rdbuf();
        std::istringstream lines(TextAfterBom(whole.str()));
        Fields fields;
        bool inRecord = false;
        std::string* last = nullptr;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const bool tagged = line.size() >= 5 && std::isupper(static_cast<unsigned char>(line[0])) &&
                                std::isalnum(static_cast<unsigned char>(line[1])) && line.compare(2, 3, "  -") == 0;
            if (!tagged) {
                if (inRecord && last && !line.empty())
                    *last += " " + line;
                continue;
            }
            const std::string tag = line.substr(0, 2);
            std::string value = line.size() > 6 ? line.substr(6) : std::string();
            if (tag == "TY") {
                fields.clear();
                inRecord = true;
            }
            last = nullptr;
            if (!inRecord)
                continue;
            if (tag == "ER") {
                const auto has = [&](const char* t) {
                    return std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == t; });
                };
                if (has("TI") && has("AU"))
                    records.push_back(fields);
                inRecord = false;
                continue;
            }
            const auto known = kCorpusTags.find(tag);
            if (known == kCorpusTags.end() || value.empty())
                continue;
            const std::string& to = known->second;
            if (kSingleTags.contains(to) &&
                std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == to; }))
                continue;
            if (to == "PY") {
                // The year alone, as most exports write it.
                const auto digits = std::find_if(value.begin(), value.end(), [](char c) { return std::isdigit(c); });
                if (std::distance(digits, value.end()) < 4)
                    continue;
                value = std::string(digits, digits + 4);
            }
            if (to == "DO" && value.find("10.") == std::string::npos)
                continue;
            fields.emplace_back(to, value);
            last = &fields.back().second;
        }
    }
    return records;
}

std::string Serialize(const Fields& fields)
{
    std::string text;
    for (const auto& [tag, value] : fields)
        text += Line(tag.c_str(), value);
    return text + "ER  - \r\n\r\n";
}

std::string& ValueOf(Fields& fields, const std::string& tag)
{
    for (auto& field : fields)
        if (field.first == tag)
            return field.second;
    return fields.emplace_back(tag, std::string()).second;
}

// A record of the corpus made Chinese: a Chinese periodical's export gives
// the title, authors, addresses, journal, keywords and abstract in Chinese
// and the English title as the translated one.
void MakeChinese(std::mt19937& random, Fields& fields)
{
    Fields chinese;
    for (auto& [tag, value] : fields) {
        if (tag == "TI") {
            chinese.emplace_back("TI", Words(random, 8 + static_cast<int>(random() % 8), true));
            chinese.emplace_back("TT", value);
        } else if (tag == "AU") {
            chinese.emplace_back(tag, Pick(random, kChineseNames));
        } else if (tag == "AD") {
            chinese.emplace_back(tag, Pick(random, kChineseAddresses));
        } else if (tag == "JO") {
            chinese.emplace_back(tag, Pick(random, kChineseJournals));
        } else if (tag == "KW") {
            chinese.emplace_back(tag, Words(random, 1 + static_cast<int>(random() % 2), true));
        } else if (tag == "AB") {
            chinese.emplace_back(tag, "目的：" + Words(random, 20, true) + "。方法：" + Words(random, 30, true) + "。");
        } else if (tag != "TT") {
            chinese.emplace_back(tag, value);
        }
    }
    fields = std::move(chinese);
}

// Cuts a text to at most `bytes`, at a character's start.
void CutAt(std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes)
        return;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
        --bytes;
    text.resize(bytes);
}

// Record `index` of the realistic file: the corpus's records in turn, made
// Chinese or given a note as the file's shares say, its abstract lengthened
// with sentences of the corpus's abstracts (or Chinese ones) or cut until
// the record has about the size drawn for it.
std::string RealisticRecord(std::mt19937& random, const std::vector<Fields>& corpus,
                            const std::vector<std::string>& sentences, long index)
{
    Fields fields = corpus[static_cast<std::size_t>(index) % corpus.size()];
    const bool chinese = index % 3 == 2;
    if (chinese)
        MakeChinese(random, fields);
    if (index % 10 == 0)
        fields.emplace_back("N1", "Read for the review; " + Words(random, 20, chinese));
    // Two uniform draws: sizes of 1,580-3,220 bytes, most near 2,400.
    const std::size_t target = 1580 + random() % 821 + random() % 821;
    std::string& abstract = ValueOf(fields, "AB");
    const std::size_t others = Serialize(fields).size() - abstract.size();
    const std::size_t room = target > others + 80 ? target - others : 80;
    while (abstract.size() < room) {
        if (chinese)
            abstract += Words(random, 12, true) + "。";
        else
            abstract += (abstract.empty() ? "" : " ") + sentences[random() % sentences.size()];
    }
    CutAt(abstract, room);
    return Serialize(fields);
}

struct SourceSizes {
    double average = 0;
    std::size_t p10 = 0;
    std::size_t p90 = 0;
};

template <typename MakeRecord>
std::filesystem::path WriteSource(const char* name, long records, MakeRecord&& make, SourceSizes* sizes)
{
    const auto path = WorkFolder() / name;
    std::ofstream out(path, std::ios::binary);
    std::vector<std::size_t> bytes;
    bytes.reserve(static_cast<std::size_t>(records));
    for (long i = 0; i < records; ++i) {
        const std::string record = make(i);
        bytes.push_back(record.size());
        out << record;
    }
    std::sort(bytes.begin(), bytes.end());
    double total = 0;
    for (const std::size_t b : bytes)
        total += static_cast<double>(b);
    sizes->average = total / static_cast<double>(records);
    sizes->p10 = bytes[bytes.size() / 10];
    sizes->p90 = bytes[bytes.size() * 9 / 10];
    return path;
}

std::filesystem::path GeneratedSource(long records, SourceSizes* sizes)
{
    std::mt19937 random(20240601);
    return WriteSource("generated.ris", records, [&](long i) { return RisRecord(random, i); }, sizes);
}

std::filesystem::path CorpusFolder()
{
    const char* corpus = std::getenv("FOLIVEX_CORPUS");
    return std::filesystem::path(corpus && *corpus ? corpus : FOLIVEX_DEFAULT_CORPUS) / "ris";
}

std::filesystem::path RealisticSource(long records, SourceSizes* sizes)
{
    const std::vector<Fields> corpus = ReadCorpus(CorpusFolder());
    if (corpus.empty())
        throw std::runtime_error("no RIS records with a title and an author in " + CorpusFolder().string());
    // Sentences of the real abstracts, to lengthen the short ones with.
    std::vector<std::string> sentences;
    for (const Fields& fields : corpus)
        for (const auto& [tag, value] : fields)
            if (tag == "AB")
                for (std::size_t at = 0; at < value.size();) {
                    std::size_t end = value.find(". ", at);
                    end = end == std::string::npos ? value.size() : end + 1;
                    if (end - at > 40)
                        sentences.push_back(value.substr(at, end - at));
                    at = end + 1;
                }
    if (sentences.empty())
        sentences.push_back("The results were consistent across the subgroups of the study.");
    std::mt19937 random(20240602);
    return WriteSource("realistic.ris", records,
                       [&](long i) { return RealisticRecord(random, corpus, sentences, i); }, sizes);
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
        Exec("PRAGMA journal_mode=WAL");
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

struct CaseResult {
    std::vector<double> importMs, importCpu, importMb, plainMs, plainCpu, plainMb, ratios, cpuRatios;
};

// Runs both sides on one file `runs` times; false when a side stored
// another count of records than the file holds.
bool RunCase(const char* name, const std::filesystem::path& source, long records, int runs, ITemplates* templates,
             CaseResult& result)
{
    for (int run = 0; run < runs; ++run) {
        const auto importDb = FreshDatabase("import.fvd");
        const auto plainDb = FreshDatabase("plain.fvd");
        Bench::Side import, plain;
        Bench::Alternate(
            run, [&] { import = Bench::Measure([&] { return ImportThroughTask(importDb, source, templates); }); },
            [&] { plain = Bench::Measure([&] { return PlainImport(plainDb, source); }); });
        if (import.count != records || plain.count != records) {
            std::fprintf(stderr, "%s run %d: %ld imported, %ld stored plainly, of %ld\n", name, run + 1, import.count,
                         plain.count, records);
            return false;
        }
        std::printf("%s run %d: import %.0f ms (cpu %.0f ms, +%.1f MB)  plain %.0f ms (cpu %.0f ms, +%.1f MB)\n", name,
                    run + 1, import.ms, import.cpuMs, import.peakGrowthMb, plain.ms, plain.cpuMs, plain.peakGrowthMb);
        result.importMs.push_back(import.ms);
        result.importCpu.push_back(import.cpuMs);
        result.importMb.push_back(import.peakGrowthMb);
        result.plainMs.push_back(plain.ms);
        result.plainCpu.push_back(plain.cpuMs);
        result.plainMb.push_back(plain.peakGrowthMb);
        result.ratios.push_back(import.ms / plain.ms);
        result.cpuRatios.push_back(import.cpuMs / plain.cpuMs);
    }
    return true;
}

void PrintCase(const char* name, long records, int runs, const SourceSizes& sizes, const CaseResult& result)
{
    std::printf("\n%s: %ld RIS records of %.0f bytes on average (10th-90th percentile %zu-%zu, %.1f MB), "
                "median of %d runs, %s\n",
                name, records, sizes.average, sizes.p10, sizes.p90,
                sizes.average * static_cast<double>(records) / (1 << 20), runs, Bench::LoadText().c_str());
    // Memory freed by one run stays with the allocator for the next: the
    // highest growth of any run is the one to read.
    const auto highest = [](const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); };
    std::printf("  import  %8.0f ms wall  %8.0f ms cpu  resident growth at most %6.1f MB  %8.0f records/s\n",
                Bench::Median(result.importMs), Bench::Median(result.importCpu), highest(result.importMb),
                static_cast<double>(records) / Bench::Median(result.importMs) * 1000);
    std::printf("  plain   %8.0f ms wall  %8.0f ms cpu  resident growth at most %6.1f MB\n",
                Bench::Median(result.plainMs), Bench::Median(result.plainCpu), highest(result.plainMb));
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const long records = argc > 1 ? std::atol(argv[1]) : 20000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (records <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: importmanage_bench [records] [runs]\n");
        return 2;
    }
    CComPtr<ITemplates> templates;
    ThrowIfFailed(CreateInstance(CLSID_Templates, &templates));
    ThrowIfFailed(templates->Load(Variant(std::string(FOLIVEX_PROGRAM_FOLDER "/Template.xml"))));

    struct Case {
        const char* name;
        std::filesystem::path (*make)(long, SourceSizes*);
        SourceSizes sizes;
        CaseResult result;
    };
    Case cases[] = {{"generated", GeneratedSource, {}, {}}, {"realistic", RealisticSource, {}, {}}};
    int status = 0;
    for (Case& c : cases) {
        const auto source = c.make(records, &c.sizes);
        if (!RunCase(c.name, source, records, runs, templates, c.result)) {
            status = 1;
            break;
        }
    }
    if (status == 0) {
        for (const Case& c : cases)
            PrintCase(c.name, records, runs, c.sizes, c.result);
        std::printf("\n");
        for (const Case& c : cases) {
            Bench::PrintRatio(("import/plain " + std::string(c.name)).c_str(), c.result.ratios);
            Bench::PrintRatio(("import/plain " + std::string(c.name) + " cpu").c_str(), c.result.cpuRatios);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(WorkFolder(), ignored);
    return status;
}
