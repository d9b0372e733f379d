/*
 * Collects the tagged lines of one reference at a time and folds them into an ImportRecord. Begin
 * clears the state of the record before; Tag holds its value back so that Continue can add wrapped
 * lines, and the next Tag or Finish flushes it to Commit, which acts on the rule's target. Values
 * whose place depends on the rest of the record (fallbacks, alternates, groups, pages, article
 * number) wait in members until Finish settles them in a fixed order. Unknown tags and conflicting
 * single values end up in the remark beside their tag. CutRecord and the cut-tag functions handle
 * input that breaks off inside a record.
 */
#include "FolIO/import/RecordBuilder.h"

#include "FolIO/import/AsciiClasses.h"
#include "FolIO/import/TextInput.h"
#include "SRC/ParseURL.h"

#include <algorithm>
#include <cctype>

namespace FolIO {

namespace {

constexpr std::string_view kRemark = "Remark";

// Splits at ";" and the full-width "；".
template <typename F>
void ForEachItem(std::string_view value, F&& f)
{
    // Empty items inside the list reach f, but a separator at the very end adds none: "a;;b;"
    // gives "a", "" and "b".
    while (!value.empty()) {
        const std::size_t ascii = value.find(';');
        const std::size_t wide = value.find("\xEF\xBC\x9B");
        // A separator that is absent is npos, the largest value, so min picks the nearer one, or
        // npos when neither is left and the rest is the last item.
        const std::size_t end = std::min(ascii, wide);
        f(Trim(value.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        // The full-width separator takes three bytes in UTF-8, the ASCII one a single byte.
        value.remove_prefix(end + (end == ascii ? 1 : 3));
    }
}

// "10.1000/xyz" out of "doi:10.1000/xyz", "https://doi.org/10.1000/xyz" or
// MEDLINE's "10.1000/xyz [doi]"; empty when the value is no DOI.
std::string_view CleanDoi(std::string_view value)
{
    // Another bracketed label at the end, such as "[pii]", marks some other identifier, so the
    // whole value is refused even if it contains "10.".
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

// "/home/u/x.pdf", "C:\Papers\x.pdf", "C:/Papers/x.pdf" and the network
// path "\\server\x.pdf": a path that starts at a root, not at a folder of
// whoever reads it.
bool IsWholePath(std::string_view link)
{
    if (link.starts_with('/') || link.starts_with("\\\\"))
        return true;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The slash after the colon is required: "C:x.pdf" depends on the current folder of that drive
    // and is no whole path.
    return link.size() >= 3 && letter(link[0]) && link[1] == ':' && (link[2] == '\\' || link[2] == '/');
}

// The first run of exactly four digits: "2001/09/01/", "2015/october",
// "2013 Oct", "October 2015"; empty when there is none.
std::string_view FirstYear(std::string_view value)
{
    for (std::size_t i = 0; i < value.size();) {
        if (!IsDigit(value[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < value.size() && IsDigit(value[end]))
            ++end;
        // The run is measured to its end before it is judged, so "20010901" gives no year instead
        // of "2001".
        if (end - i == 4)
            return value.substr(i, 4);
        i = end;
    }
    return {};
}

} // namespace

// Returns the first matching rule, so among rules with the same tag the earlier one wins. Null
// means the tag is unknown, which Tag and Flush turn into a remark.
const TagRule* FindRule(const TagRule* begin, const TagRule* end, std::string_view tag)
{
    // Every tag line of a source looks here: the first letter rules out
    // nearly every rule before texts are compared.
    for (const TagRule* rule = begin; rule != end; ++rule)
        if (rule->tag.size() == tag.size() && (tag.empty() || rule->tag.front() == tag.front()) && rule->tag == tag)
            return rule;
    return nullptr;
}

// Starts a record and drops whatever an unfinished one left behind. reportedTags_ is not cleared
// here, so an unknown tag is warned about once for the builder, not once per record.
void RecordBuilder::Begin(std::size_t line)
{
    record_ = ImportRecord();
    // Room for the fields of a full journal article at once.
    record_.fields.reserve(24);
    record_.line = line;
    fallbacks_.clear();
    alternates_.clear();
    groups_.clear();
    typeCodes_.clear();
    startPage_.clear();
    endPage_.clear();
    pageTag_.clear();
    articleNumber_.clear();
    articleTag_.clear();
    joiners_.clear();
    attachmentKeys_.clear();
    pending_ = false;
    inRecord_ = true;
}

// Commits the value before it, then holds this one back, because its wrapped lines may still
// follow. The rule is kept by pointer, for an alternate until Finish, so the rule table must
// outlive the record. An empty value is held too, since its text may start on the next line.
void RecordBuilder::Tag(const TagRule* rule, std::string_view tag, std::string_view value, std::size_t line)
{
    Flush();
    if (!rule && reportedTags_.emplace(tag).second) {
        result_.Warn(line, ImportLoss::Corrected,
                     "未识别的字段“" + std::string(tag) + "”，其内容已保存在“备注”中");
    }
    pendingRule_ = rule;
    pendingTag_.assign(tag);
    pendingValue_.assign(Trim(value));
    pendingLine_ = line;
    pending_ = true;
}

// Adds a wrapped line to the pending value in the way its rule asks; an unknown tag keeps its line
// breaks. Blank lines, and lines with no tag before them, are ignored.
void RecordBuilder::Continue(std::string_view text)
{
    text = Trim(text);
    if (!pending_ || text.empty())
        return;
    const Join wrap = pendingRule_ ? pendingRule_->wrap : Join::Lines;
    // In a list each wrapped line is an item of its own: the item before is committed and the text
    // becomes the next value under the same rule and tag. Flush clears pending_, so it has to be
    // set again.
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

// Sends one complete value to its place. Targets that can be settled at once go through Place,
// Attach or ToRemark; the others are only stored for Finish.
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
        // Fallbacks are joined apart from the real field of the same column, so neither affects
        // how the other's parts are joined.
        PartJoiner& joiner = JoinerOf(rule.column, true, rule.join);
        if (rule.join == Join::List)
            ForEachItem(value, [&](std::string_view item) { joiner.Add(it->value, item, Join::List); });
        else
            joiner.Add(it->value, value, rule.join);
        break;
    }
    case Target::Alternate:
        alternates_.push_back({&rule, std::string(tag), std::string(value)});
        break;
    case Target::Group:
        groups_.push_back({rule.column, std::string(value)});
        break;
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
    case Target::ArticleNumber:
        if (articleNumber_.empty()) {
            articleNumber_.assign(value);
            articleTag_.assign(tag);
        } else {
            ToRemark(tag, value);
        }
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
        // Cuts a qualifier in parentheses at the end: "1234-5678 (Print)" becomes "1234-5678".
        if (issn.ends_with(")") && issn.find('(') != std::string_view::npos)
            issn = Trim(issn.substr(0, issn.rfind('(')));
        Place("ISSN", Join::List, tag, issn);
        break;
    }
    case Target::Attachment:
        Attach(tag, rule.kind, value);
        break;
    case Target::Type:
        typeCodes_.emplace_back(value);
        break;
    case Target::Remark:
        ToRemark(tag, value);
        break;
    case Target::Skip:
        break;
    }
}

// Puts a value into a column, adding the field if needed. Under Join::First the first value stays,
// an equal one is ignored and a different one goes to the remark; the other joins add to what is
// there.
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
    case Join::List: {
        PartJoiner& joiner = JoinerOf(column, false, join);
        ForEachItem(value, [&](std::string_view item) { joiner.Add(field->value, item, Join::List); });
        break;
    }
    case Join::Words:
    case Join::Lines:
        JoinerOf(column, false, join).Add(field->value, value, join);
        break;
    }
    // A value such as ";" holds only empty items, so the field added above can still be empty
    // here. Finish goes by whether a field is present, and an empty one would keep a fallback or
    // alternate out.
    if (field->value.empty())
        record_.Set(column, {});
    // Last: the remark may be a new field, which moves the others.
    if (conflict)
        ToRemark(tag, value);
}

// Adds a "tag: value" line to the remark. It writes the field directly instead of through Place,
// so it cannot run into a conflict that leads back here.
void RecordBuilder::ToRemark(std::string_view tag, std::string_view value)
{
    std::string line(tag);
    line += ": ";
    line += value;
    ImportField* remark = record_.Find(kRemark);
    if (!remark) {
        record_.fields.push_back({kRemark, {}});
        remark = &record_.fields.back();
    }
    JoinerOf(kRemark, false, Join::Lines).Add(remark->value, line, Join::Lines);
}

// Finds the joining state for a column within this record, or creates it. Callers use the
// reference before they ask for another joiner, since that call may add an entry.
PartJoiner& RecordBuilder::JoinerOf(std::string_view column, bool fallback, Join join)
{
    for (FieldJoiner& entry : joiners_)
        if (entry.column == column && entry.fallback == fallback && entry.join == join)
            return entry.joiner;
    return joiners_.emplace_back(FieldJoiner{column, fallback, join, {}}).joiner;
}

void RecordBuilder::Year(std::string_view tag, std::string_view value)
{
    const std::string_view year = FirstYear(value);
    if (year.empty()) {
        result_.Warn(pendingLine_, ImportLoss::Corrected,
                     "无法从“" + std::string(value) + "”中读出出版年，已保存在“备注”中");
        ToRemark(tag, value);
        return;
    }
    Place("PubYear", Join::First, tag, year);
    std::string_view date = value;
    // "2001/09/01/" gives the year "2001" and the date "2001/09/01"; "2001/" is trimmed to the
    // bare year and sets no date.
    while (!date.empty() && (date.back() == '/' || date.back() == ' '))
        date.remove_suffix(1);
    if (date != year)
        Place("PubDate", Join::First, tag, date);
}

void RecordBuilder::Attach(std::string_view tag, std::int32_t kind, std::string_view value)
{
    ForEachItem(value, [&](std::string_view link) {
        // The key holds the kind as well, so one link may appear once as a full text and once as a
        // web link. It is entered before the checks below, so a refused link that is repeated is
        // reported and remarked only once.
        if (link.empty() || !attachmentKeys_.emplace(std::to_string(kind) + ' ' + std::string(link)).second)
            return;
        // A link from a file is opened by the user's click: only a web
        // address may become one; anything else (javascript:, file:, a
        // program) stays as text.
        if (kind == kAdjunctLink && !IsWebAddress(link)) {
            result_.Warn(pendingLine_, ImportLoss::Corrected,
                         "链接“" + std::string(link) + "”不是网址，已保存在“备注”中");
            ToRemark(tag, link);
            return;
        }
        if (kind != kAdjunctLink && RefuseFileLink(tag, kind, link))
            return;
        ImportAttachment attachment;
        attachment.tag = kind;
        attachment.link.assign(link);
        const std::size_t slash = link.find_last_of("/\\");
        // A file is titled by its last path part, "/home/u/x.pdf" as "x.pdf". A web link, or a
        // path that ends in a slash, keeps its whole text as title.
        const bool isFile = kind != kAdjunctLink && slash != std::string_view::npos && slash + 1 < link.size();
        attachment.title.assign(isFile ? link.substr(slash + 1) : link);
        record_.attachments.push_back(std::move(attachment));
    });
}

// Returns true when the link was refused; it is then already in the remark and the caller must not
// attach it.
bool RecordBuilder::RefuseFileLink(std::string_view tag, std::int32_t kind, std::string_view link)
{
    // A full text, related file or picture is the file a link names, which
    // the user opens, a download fetches or the library keeps a copy of: a
    // web address or a whole path on a machine names one. A "file:" address
    // would be fetched from this machine's disk, a relative path ("../x",
    // another program's "internal-pdf://...") resolved against a folder it
    // was never meant for.
    if (IsWebAddress(link) || IsWholePath(link))
        return false;
    const char* what = kind == kAdjunctPicture ? "图片" : kind == kAdjunctRelatedFile ? "相关文件" : "全文";
    result_.Tell(pendingLine_, ImportLoss::Corrected,
                 "“" + std::string(link) + "”不是网址或完整的文件路径，没有作为" + what + "导入，已保存在“备注”中");
    ToRemark(tag, link);
    return true;
}

// Tells whether a line may be the start of a tag that the end of the file cut off: a capital,
// further tag characters up to `letters` in all, then nothing but spaces. With letters = 2, "T"
// and "TI " pass, while "TIT" and "TI  -" do not.
bool IsCutTag(std::string_view line, std::size_t letters, std::size_t longest)
{
    if (line.empty() || line.size() > longest || !IsUpper(line[0]))
        return false;
    std::size_t end = 1;
    while (end < line.size() && end < letters && IsTagChar(line[end]))
        ++end;
    return line.find_first_not_of(' ', end) == std::string_view::npos;
}

std::string CutTagMessage(std::string_view line)
{
    return "文件在字段名“" + std::string(Trim(line)) + "”的中间结束（文件不完整），这个字段没有导入";
}

// Decides whether a record that was cut off is imported: true only if it already has a title.
// Otherwise the loss is reported, and its line and message are kept for FailIfOnlyRecord; a null
// record means nothing had been read for it yet.
bool CutRecord::Keep(ImportResult& result, const ImportRecord* record, std::size_t line, std::string_view cut)
{
    if (record && !record->Get("Title").empty()) {
        result.Tell(line, ImportLoss::Corrected, std::string(cut) + "，这条记录可能不完整，已按读到的内容导入");
        return true;
    }
    line_ = line;
    dropped_ = std::string(cut) + (record ? "，这条记录没有标题，没有导入" : "，这条记录还没有内容，没有导入");
    result.Skip(line, ImportLoss::Lost, dropped_);
    return false;
}

// Meant for after Keep: when no record was read and one was dropped, the import as a whole fails
// with the dropped record's message.
bool CutRecord::FailIfOnlyRecord(ImportResult& result) const
{
    if (result.read != 0 || dropped_.empty())
        return false;
    result.Fail(line_, dropped_);
    return true;
}

// Settles the values held back and hands the record over. False means it held nothing, and *record
// is left as it was. The record is moved out, so Begin must come before the next Tag.
bool RecordBuilder::Finish(ImportRecord* record)
{
    Flush();
    inRecord_ = false;
    // Fallbacks come before alternates, so they win a column both could fill. A fallback that is
    // not needed is dropped silently, whereas an alternate goes to the remark.
    for (ImportField& fallback : fallbacks_)
        if (!fallback.value.empty() && !record_.Find(fallback.column))
            record_.fields.push_back(std::move(fallback));
    for (const AlternateValue& alternate : alternates_) {
        if (record_.Find(alternate.rule->column))
            ToRemark(alternate.tag, alternate.value);
        else
            Place(alternate.rule->column, alternate.rule->join, alternate.tag, alternate.value);
    }
    // After the persons, whichever of their tags came first.
    for (const ImportField& group : groups_) {
        std::string name = group.value;
        // Trailing commas and spaces are stripped first, so the name ends in exactly one comma
        // whether or not the source wrote one; a value of only those characters is dropped.
        while (!name.empty() && (name.back() == ',' || name.back() == ' '))
            name.pop_back();
        if (!name.empty())
            Place(group.column, Join::List, {}, name + ',');
    }
    if (!startPage_.empty() || !endPage_.empty()) {
        std::string pages = startPage_;
        // "12" and "15" give "12-15". The end page is left out when the start already holds a
        // range, as in "12-15", or equals it; an end page alone stands by itself.
        if (!endPage_.empty() && startPage_.find('-') == std::string::npos && endPage_ != startPage_)
            pages += (pages.empty() ? "" : "-") + endPage_;
        // pageTag_ is set only by a start page, so a lone end page goes under "EP" if PageNum
        // already holds something else and the pages move to the remark.
        Place("PageNum", Join::First, pageTag_.empty() ? std::string_view("EP") : pageTag_, pages);
    }
    // An article number stands for the pages of a record that has none.
    if (!articleNumber_.empty()) {
        if (startPage_.empty() && endPage_.empty())
            Place("PageNum", Join::First, articleTag_, articleNumber_);
        else
            ToRemark(articleTag_, articleNumber_);
    }
    // A source that gives the date alone (RIS "DA" without "PY"): the
    // year is the date's.
    if (!record_.Find("PubYear"))
        if (const ImportField* date = record_.Find("PubDate"))
            if (const std::string_view year = FirstYear(date->value); !year.empty())
                record_.Set("PubYear", std::string(year));
    // Fields include the remark, so a record made only of unknown tags still counts as data.
    const bool hasData = !record_.fields.empty() || !record_.note.Empty() || !record_.attachments.empty();
    if (hasData)
        *record = std::move(record_);
    return hasData;
}

} // namespace FolIO
