#pragma once
// Builds records from the tag lines of the tagged formats (RIS, Web of
// Science, MEDLINE, the periodical export). Each format describes its tags
// with a table of TagRule; the builder joins repeated tags and continuation
// lines the way the rule says, and keeps what no rule places in the
// record's "备注" (`Remark`) as "TAG: value" lines, so that nothing a source
// holds is lost.

#include "FolIO/import/ImportResult.h"
#include "FolIO/import/PartJoiner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace FolIO {

enum class Target : std::uint8_t {
    Field,      // the rule's column
    Fallback,   // the rule's column when no Field rule filled it
    Alternate,  // the same, and kept in the remark when one did
    Group,      // a body as author: the rule's name list, after the persons
                // and with a comma after it ("GBD 2016 Stroke Collaborators,")
    Note,       // the record's note
    Year,       // `PubYear`, and `PubDate` when the value holds more
    StartPage,  // `PageNum` with EndPage: "start-end"
    EndPage,
    ArticleNumber, // `PageNum` when the record has no start or end page
    Doi,        // `DOI` without "doi:", resolver address or "[doi]"
    Issn,       // `ISSN` without "(Print)", "(Linking)" and the like
    Attachment, // attachments of the rule's kind, one per ";"-separated item
    Type,       // kept for the reader, which decides the literature type
    Remark,     // kept in the remark as "TAG: value", without the warning a
                // tag of no rule gets: the tag is known, it has no column
    Skip,       // bookkeeping of the source database, not part of a reference
};

struct TagRule {
    std::string_view tag;
    Target target;
    std::string_view column = {};
    // How a repeated tag joins the value before it.
    Join join = Join::First;
    // How continuation lines join: Words for wrapped text, Lines for lines
    // kept apart, List when each line is one more item.
    Join wrap = Join::Words;
    // The attachment kind of an Attachment rule.
    std::int32_t kind = 0;
};

// The rule of a tag in a table, null when the table has none.
const TagRule* FindRule(const TagRule* begin, const TagRule* end, std::string_view tag);

// Why the source's last record is taken for cut: the source ended before
// the record's end mark, or (a format without one) inside its last field:
// inside the field's tag, right after it, or inside a character. A last
// line without its line end alone is no sign: some programs write none.
inline constexpr std::string_view kCutBeforeEndMark = "文件在一条记录的中间结束（最后一条记录没有结束标记“ER”）";
inline constexpr std::string_view kCutInsideField = "文件在一条记录的中间结束（最后一个字段不完整）";

// Whether a source's last line, ended without a line end, is a tag line
// cut off before its dash ("J" of "JO  - "): one capital, further tag
// letters up to `letters` in all, blanks, at most `longest` characters.
// Its letters are no text of the field before them.
bool IsCutTag(std::string_view line, std::size_t letters, std::size_t longest);
// The warning, lost, that drops such a line.
std::string CutTagMessage(std::string_view line);

// The record the end of the source cut off. The result says that the file
// ends in the middle of a record, told with the import's result. The record
// is kept only when it has its title: the text up to a cut without one is
// no reference. A source whose only record was cut and dropped fails with
// that cut, not with "no records found".
class CutRecord {
public:
    // `record` null: the cut came before the record held anything. True
    // when the record is kept.
    bool Keep(ImportResult& result, const ImportRecord* record, std::size_t line, std::string_view cut);
    // After the read: true, with the result failed, when no record was read
    // and a cut one was dropped.
    bool FailIfOnlyRecord(ImportResult& result) const;

private:
    std::size_t line_ = 0;
    std::string dropped_;
};

class RecordBuilder {
public:
    explicit RecordBuilder(ImportResult& result) : result_(result) {}

    // Starts a record on the given line (ending any record not finished).
    void Begin(std::size_t line);
    bool InRecord() const { return inRecord_; }

    // A tag line's value; a null rule keeps it in the remark.
    void Tag(const TagRule* rule, std::string_view tag, std::string_view value, std::size_t line);
    // A line that continues the last tag's value.
    void Continue(std::string_view text);

    // The values of the Type rules, in order.
    const std::vector<std::string>& TypeCodes() const { return typeCodes_; }

    // Ends the record. False when it holds nothing but its type: such a
    // record is not worth importing.
    bool Finish(ImportRecord* record);

private:
    void Flush();
    void Commit(const TagRule& rule, std::string_view tag, std::string_view value);
    void Place(std::string_view column, Join join, std::string_view tag, std::string_view value);
    void ToRemark(std::string_view tag, std::string_view value);
    void Year(std::string_view tag, std::string_view value);
    void Attach(std::string_view tag, std::int32_t kind, std::string_view value);
    // Keeps a file link that names no file as text in the remark; true when
    // it did.
    bool RefuseFileLink(std::string_view tag, std::int32_t kind, std::string_view link);
    // The joiner of a record field's text (or of a fallback's) for a join.
    PartJoiner& JoinerOf(std::string_view column, bool fallback, Join join);

    struct FieldJoiner {
        std::string_view column;
        bool fallback;
        Join join;
        PartJoiner joiner;
    };

    ImportResult& result_;
    ImportRecord record_;
    bool inRecord_ = false;
    std::vector<ImportField> fallbacks_;
    // The Alternate values with their tags, in order.
    struct AlternateValue {
        const TagRule* rule;
        std::string tag;
        std::string value;
    };
    std::vector<AlternateValue> alternates_;
    // The Group values, in order.
    std::vector<ImportField> groups_;
    std::vector<std::string> typeCodes_;
    std::string startPage_;
    std::string endPage_;
    std::string pageTag_;
    std::string articleNumber_;
    std::string articleTag_;
    // The tag line waiting for its continuation lines.
    const TagRule* pendingRule_ = nullptr;
    std::string pendingTag_;
    std::string pendingValue_;
    std::size_t pendingLine_ = 0;
    bool pending_ = false;
    std::vector<FieldJoiner> joiners_;
    // The attachments of the record as "kind link", each once.
    std::unordered_set<std::string> attachmentKeys_;
    // Unknown tags already reported once in this source.
    std::unordered_set<std::string> reportedTags_;
};

} // namespace FolIO
