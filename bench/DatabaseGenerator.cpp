/*
 * Fills a copy of a template database with random but repeatable literature records. Both database
 * makers go through Generate, which draws the records in index order from one RecordGenerator and
 * inserts them in a single transaction. Which records are copies of earlier ones is worked out
 * from the index alone, so the list given to a benchmark agrees with the rows written without the
 * two sharing any state. The library marks are a separate step for a database that is already
 * filled and closed, since they choose rows by LIID.
 */
#include "bench/DatabaseGenerator.h"

#include "FolIO/DatabaseFile.h"
#include "FolIO/SqlDatabase.h"

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Bench {
namespace {

// Words are picked by a random number modulo the size of the list, so adding, removing or moving
// an entry in these lists changes the generated records, and results measured before and after no
// longer compare.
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

// Subject headings and institutions, so that every dimension the
// statistics page counts has values: a record carries 2-5 headings and 1-3
// institutions.
const std::vector<std::string> kThemes = {
    "高血压", "糖尿病,2型", "冠状动脉疾病", "心力衰竭", "卒中", "肺肿瘤", "乳腺肿瘤", "肾功能不全,慢性", "哮喘",
    "Hypertension", "Diabetes Mellitus, Type 2", "Coronary Disease", "Heart Failure", "Stroke", "Lung Neoplasms",
    "Breast Neoplasms", "Renal Insufficiency, Chronic", "Asthma", "Risk Factors", "Prognosis", "Treatment Outcome",
    "Cohort Studies", "Randomized Controlled Trials as Topic", "Aged", "Child", "Quality of Life"};
const std::vector<std::string> kInstitutions = {
    "北京协和医院内科", "复旦大学附属中山医院心内科", "四川大学华西医院", "中山大学附属第一医院", "浙江大学医学院",
    "上海交通大学医学院附属瑞金医院", "武汉大学人民医院", "Mayo Clinic, Rochester", "Harvard Medical School, Boston",
    "University of Oxford", "Karolinska Institutet, Stockholm", "University of Toronto", "Charité Berlin"};

// Each call moves the random engines on, so a record depends on the calls before it: record 5
// comes out the same only when records 0 to 4 were drawn first, in order.
class RecordGenerator {
public:
    explicit RecordGenerator(RecordLanguages languages = RecordLanguages::Alternating) : languages_(languages) {}
    // The plain modulo keeps the data the same everywhere: the standard fixes the output of
    // mt19937, but not that of its distributions.
    std::string Pick(const std::vector<std::string>& words) { return words[random_() % words.size()]; }
    // Both ends are included: Between(6, 14) is 6 plus a remainder of 0 to 8. high must not be
    // below low, or the divisor can become zero.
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
        // Whole words are added, so the text can pass the wanted size by part of a word, and no
        // multi-byte character is cut.
        while (text.size() < bytes)
            text += (text.empty() ? "" : separator) + Pick(words);
        return text;
    }

    // The values stand in the column order of kInsert, and Generate replaces title, author and
    // year by their positions 1, 5 and 7; a new column before those shifts them. The elements of a
    // braced list are evaluated from left to right, which fixes the order in which the columns
    // draw their numbers. Page ranges start at 1-900 and end at 901-999, so they do not run
    // backwards.
    SqlParams Record(long index)
    {
        // Even indexes are Chinese and odd ones English when alternating; PlantedAt and Generate
        // rely on this to tell the language of a source record.
        const bool chinese = languages_ == RecordLanguages::ChineseOnly || index % 2 == 0;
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
            // Drawn from a generator of their own, so every other column is
            // what it was before these two were added.
            Variant(Headings(kThemes, 2, 5)),
            Variant(Headings(kInstitutions, 1, 3)),
        };
    }

private:
    // Draws fewest to most entries, both included: for 2 and 5 that is 2 plus a remainder of 0 to
    // 3. Nothing prevents the same entry from being drawn twice for a record.
    std::string Headings(const std::vector<std::string>& list, int fewest, int most)
    {
        const int count = fewest + static_cast<int>(headings_() % static_cast<unsigned>(most - fewest + 1));
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? ";" : "") + list[headings_() % list.size()];
        return text;
    }

    RecordLanguages languages_;
    std::mt19937 random_{20240601};
    std::mt19937 headings_{20241214};
};

constexpr const char* kInsert =
    "INSERT INTO Literature(Type,Title,TITrans,Abstract,Keyword,Author,Magazine,PubYear,Vol,Issue,PageNum,ISSN,DOI,"
    "Language,CreateTime,Theme,AuthorAddress) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Whether record `index` is a planted copy, and of what.
std::optional<PlantedCopy> PlantedAt(long index)
{
    // The slots for copies are 19, 39, 59 and so on. The kinds take turns over them: 19 is Exact,
    // 39 Case, 59 Symbols, 79 Hyphen, 99 Exact again.
    constexpr long kEvery = 20;
    if (index % kEvery != kEvery - 1)
        return std::nullopt;
    const auto kind = static_cast<PlantedKind>((index / kEvery) % 4);
    // An original among the last 5,000 records; for a change of letter
    // case an English one (odd index), whose title has letters.
    long source = index - 1 - (index * 7919) % std::min<long>(index - 1, 5000);
    // The remainder is below index - 1, so source is at least 1 and lies before index: for 39 it
    // is 38 - 308841 % 38 = 38 - 15 = 23. If it falls on a copy slot, the record before it is
    // taken.
    if (source % kEvery == kEvery - 1)
        --source;
    if (kind == PlantedKind::Case && source % 2 == 0)
        --source;
    // The step to an odd index can land on a copy slot, as from 40 to 39. Such a slot stays an
    // ordinary record, so there can be fewer copies than one in twenty.
    if (source < 0 || source % kEvery == kEvery - 1)
        return std::nullopt;
    return PlantedCopy{index, source, kind};
}

