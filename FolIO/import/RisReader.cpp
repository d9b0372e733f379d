#include "FolIO/import/RisReader.h"

#include "FolIO/import/AsciiClasses.h"
#include "FolIO/import/RecordBuilder.h"
#include "FolIO/import/RisTags.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/import/TypeMap.h"

#include <utility>

namespace FolIO {

namespace {

// Kinds of work that have no literature type of their own: the record is a
// general one, and its publication type keeps the kind, where the citation
// formats find a report's or a standard's form.
constexpr std::pair<std::string_view, std::string_view> kKindsOfGeneralRecords[] = {
    {"RPRT", "Report"},
    {"Report", "Report"},
    {"STAND", "Standard"},
};

std::string_view KindOfGeneralRecord(std::string_view code)
{
    for (const auto& [name, kind] : kKindsOfGeneralRecords)
        if (name == code)
            return kind;
    return {};
}

// "XY  - value", "XY - value" and "XY  -" (an empty value).
bool ParseTagLine(std::string_view line, std::string_view* tag, std::string_view* value)
{
    if (line.size() < 4 || !IsUpper(line[0]) || !IsTagChar(line[1]) || line[2] != ' ')
        return false;
    std::size_t dash = 3;
    while (dash < line.size() && dash < 5 && line[dash] == ' ')
        ++dash;
    if (dash >= line.size() || line[dash] != '-')
        return false;
    *tag = line.substr(0, 2);
    *value = Trim(line.substr(dash + 1));
    return true;
}

class RisRun final : public LineFormatReader::Run {
public:
    explicit RisRun(ImportResult& result) : result_(result), builder_(result) {}

    void Feed(LineReader& lines) override
    {
        std::string_view line;
        while (lines.Next(&line)) {
            const std::size_t number = lines.Number();
            std::string_view tag, value;
            if (!ParseTagLine(line, &tag, &value)) {
                if (builder_.InRecord() && lines.Unended() && IsCutTag(line, 2, 5))
                    result_.Warn(number, ImportLoss::Lost, CutTagMessage(line));
                else if (builder_.InRecord())
                    builder_.Continue(line);
                continue;
            }
            if (tag == "TY") {
                if (builder_.InRecord()) {
                    result_.Warn(number, ImportLoss::Corrected, "上一条记录没有结束标记“ER”，在此处结束");
                    EndRecord();
                }
                builder_.Begin(number);
                // A record begins with its type, which gives some tags
                // their meaning (a patent's SN is its number).
                tags_ = RisTags::Of(LiteratureTypeOfRis(value));
                lastBegin_ = number;
                strayReported_ = false;
            } else if (tag == "ER") {
                if (builder_.InRecord())
                    EndRecord();
                continue;
            } else if (!builder_.InRecord()) {
                Stray(number, tag);
                continue;
            }
            builder_.Tag(tags_.Find(tag), tag, value, number);
        }
    }

    void End(std::size_t lastLine) override
    {
        if (builder_.InRecord())
            EndRecord(lastLine);
        if (cut_.FailIfOnlyRecord(result_))
            return;
        if (result_.read == 0 && emptyRecords_ != 0)
            result_.Fail(1, "文件中的" + std::to_string(emptyRecords_) +
                            "条RIS记录都是空记录（“TY”与“ER”之间没有内容），没有可导入的题录");
        else if (result_.read == 0)
            result_.Fail(firstStray_ ? firstStray_ : 1,
                         firstStray_ ? "字段不在记录中：RIS记录应以“TY  - ”开始" : "没有找到RIS记录（以“TY  - ”开始的记录）");
    }

private:
    // Ends the record; `cutAt` is the source's last line when the source
    // ended before the record's "ER".
    void EndRecord(std::size_t cutAt = 0)
    {
        ImportRecord record;
        const bool filled = builder_.Finish(&record);
        if (cutAt && !cut_.Keep(result_, filled ? &record : nullptr, cutAt, kCutBeforeEndMark))
            return;
        if (!filled) {
            result_.Skip(lastBegin_, ImportLoss::None, "空记录，已跳过");
            ++emptyRecords_;
            return;
        }
        const std::string code = builder_.TypeCodes().empty() ? std::string() : builder_.TypeCodes().front();
        std::string_view type = LiteratureTypeOfRis(code);
        if (type.empty()) {
            result_.Warn(record.line, ImportLoss::Corrected,
                         code.empty() ? "记录没有文献类型，已作为通用类型导入"
                                      : "未知的文献类型“" + code + "”，已作为通用类型导入");
            type = kGeneralType;
        }
        record.type.assign(type);
        if (const std::string_view kind = KindOfGeneralRecord(code); !kind.empty() && record.Get("PubType").empty())
            record.Set("PubType", std::string(kind));
        result_.Add(std::move(record));
    }

    // A tag line outside any record: it cannot be placed, so the loss is
    // reported once for each run of such lines.
    void Stray(std::size_t line, std::string_view tag)
    {
        if (!firstStray_)
            firstStray_ = line;
        if (strayReported_)
            return;
        strayReported_ = true;
        result_.Warn(line, ImportLoss::Lost, "字段“" + std::string(tag) + "”不在任何记录中（记录应以“TY  - ”开始），已忽略");
    }

    ImportResult& result_;
    RecordBuilder builder_;
    RisTags tags_ = RisTags::Of({});
    CutRecord cut_;
    std::size_t lastBegin_ = 0;
    std::size_t firstStray_ = 0;
    std::size_t emptyRecords_ = 0;
    bool strayReported_ = false;
};

} // namespace

std::unique_ptr<LineFormatReader::Run> RisReader::Start(ImportResult& result) const
{
    return std::make_unique<RisRun>(result);
}

} // namespace FolIO
