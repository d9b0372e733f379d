#include "FolIO/import/PeriodicalTextReader.h"

#include "FolIO/import/AsciiClasses.h"
#include "FolIO/import/RecordBuilder.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/import/TypeMap.h"

#include <iterator>

namespace FolIO {

namespace {

using enum Target;

constexpr std::string_view kOpen = "【";
constexpr std::string_view kClose = "】";

constexpr TagRule kPeriodicalRules[] = {
    {"题名", Field, "Title"},
    {"标题", Field, "Title"},
    {"篇名", Field, "Title"},
    {"英文题名", Field, "TITrans"},
    {"英文篇名", Field, "TITrans"},
    {"翻译标题", Field, "TITrans"},
    {"作者", Field, "Author", Join::List},
    {"著者", Field, "Author", Join::List},
    {"英文作者", Field, "AuthorTrans", Join::List},
    {"翻译作者", Field, "AuthorTrans", Join::List},
    {"机构", Field, "AuthorAddress", Join::List},
    {"作者机构", Field, "AuthorAddress", Join::List},
    {"作者单位", Field, "AuthorAddress", Join::List},
    {"单位", Field, "AuthorAddress", Join::List},
    {"刊名", Field, "Magazine"},
    {"期刊", Field, "Magazine"},
    {"期刊名称", Field, "Magazine"},
    {"英文刊名", Field, "MagazineTrans"},
    {"翻译期刊名称", Field, "MagazineTrans"},
    {"期刊缩写", Field, "MagazineAB"},
    {"年", Year},
    {"年份", Year},
    {"出版年", Year},
    {"卷", Field, "Vol"},
    {"期", Field, "Issue"},
    {"页码", Field, "PageNum"},
    {"页", Field, "PageNum"},
    {"页数", Field, "TotalPage"},
    {"总页数", Field, "TotalPage"},
    {"关键词", Field, "Keyword", Join::List},
    {"关键字", Field, "Keyword", Join::List},
    {"英文关键词", Field, "KWTrans", Join::List},
    {"翻译关键词", Field, "KWTrans", Join::List},
    {"主题词", Field, "Theme", Join::List},
    {"文摘", Field, "Abstract", Join::Lines},
    {"摘要", Field, "Abstract", Join::Lines},
    {"英文文摘", Field, "ABTrans", Join::Lines},
    {"英文摘要", Field, "ABTrans", Join::Lines},
    {"翻译摘要", Field, "ABTrans", Join::Lines},
    {"ISSN", Issn},
    {"DOI", Doi},
    {"基金", Field, "Fund", Join::List},
    {"语种", Field, "Language"},
    {"出版日期", Field, "PubDate"},
    {"出版者", Field, "Publisher"},
    {"出版地", Field, "PubPlace"},
    {"参考文献", Field, "Refs", Join::Lines, Join::Lines},
    {"被引次数", Field, "BerefCount"},
    {"数据库", Field, "DBName"},
    {"备注", Field, "Remark", Join::Lines, Join::Lines},
    {"网址", Attachment, {}, Join::List, Join::List, kAdjunctLink},
    {"链接", Attachment, {}, Join::List, Join::List, kAdjunctLink},
    {"URL", Attachment, {}, Join::List, Join::List, kAdjunctLink},
    // Every record is a journal article; the type caption says no more.
    {"文献类型", Skip},
    {"类型", Skip},
    {"序号", Skip},
};

// "1.", "12、" or "[3]" alone on a line. Digits alone are not enough: a
// wrapped abstract may put a number on a line of its own.
bool IsSerialLine(std::string_view line)
{
    const bool bracket = line.starts_with("[");
    if (bracket)
        line.remove_prefix(1);
    std::size_t digits = 0;
    while (digits < line.size() && IsDigit(line[digits]))
        ++digits;
    if (digits == 0)
        return false;
    const std::string_view rest = line.substr(digits);
    return bracket ? rest == "]" : rest == "." || rest == "、";
}

// "【题 名】value": the caption without blanks, and the value.
bool ParseFieldLine(std::string_view line, std::string* caption, std::string_view* value)
{
    if (!line.starts_with(kOpen))
        return false;
    const std::size_t close = line.find(kClose);
    if (close == std::string_view::npos)
        return false;
    caption->clear();
    std::string_view inner = line.substr(kOpen.size(), close - kOpen.size());
    while (!inner.empty()) {
        if (inner.front() == ' ' || inner.front() == '\t') {
            inner.remove_prefix(1);
        } else if (inner.starts_with("\xE3\x80\x80")) {
            inner.remove_prefix(3);
        } else {
            caption->push_back(inner.front());
            inner.remove_prefix(1);
        }
    }
    *value = Trim(line.substr(close + kClose.size()));
    return !caption->empty();
}

class PeriodicalRun final : public LineFormatReader::Run {
public:
    explicit PeriodicalRun(ImportResult& result) : result_(result), builder_(result) {}

    void Feed(LineReader& lines) override
    {
        std::string_view line;
        std::string caption;
        while (lines.Next(&line)) {
            const std::size_t number = lines.Number();
            const std::string_view trimmed = Trim(line);
            std::string_view value;
            if (trimmed.empty() || IsSerialLine(trimmed)) {
                if (builder_.InRecord())
                    EndRecord();
                continue;
            }
            if (!ParseFieldLine(trimmed, &caption, &value)) {
                if (builder_.InRecord())
                    builder_.Continue(trimmed);
                continue;
            }
            const TagRule* rule = FindRule(std::begin(kPeriodicalRules), std::end(kPeriodicalRules), caption);
            const bool isTitle = rule && rule->column == "Title";
            if (builder_.InRecord() && isTitle && hasTitle_)
                EndRecord();
            if (!builder_.InRecord()) {
                builder_.Begin(number);
                beginLine_ = number;
                hasTitle_ = false;
            }
            hasTitle_ = hasTitle_ || isTitle;
            builder_.Tag(rule, caption, value, number);
        }
    }

    void End(std::size_t) override
    {
        if (builder_.InRecord())
            EndRecord();
        if (result_.read == 0)
            result_.Fail(1, "没有找到期刊记录（“【题名】……”形式的字段）");
    }

private:
    void EndRecord()
    {
        ImportRecord record;
        if (!builder_.Finish(&record)) {
            result_.Skip(beginLine_, ImportLoss::None, "空记录，已跳过");
            return;
        }
        record.type.assign(kJournalArticleType);
        result_.Add(std::move(record));
    }

    ImportResult& result_;
    RecordBuilder builder_;
    std::size_t beginLine_ = 0;
    bool hasTitle_ = false;
};

} // namespace

std::unique_ptr<LineFormatReader::Run> PeriodicalTextReader::Start(ImportResult& result) const
{
    return std::make_unique<PeriodicalRun>(result);
}

} // namespace FolIO

namespace FolIO {

void PeriodicalRecordPageReader::ReadTextInto(std::string_view text, ImportResult& result) const
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 8);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find(kOpen, at);
        const std::size_t end = open == std::string_view::npos ? text.size() : open;
        // The table's own line breaks would end the record: a page holds one.
        for (const char c : text.substr(at, end - at))
            lines.push_back(c == '\n' || c == '\r' ? ' ' : c);
        if (open == std::string_view::npos)
            break;
        lines.push_back('\n');
        lines.append(kOpen);
        at = open + kOpen.size();
    }
    PeriodicalTextReader().ReadTextInto(lines, result);
}

} // namespace FolIO
