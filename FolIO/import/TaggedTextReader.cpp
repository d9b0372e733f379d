#include "FolIO/import/TaggedTextReader.h"

#include "FolIO/import/AsciiClasses.h"
#include "FolIO/import/RecordBuilder.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/import/TypeMap.h"

#include <iterator>

namespace FolIO {

namespace {

using enum Target;

// Web of Science field tags. Usage counts, delivery numbers, export dates
// and citation flags describe the database's copy, not the work.
constexpr TagRule kWebOfScienceRules[] = {
    {"PT", Type},
    {"AF", Field, "Author", Join::List, Join::List},
    {"AU", Fallback, "Author", Join::List, Join::List},
    {"ED", Field, "Editor", Join::List, Join::List},
    {"TI", Field, "Title"},
    {"SO", Field, "Magazine"},
    {"J9", Field, "MagazineAB"},
    {"JI", Field, "MagazineAB"},
    {"LA", Field, "Language", Join::List},
    {"DT", Field, "PubType", Join::List},
    {"DE", Field, "Keyword", Join::List},
    {"ID", Field, "Theme", Join::List},
    {"AB", Field, "Abstract", Join::Lines},
    {"C1", Field, "AuthorAddress", Join::List, Join::List},
    {"EM", Field, "EMail", Join::List},
    {"FU", Field, "Fund", Join::List},
    {"CR", Field, "Refs", Join::Lines, Join::Lines},
    {"NR", Field, "RefCount"},
    {"TC", Field, "BerefCount"},
    {"PU", Field, "Publisher"},
    {"PI", Field, "PubPlace"},
    {"SN", Field, "ISSN", Join::List},
    {"EI", Field, "ISSN", Join::List},
    {"BN", Field, "ISSN", Join::List},
    {"PD", Field, "PubDate"},
    {"PY", Year},
    {"VL", Field, "Vol"},
    {"IS", Field, "Issue"},
    {"BP", StartPage},
    {"EP", EndPage},
    {"AR", Fallback, "PageNum"},
    {"DI", Doi},
    {"PG", Field, "TotalPage"},
    {"UT", Field, "AccessNum"},
    {"U1", Skip},
    {"U2", Skip},
    {"Z9", Skip},
    {"GA", Skip},
    {"DA", Skip},
    {"HC", Skip},
    {"HP", Skip},
    {"OA", Skip},
};

// MEDLINE field tags. Record status, indexing dates and subset codes
// describe PubMed's copy; "SO" repeats the journal, date, volume and pages.
constexpr TagRule kMedlineRules[] = {
    {"PMID", Field, "AccessNum"},
    {"TI", Field, "Title", Join::Words},
    {"BTI", Field, "Magazine"},
    {"TT", Field, "TITrans"},
    {"AB", Field, "Abstract", Join::Lines},
    {"OAB", Field, "ABTrans", Join::Lines},
    {"FAU", Field, "Author", Join::List},
    {"AU", Fallback, "Author", Join::List},
    {"CN", Group, "Author"},
    {"FED", Field, "Editor", Join::List},
    {"ED", Fallback, "Editor", Join::List},
    {"AD", Field, "AuthorAddress", Join::List},
    {"LA", Field, "Language", Join::List},
    {"PT", Field, "PubType", Join::List},
    {"DP", Year},
    {"TA", Field, "MagazineAB"},
    {"JT", Field, "Magazine"},
    {"IS", Issn},
    {"ISBN", Field, "ISSN", Join::List},
    {"VI", Field, "Vol"},
    {"IP", Field, "Issue"},
    {"PG", Field, "PageNum"},
    {"LID", Doi},
    {"AID", Doi},
    {"MH", Field, "Theme", Join::List},
    {"OT", Field, "Keyword", Join::List},
    {"GR", Field, "Fund", Join::List},
    {"PL", Field, "PubPlace"},
    {"PB", Field, "Publisher"},
    {"EN", Field, "Version"},
    {"GN", Note, {}, Join::Lines},
    {"NR", Field, "RefCount"},
    {"OWN", Skip},
    {"STAT", Skip},
    {"DA", Skip},
    {"DCOM", Skip},
    {"LR", Skip},
    {"EDAT", Skip},
    {"MHDA", Skip},
    {"CRDT", Skip},
    {"PHST", Skip},
    {"PST", Skip},
    {"JID", Skip},
    {"SB", Skip},
    {"OTO", Skip},
    {"PUBM", Skip},
    {"SO", Skip},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "AU Smith, J" and "ER": a two-letter tag at the start, then a blank.
bool ParseWebOfScienceLine(std::string_view line, std::string_view* tag, std::string_view* value)
{
    if (line.size() < 2 || !IsUpper(line[0]) || !IsTagChar(line[1]) || (line.size() > 2 && line[2] != ' '))
        return false;
    *tag = line.substr(0, 2);
    *value = Trim(line.substr(2));
    return true;
}

// "PMID- 123", "TI  - text", "FAU - ", and the sloppier "TI- x" and
// "PMID-123": up to four tag letters, blanks, a dash within the first five
// columns.
bool ParseMedlineLine(std::string_view line, std::string_view* tag, std::string_view* value)
{
    if (line.empty() || !IsUpper(line[0]))
        return false;
    std::size_t end = 1;
    while (end < line.size() && end < 4 && IsTagChar(line[end]))
        ++end;
    std::size_t dash = end;
    while (dash < line.size() && dash < 4 && line[dash] == ' ')
        ++dash;
    if (dash >= line.size() || line[dash] != '-')
        return false;
    *tag = line.substr(0, end);
    *value = Trim(line.substr(dash + 1));
    return true;
}

class TaggedRun final : public LineFormatReader::Run {
public:
    TaggedRun(ImportResult& result, TaggedTextReader::Format format)
        : result_(result), builder_(result), format_(format)
    {
    }

    void Feed(LineReader& lines) override
    {
        if (format_ == TaggedTextReader::Format::WebOfScience)
            ReadWebOfScience(lines);
        else
            ReadMedline(lines);
    }

    void End(std::size_t lastLine) override
    {
        // A MEDLINE record ends at the end of the source, unless that ends
        // inside its last field; a Web of Science one that has no "ER"
        // there was cut.
        if (builder_.InRecord()) {
            if (format_ == TaggedTextReader::Format::WebOfScience)
                EndRecord(lastLine, kCutBeforeEndMark);
            else
                EndRecord(cutField_ || result_.cutInCharacter ? lastLine : 0, kCutInsideField);
        }
        if (cut_.FailIfOnlyRecord(result_))
            return;
        if (result_.read == 0)
            result_.Fail(firstStray_ ? firstStray_ : 1,
                         format_ == TaggedTextReader::Format::WebOfScience
                             ? "没有找到Web of Science记录（以“PT ”开始、以“ER”结束的记录）"
                             : "没有找到MEDLINE记录（由“PMID- ”等字段组成、以空行分隔的记录）");
    }

private:
    void ReadWebOfScience(LineReader& lines)
    {
        std::string_view line;
        while (lines.Next(&line)) {
            const std::size_t number = lines.Number();
            std::string_view tag, value;
            if (!ParseWebOfScienceLine(line, &tag, &value)) {
                if (builder_.InRecord() && lines.Unended() && IsCutTag(line, 2, 1))
                    result_.Warn(number, ImportLoss::Lost, CutTagMessage(line));
                else if (builder_.InRecord())
                    builder_.Continue(line);
                continue;
            }
            if (tag == "PT") {
                if (builder_.InRecord()) {
                    result_.Warn(number, ImportLoss::Corrected, "上一条记录没有结束标记“ER”，在此处结束");
                    EndRecord();
                }
                Begin(number);
            } else if (tag == "ER" || tag == "EF") {
                if (builder_.InRecord())
                    EndRecord();
                continue;
            } else if (!builder_.InRecord()) {
                if (tag != "FN" && tag != "VR")
                    Stray(number, tag, "记录应以“PT ”开始");
                continue;
            }
            builder_.Tag(FindRule(std::begin(kWebOfScienceRules), std::end(kWebOfScienceRules), tag), tag, value,
                         number);
        }
    }

    void ReadMedline(LineReader& lines)
    {
        std::string_view line;
        while (lines.Next(&line)) {
            const std::size_t number = lines.Number();
            // The source ended inside its last field: inside the field's
            // tag, or right after it, before any of its value. Without a
            // line end the source may have been cut anywhere, but a value
            // that runs to the end cannot be told from a whole one.
            cutField_ = false;
            if (Trim(line).empty()) {
                if (builder_.InRecord())
                    EndRecord();
                continue;
            }
            std::string_view tag, value;
            if (!ParseMedlineLine(line, &tag, &value)) {
                if (!builder_.InRecord())
                    continue;
                if (lines.Unended() && IsCutTag(line, 4, 4)) {
                    result_.Warn(number, ImportLoss::Lost, CutTagMessage(line));
                    cutField_ = true;
                } else if (IsBlank(line[0])) {
                    builder_.Continue(line);
                } else {
                    result_.Warn(number, ImportLoss::Lost, "这一行不是MEDLINE字段（应为“标签- 内容”），已忽略");
                }
                continue;
            }
            // A record that follows the one before without a blank line.
            if (tag == "PMID" && builder_.InRecord() && hasFields_) {
                result_.Warn(number, ImportLoss::Corrected, "新记录前没有空行，上一条记录在此处结束");
                EndRecord();
            }
            if (!builder_.InRecord())
                Begin(number);
            hasFields_ = true;
            cutField_ = lines.Unended() && value.empty();
            builder_.Tag(FindRule(std::begin(kMedlineRules), std::end(kMedlineRules), tag), tag, value, number);
        }
    }

    void Begin(std::size_t line)
    {
        builder_.Begin(line);
        beginLine_ = line;
        hasFields_ = false;
        strayReported_ = false;
    }

    // Ends the record; `cutAt` is the source's last line when the source
    // ended before the record's end, for the reason `cut`.
    void EndRecord(std::size_t cutAt = 0, std::string_view cut = {})
    {
        ImportRecord record;
        const bool filled = builder_.Finish(&record);
        if (cutAt && !cut_.Keep(result_, filled ? &record : nullptr, cutAt, cut))
            return;
        if (!filled) {
            result_.Skip(beginLine_, ImportLoss::None, "空记录，已跳过");
            return;
        }
        if (format_ == TaggedTextReader::Format::WebOfScience) {
            const std::string_view code = builder_.TypeCodes().empty() ? std::string_view() : builder_.TypeCodes().front();
            record.type.assign(LiteratureTypeOfWebOfScience(code, record.Get("PubType")));
        } else {
            record.type.assign(LiteratureTypeOfMedline(record.Get("PubType")));
        }
        result_.Add(std::move(record));
    }

    void Stray(std::size_t line, std::string_view tag, std::string_view hint)
    {
        if (!firstStray_)
            firstStray_ = line;
        if (strayReported_)
            return;
        strayReported_ = true;
        result_.Warn(line, ImportLoss::Lost,
                     "字段“" + std::string(tag) + "”不在任何记录中（" + std::string(hint) + "），已忽略");
    }

    ImportResult& result_;
    RecordBuilder builder_;
    CutRecord cut_;
    TaggedTextReader::Format format_;
    std::size_t beginLine_ = 0;
    std::size_t firstStray_ = 0;
    bool strayReported_ = false;
    bool hasFields_ = false;
    // The source ended inside the last line read, which was no whole field.
    bool cutField_ = false;
};

} // namespace

std::unique_ptr<LineFormatReader::Run> TaggedTextReader::Start(ImportResult& result) const
{
    return std::make_unique<TaggedRun>(result, format_);
}

} // namespace FolIO
