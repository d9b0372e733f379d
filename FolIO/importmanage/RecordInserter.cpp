#include "FolIO/importmanage/RecordInserter.h"

#include "FolIO/IdList.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/UserTable.h"
#include "FolIO/import/TextInput.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"

#include <charconv>
#include <unordered_map>

namespace FolIO {

namespace {

// Folder links are written this many to a statement: one kept statement
// for the full batches, and SQLite's limit of bound values is far away.
constexpr std::size_t kLinkBatch = 100;
// `LITag`, a bookkeeping column that may not be NULL.
constexpr std::int32_t kFieldLiTag = 5;

// The `Literature` columns an import writes, in one insert text, and where
// each field's value goes in it.
struct ColumnPlan {
    std::vector<LiteratureField> columns;
    // By the name exactly as the table spells it: filters name columns so.
    std::unordered_map<std::string_view, std::size_t> index;
    std::string sql;
    std::size_t type = 0;
    // Columns that may not be NULL, with the value a new record starts with.
    std::vector<std::pair<std::size_t, std::int32_t>> zeros;
    std::size_t modifyTime = 0;
    std::size_t createTime = 0;

    std::size_t Find(std::string_view column) const
    {
        if (const auto it = index.find(column); it != index.end())
            return it->second;
        if (const auto field = FindField(column)) {
            if (const auto it = index.find(field->column); it != index.end())
                return it->second;
        }
        return std::string::npos;
    }
};

const ColumnPlan& Plan()
{
    static const ColumnPlan plan = [] {
        ColumnPlan p;
        std::size_t count = 0;
        const LiteratureField* stored = StoredColumns(&count);
        std::string names;
        std::string marks;
        for (std::size_t i = 0; i < count; ++i) {
            const LiteratureField& field = stored[i];
            if (field.id == kFieldLiid)
                continue;
            const std::size_t at = p.columns.size();
            p.columns.push_back(field);
            p.index.emplace(field.column, at);
            names += (names.empty() ? "" : ",") + std::string(field.column);
            marks += marks.empty() ? "?" : ",?";
            if (field.id == kFieldType)
                p.type = at;
            else if (field.id == kFieldModifyTime)
                p.modifyTime = at;
            else if (field.id == kFieldCreateTime)
                p.createTime = at;
            else if (field.id == kFieldReadStatus || field.id == kFieldReadTime || field.id == kFieldLiTag)
                p.zeros.emplace_back(at, 0);
        }
        p.sql = "INSERT INTO Literature(" + names + ") VALUES(" + marks + ")";
        return p;
    }();
    return plan;
}

std::optional<std::int64_t> ReadInteger(std::string_view text)
{
    text = Trim(text);
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> ReadDate(std::string_view text)
{
    text = Trim(text);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc() && result.ptr == text.data() + text.size())
        return value;
    return ParseOleDateText(text);
}

std::string AttachmentTitle(const ImportAttachment& attachment)
{
    if (!attachment.title.empty() || attachment.Kind() == kAdjunctLink)
        return attachment.title.empty() ? attachment.link : attachment.title;
    const std::size_t slash = attachment.link.find_last_of("/\\");
    return slash == std::string::npos ? attachment.link : attachment.link.substr(slash + 1);
}

std::string LinkStatement(std::size_t count)
{
    std::string sql = "INSERT INTO FolderNexus(FOID,LIID) VALUES";
    for (std::size_t i = 0; i < count; ++i)
        sql += i == 0 ? "(?,?)" : ",(?,?)";
    return sql;
}

} // namespace

RecordInserter::RecordInserter(CUserTable& database, ILIFolder* target, ITemplates* templates,
                               std::filesystem::path sourceFile)
    : database_(database), target_(target), sourceFile_(std::move(sourceFile)), now_(OleDateNow())
{
    if (!target_)
        throw CComError(E_POINTER, "导入没有目标文件夹");
    ThrowIfFailed(target_->GetId(&targetId_), ILIFolder::kIID);
    if (!templates)
        return;
    std::int32_t count = 0;
    ThrowIfFailed(templates->GetCount(&count), ITemplates::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<ITemplate> type;
        GUID id;
        ThrowIfFailed(templates->GetItem(Variant(i), &type), ITemplates::kIID);
        ThrowIfFailed(type->GetGuid(&id), ITemplate::kIID);
        types_.insert(id);
    }
}

bool RecordInserter::IsSourceFile(const std::string& link) const
{
    if (sourceFile_.empty())
        return false;
    std::error_code error;
    return std::filesystem::equivalent(sourceFile_, link, error);
}

std::string RecordInserter::LiteratureType(const ImportRecord& record, std::vector<ImportIssue>& issues) const
{
    const std::string general = FormatGuid(kGeneralTemplateGuid);
    if (record.type.empty())
        return general;
    const std::optional<GUID> id = TryParseGuid(record.type);
    if (id && (types_.empty() || types_.contains(*id)))
        return record.type;
    issues.push_back({record.line, ImportLoss::Corrected, "文献类型“" + record.type + "”未知，按通用类型导入"});
    return general;
}

std::int32_t RecordInserter::InsertRow(const ImportRecord& record, std::vector<ImportIssue>& issues)
{
    const ColumnPlan& plan = Plan();
    SqlParams params(plan.columns.size());
    for (const auto& [at, value] : plan.zeros)
        params[at] = Variant(value);
    params[plan.modifyTime] = Variant::Date(now_);
    params[plan.createTime] = Variant::Date(now_);
    params[plan.type] = Variant(LiteratureType(record, issues));

    for (const ImportField& field : record.fields) {
        const std::size_t at = plan.Find(field.column);
        if (at == std::string::npos || at == plan.type) {
            issues.push_back({record.line, ImportLoss::Lost, "字段“" + std::string(field.column) + "”不是题录的字段，没有导入"});
            continue;
        }
        switch (plan.columns[at].storage) {
        case FieldStorage::Integer:
            if (const auto number = ReadInteger(field.value))
                params[at] = Variant(static_cast<long long>(*number));
            else
                issues.push_back({record.line, ImportLoss::Lost,
                                  "“" + std::string(field.column) + "”的值“" + field.value + "”不是数字，没有导入"});
            break;
        case FieldStorage::Date:
            if (const auto date = ReadDate(field.value))
                params[at] = Variant::Date(*date);
            else
                issues.push_back({record.line, ImportLoss::Lost,
                                  "“" + std::string(field.column) + "”的值“" + field.value + "”不是日期，没有导入"});
            break;
        default:
            params[at] = Variant(field.value);
            break;
        }
    }
    const SqlConnection& sql = database_.Sql();
    sql.Execute(plan.sql, params);
    return static_cast<std::int32_t>(sql.LastInsertId());
}

void RecordInserter::InsertNote(std::int32_t liid, const ImportNote& note)
{
    const SqlConnection& sql = database_.Sql();
    sql.Execute("INSERT INTO Note(LIID,Content,FmtContent) VALUES(?,?,?)",
                {Variant(liid), Variant(note.content), Variant(note.fmtContent)});
    sql.Execute("UPDATE Literature SET NOID=? WHERE LIID=?",
                {Variant(static_cast<long long>(sql.LastInsertId())), Variant(liid)});
}

void RecordInserter::InsertAttachments(std::int32_t liid, const ImportRecord& record, std::vector<ImportIssue>& issues)
{
    for (const ImportAttachment& attachment : record.attachments) {
        try {
            std::int32_t tag = attachment.tag & ~kAdjunctSaveToDB;
            Variant data(attachment.link);
            std::string fileName;
            const bool keep = (attachment.tag & kAdjunctSaveToDB) && IsSourceFile(attachment.link);
            if (keep)
                tag |= kAdjunctSaveToDB;
            if (attachment.hasData) {
                const std::vector<std::uint8_t> bytes(attachment.data.begin(), attachment.data.end());
                data = Variant(CComPtr<IUnknown>(CMemoryStream::Create(bytes).Get()));
                fileName = attachment.link;
                tag |= kAdjunctSaveToDB;
            }
            CComPtr<ILIAdjunct> adjunct;
            ThrowIfFailed(database_.AddAdjunct(liid, 1, AttachmentTitle(attachment), data, fileName, tag, &adjunct),
                          IUserTable::kIID);
            if (tag & kAdjunctSaveToDB) {
                std::string path;
                ThrowIfFailed(adjunct->GetLink(&path), ILIAdjunct::kIID);
                keptFiles_.emplace_back(path);
            }
            if (!attachment.describe.empty())
                ThrowIfFailed(adjunct->PutDescribe(attachment.describe), ILIAdjunct::kIID);
        } catch (const CComError& e) {
            issues.push_back({record.line, ImportLoss::Lost, "附件“" + attachment.link + "”没有导入：" + e.Text()});
        }
    }
}

std::int32_t RecordInserter::FolderOf(const std::vector<std::string>& path)
{
    if (path.empty())
        return targetId_;
    if (const auto it = folders_.find(path); it != folders_.end())
        return it->second;
    CComPtr<ILIFolder> folder = target_;
    for (const std::string& name : path) {
        CComPtr<ILIFolder> child;
        ThrowIfFailed(folder->FindChildFolder(name, &child), ILIFolder::kIID);
        if (!child)
            ThrowIfFailed(folder->AddChildFolder(name, &child), ILIFolder::kIID);
        folder = child;
    }
    std::int32_t id = 0;
    ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
    folders_.emplace(path, id);
    return id;
}

void RecordInserter::Link(std::int32_t folder, std::int32_t liid)
{
    links_.emplace_back(folder, liid);
    if (links_.size() >= kLinkBatch)
        Flush();
}

void RecordInserter::Flush()
{
    if (links_.empty())
        return;
    SqlParams params;
    params.reserve(links_.size() * 2);
    for (const auto& [folder, liid] : links_) {
        params.emplace_back(folder);
        params.emplace_back(liid);
    }
    database_.Sql().Execute(LinkStatement(links_.size()), params);
    links_.clear();
}

std::int32_t RecordInserter::Insert(const ImportRecord& record, std::vector<ImportIssue>& issues)
{
    const std::int32_t liid = InsertRow(record, issues);
    if (!record.note.Empty())
        InsertNote(liid, record.note);
    if (!record.attachments.empty())
        InsertAttachments(liid, record, issues);
    if (record.folderPaths.empty()) {
        Link(targetId_, liid);
    } else {
        std::set<std::int32_t> linked;
        for (const auto& path : record.folderPaths)
            if (const std::int32_t folder = FolderOf(path); linked.insert(folder).second)
                Link(folder, liid);
    }
    return liid;
}

} // namespace FolIO
