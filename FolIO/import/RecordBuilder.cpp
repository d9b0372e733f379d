#include "FolIO/import/RecordBuilder.h"

#include "FolIO/import/TextInput.h"

#include <algorithm>

namespace FolIO {

namespace {

constexpr std::string_view kRemark = "Remark";

// The code point that ends or begins a UTF-8 text, 0 for an empty text.
char32_t LastCodePoint(std::string_view text)
{
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return 0;
    --start;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + start);
    const std::size_t length = text.size() - start;
    if (p[0] < 0x80 || length < 2)
        return p[0];
    if (p[0] < 0xE0)
        return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    if (p[0] < 0xF0 && length >= 3)
        return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return 0x10000;
}

char32_t FirstCodePoint(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (p[0] < 0x80 || text.size() < 2)
        return p[0];
    if (p[0] < 0xE0)
        return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    if (p[0] < 0xF0 && text.size() >= 3)
        return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return 0x10000;
}

// Chinese and Japanese text is written without blanks between words, so a
// line wrapped inside it joins without one.
bool IsCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool HasPart(std::string_view text, std::string_view part, std::string_view separator)
{
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        if (text.substr(0, end) == part)
            return true;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + separator.size());
    }
    return false;
}

// Splits at ";" and the full-width "；".
template <typename F>
void ForEachItem(std::string_view value, F&& f)
{
    while (!value.empty()) {
        const std::size_t ascii = value.find(';');
        const std::size_t wide = value.find("\xEF\xBC\x9B");
        const std::size_t end = std::min(ascii, wide);
        f(Trim(value.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        value.remove_prefix(end + (end == ascii ? 1 : 3));
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "10.1000/xyz" out of "doi:10.1000/xyz", "https://doi.org/10.1000/xyz" or
// MEDLINE's "10.1000/xyz [doi]"; empty when the value is no DOI.
std::string_view CleanDoi(std::string_view value)
{
    if (value.ends_with("]")) {
        const std::size_t open = value.rfind('[');
        if (open == std::string_view::npos || value.substr(open) != "[doi]")
            return {};
        value = Trim(value.substr(0, open));
    }
    const std::size_t start = value.find("10.");
    if (start == std::string_view::npos || value.find('/', start) == std::string_view::npos)
        return {};
    return Trim(value.substr(start));
}

} // namespace

const TagRule* FindRule(const TagRule* begin, const TagRule* end, std::string_view tag)
{
    for (const TagRule* rule = begin; rule != end; ++rule)
        if (rule->tag == tag)
            return rule;
    return nullptr;
}

bool JoinInto(std::string& text, std::string_view value, Join join)
{
    if (value.empty())
        return true;
    if (text.empty()) {
        text.assign(value);
        return true;
    }
    switch (join) {
    case Join::List:
        if (HasPart(text, value, ";"))
            return false;
        text += ';';
        break;
    case Join::Lines:
        if (HasPart(text, value, "\r\n"))
            return false;
        text += "\r\n";
        break;
    case Join::Words:
    case Join::First:
        if (!IsCjk(LastCodePoint(text)) && !IsCjk(FirstCodePoint(value)))
            text += ' ';
        break;
    }
    text += value;
    return true;
}

void RecordBuilder::Begin(std::size_t line)
{
    record_ = ImportRecord();
    record_.line = line;
    fallbacks_.clear();
    typeCodes_.clear();
    startPage_.clear();
    endPage_.clear();
    pageTag_.clear();
    pending_ = false;
    inRecord_ = true;
}

void RecordBuilder::Tag(const TagRule* rule, std::string_view tag, std::string_view value, std::size_t line)
{
    Flush();
    if (!rule && std::find(reportedTags_.begin(), reportedTags_.end(), tag) == reportedTags_.end()) {
        reportedTags_.emplace_back(tag);
        result_.Warn(line, ImportLoss::Corrected,
                     "未识别的字段“" + std::string(tag) + "”，其内容已保存在“备注”中");
    }
    pendingRule_ = rule;
    pendingTag_.assign(tag);
    pendingValue_.assign(Trim(value));
    pendingLine_ = line;
    pending_ = true;
}

void RecordBuilder::Continue(std::string_view text)
{
    text = Trim(text);
    if (!pending_ || text.empty())
        return;
    const Join wrap = pendingRule_ ? pendingRule_->wrap : Join::Lines;
    if (wrap == Join::List) {
        Flush();
        pendingValue_.assign(text);
        pending_ = true;
        return;
    }
    if (wrap == Join::Lines)
        pendingValue_.append("\r\n").append(text);
    else
        JoinInto(pendingValue_, text, Join::Words);
}

void RecordBuilder::Flush()
{
    if (!pending_)
        return;
    pending_ = false;
    if (pendingValue_.empty())
        return;
    if (pendingRule_)
        Commit(*pendingRule_, pendingTag_, pendingValue_);
    else
        ToRemark(pendingTag_, pendingValue_);
}

void RecordBuilder::Commit(const TagRule& rule, std::string_view tag, std::string_view value)
{
    switch (rule.target) {
    case Target::Field:
        Place(rule.column, rule.join, tag, value);
        break;
    case Target::Fallback: {
        auto it = std::find_if(fallbacks_.begin(), fallbacks_.end(),
                               [&](const ImportField& f) { return f.column == rule.column; });
        if (it == fallbacks_.end())
            it = fallbacks_.insert(fallbacks_.end(), {rule.column, {}});
        if (rule.join == Join::List)
            ForEachItem(value, [&](std::string_view item) { JoinInto(it->value, item, Join::List); });
        else
            JoinInto(it->value, value, rule.join);
        break;
    }
    case Target::Note:
        // Notes keep every line, a repeated one too.
        if (!record_.note.content.empty())
            record_.note.content += "\r\n";
        record_.note.content += value;
        break;
    case Target::Year:
        Year(tag, value);
        break;
    case Target::StartPage:
        if (startPage_.empty()) {
            startPage_.assign(value);
            pageTag_.assign(tag);
        } else {
            ToRemark(tag, value);
        }
        break;
    case Target::EndPage:
        if (endPage_.empty())
            endPage_.assign(value);
        else
            ToRemark(tag, value);
        break;
    case Target::Doi: {
        const std::string_view doi = CleanDoi(value);
        if (doi.empty())
            ToRemark(tag, value);
        else
            Place("DOI", Join::First, tag, doi);
        break;
    }
    case Target::Issn: {
        std::string_view issn = value;
        if (issn.ends_with(")") && issn.find('(') != std::string_view::npos)
            issn = Trim(issn.substr(0, issn.rfind('(')));
        Place("ISSN", Join::List, tag, issn);
        break;
    }
    case Target::Attachment:
        Attach(rule.kind, value);
        break;
    case Target::Type:
        typeCodes_.emplace_back(value);
        break;
    case Target::Skip:
        break;
    }
}

void RecordBuilder::Place(std::string_view column, Join join, std::string_view tag, std::string_view value)
{
    ImportField* field = record_.Find(column);
    if (!field) {
        record_.fields.push_back({column, {}});
        field = &record_.fields.back();
    }
    bool conflict = false;
    switch (join) {
    case Join::First:
        if (field->value.empty())
            field->value.assign(value);
        else
            conflict = field->value != value;
        break;
    case Join::List:
        ForEachItem(value, [&](std::string_view item) { JoinInto(field->value, item, Join::List); });
        break;
    case Join::Words:
    case Join::Lines:
        JoinInto(field->value, value, join);
        break;
    }
    if (field->value.empty())
        record_.Set(column, {});
    // Last: the remark may be a new field, which moves the others.
    if (conflict)
        ToRemark(tag, value);
}

void RecordBuilder::ToRemark(std::string_view tag, std::string_view value)
{
    std::string line(tag);
    line += ": ";
    line += value;
    ImportField* remark = record_.Find(kRemark);
    if (remark)
        JoinInto(remark->value, line, Join::Lines);
    else
        record_.fields.push_back({kRemark, std::move(line)});
}

void RecordBuilder::Year(std::string_view tag, std::string_view value)
{
    // The year is the first run of exactly four digits: "2001/09/01/",
    // "2015/october", "2013 Oct", "October 2015".
    std::string_view year;
    for (std::size_t i = 0; i < value.size();) {
        if (!IsDigit(value[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < value.size() && IsDigit(value[end]))
            ++end;
        if (end - i == 4) {
            year = value.substr(i, 4);
            break;
        }
        i = end;
    }
    if (year.empty()) {
        result_.Warn(pendingLine_, ImportLoss::Corrected,
                     "无法从“" + std::string(value) + "”中读出出版年，已保存在“备注”中");
        ToRemark(tag, value);
        return;
    }
    Place("PubYear", Join::First, tag, year);
    std::string_view date = value;
    while (!date.empty() && (date.back() == '/' || date.back() == ' '))
        date.remove_suffix(1);
    if (date != year)
        Place("PubDate", Join::First, tag, date);
}

void RecordBuilder::Attach(std::int32_t kind, std::string_view value)
{
    ForEachItem(value, [&](std::string_view link) {
        if (link.empty())
            return;
        for (const ImportAttachment& existing : record_.attachments)
            if (existing.Kind() == kind && existing.link == link)
                return;
        ImportAttachment attachment;
        attachment.tag = kind;
        attachment.link.assign(link);
        const std::size_t slash = link.find_last_of("/\\");
        const bool isFile = kind != kAdjunctLink && slash != std::string_view::npos && slash + 1 < link.size();
        attachment.title.assign(isFile ? link.substr(slash + 1) : link);
        record_.attachments.push_back(std::move(attachment));
    });
}

bool RecordBuilder::Finish(ImportRecord* record)
{
    Flush();
    inRecord_ = false;
    for (ImportField& fallback : fallbacks_)
        if (!fallback.value.empty() && !record_.Find(fallback.column))
            record_.fields.push_back(std::move(fallback));
    if (!startPage_.empty() || !endPage_.empty()) {
        std::string pages = startPage_;
        if (!endPage_.empty() && startPage_.find('-') == std::string::npos && endPage_ != startPage_)
            pages += (pages.empty() ? "" : "-") + endPage_;
        Place("PageNum", Join::First, pageTag_.empty() ? std::string_view("EP") : pageTag_, pages);
    }
    const bool hasData = !record_.fields.empty() || !record_.note.Empty() || !record_.attachments.empty();
    if (hasData)
        *record = std::move(record_);
    return hasData;
}

} // namespace FolIO