// The language flag is that of the source record, because it is the source's title that gets the
// symbols.
std::string PlantedTitle(const std::string& title, PlantedKind kind, bool chinese)
{
    switch (kind) {
    case PlantedKind::Exact:
        return title;
    case PlantedKind::Case: {
        std::string upper = title;
        // Changes ASCII letters alone. The bytes of multi-byte UTF-8 characters are all above 'z',
        // so Chinese text passes through whole.
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return upper;
    }
    case PlantedKind::Symbols:
        return chinese ? "　" + title + "。" : title + ".";
    case PlantedKind::Hyphen:
        return title + "-";
    }
    return title;
}

void Generate(const std::filesystem::path& templateFile, const std::filesystem::path& path, long records,
              bool plant, RecordLanguages languages = RecordLanguages::Alternating)
{
    std::filesystem::remove(path);
    FolIO::CreateDatabaseFromTemplate(templateFile.string(), path.string());
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    const SqlConnection db{CComPtr<ISqlDatabase>(database)};
    RecordGenerator generator(languages);
    // One transaction around all the inserts spares a commit for each record.
    SqlTransaction transaction(db);
    // Title, Author and PubYear of every record a copy may take.
    std::vector<std::array<Variant, 3>> keys;
    if (plant)
        keys.reserve(static_cast<std::size_t>(records));
    for (long i = 0; i < records; ++i) {
        // Drawn for copies too, so the generator moves on in the same way with and without
        // planting, and the columns that are not replaced stay equal in both databases.
        SqlParams record = generator.Record(i);
        if (plant) {
            // Generated titles may meet by chance in a million: a number
            // keeps the originals apart, and copies take it along.
            record[1] = Variant(record[1].StringValue() + " " + std::to_string(i));
            // A copy takes title, author and year from its source and keeps its own abstract,
            // journal and DOI. Record 39 thus has the title of record 23 in capitals, ending in
            // 23.
            if (const auto copy = PlantedAt(i)) {
                const auto& source = keys[static_cast<std::size_t>(copy->source)];
                record[1] = Variant(PlantedTitle(source[0].StringValue(), copy->kind, copy->source % 2 == 0));
                record[5] = source[1];
                record[7] = source[2];
            }
            // Copies are stored as well, so that a record's index is also its position in keys.
            keys.push_back({record[1], record[5], record[7]});
        }
        db.Execute(kInsert, record);
        // Read before the next insert, which would replace the last id with its own.
        const std::int64_t liid = db.LastInsertId();
        db.Execute("INSERT INTO FolderNexus(FOID,LIID) VALUES(2,?)", {Variant(liid)});
        if (i % 10 == 0) {
            db.Execute("INSERT INTO Note(LIID,Content) VALUES(?,?)", {Variant(liid), Variant("笔记：值得细读。")});
            // LastInsertId is now the id of the note just added, which links the record back to
            // it.
            db.Execute("UPDATE Literature SET NOID=? WHERE LIID=?", {Variant(db.LastInsertId()), Variant(liid)});
        }
    }
    transaction.Commit();
    database->Close();
}

} // namespace

void MakeLiteratureDatabase(const std::filesystem::path& templateFile, const std::filesystem::path& path, long records,
                            RecordLanguages languages)
{
    Generate(templateFile, path, records, false, languages);
}

// Leaves the languages at Alternating, as the choice of an English source by odd index needs.
void MakeDuplicateDatabase(const std::filesystem::path& templateFile, const std::filesystem::path& path, long records)
{
    Generate(templateFile, path, records, true);
}

// Needs no database, and the list for a smaller count is the beginning of the list for a larger
// one.
std::vector<PlantedCopy> PlantedCopies(long records)
{
    std::vector<PlantedCopy> copies;
    for (long i = 0; i < records; ++i)
        if (const auto copy = PlantedAt(i))
            copies.push_back(*copy);
    return copies;
}

void AddLibraryMarks(const std::filesystem::path& path)
{
    CComPtr<SqlDatabase> database = MakeComObject<SqlDatabase>();
    ThrowIfFailed(database->Open(path.string(), ""), ISqlDatabase::kIID);
    // The label links name CLID 1 and 2 directly, so they count on the two new labels getting
    // those ids. Record 45 gets both labels, record 15 just the first. The last statement changes
    // rows of folder 2 alone: record 100 keeps its row in folder 5 while its other row moves to
    // 99, with the old folder noted in FromFOID.
    ThrowIfFailed(database->Execute(R"(
UPDATE Literature SET ReadStatus=LIID%3;
INSERT INTO FolderNexus(FOID,LIID) SELECT 5,LIID FROM Literature WHERE LIID%20=0;
INSERT INTO Adjunct(TableID,LIID,Title,Link,Tag) SELECT 1,LIID,'全文','fulltext.pdf',1 FROM Literature WHERE LIID%10=0;
INSERT INTO ClassLabel(Title,LabelIndex) VALUES('待读',1);
INSERT INTO ClassLabel(Title,LabelIndex) VALUES('重要',2);
INSERT INTO ClassLabelNexus(CLID,LIID) SELECT 1,LIID FROM Literature WHERE LIID%15=0;
INSERT INTO ClassLabelNexus(CLID,LIID) SELECT 2,LIID FROM Literature WHERE LIID%45=0;
UPDATE FolderNexus SET FOID=99, FromFOID=2 WHERE FOID=2 AND LIID%50=0;
)"),
                  ISqlDatabase::kIID);
    database->Close();
}

} // namespace Bench
