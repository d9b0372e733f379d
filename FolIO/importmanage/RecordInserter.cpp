#include "FolIO/importmanage/RecordInserter.h"

#include "FolIO/AttachmentStore.h"
#include "FolIO/FolderTree.h"
#include "FolIO/IdList.h"
#include "FolIO/LIAdjunct.h"
#include "FolIO/LiteratureFields.h"
#include "FolIO/UserTable.h"
#include "FolIO/import/TextInput.h"
#include "FolIO/importmanage/TargetFolder.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/MemoryStream.h"
#include "Platform/OleDate.h"

#include <charconv>
#include <optional>
#include <unordered_map>

namespace FolIO {

namespace {

// Folder links are written this many to a statement: one kept statement
// for the full batches, and SQLite's limit of bound values is far away.
constexpr std::size_t kLinkBatch = 100;

// The longest value a field is stored with, in bytes of UTF-8. No
// bibliographic field comes near it; a longer one is a broken or hostile
// file, and is cut to keep the database and its lists usable.
constexpr std::size_t kFieldLimit = std::size_t(1) << 20;

// Cuts a value over the limit at a character's start; true when it did.
bool CutToFieldLimit(std::string& text)
{
    if (text.size() <= kFieldLimit)
        return false;
    std::size_t cut = kFieldLimit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    text.shrink_to_fit();
    return true;
}

// The `Literature` columns an import can write, and where each one's value
// goes in an insert text.
struct ColumnPlan {
    std::vector<LiteratureField> columns;
    // By the name exactly as the table spells it: filters name columns so.
    std::unordered_map<std::string_view, std::size_t> index;
    std::size_t type = 0;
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
        for (std::size_t i = 0; i < count; ++i) {
            const LiteratureField& field = stored[i];
            if (field.id == kFieldLiid)
                continue;
            const std::size_t at = p.columns.size();
            p.columns.push_back(field);
            p.index.emplace(field.column, at);
            if (field.id == kFieldType)
                p.type = at;
            else if (field.id == kFieldModifyTime)
                p.modifyTime = at;
            else if (field.id == kFieldCreateTime)
                p.createTime = at;
        }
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

// The value a column takes from a field's text, which a text column takes
// over (the text is moved); nullopt for a number or date it does not hold.
std::optional<Variant> ColumnValue(FieldStorage storage, std::string& text)
{
    switch (storage) {
    case FieldStorage::Integer:
        if (const auto number = ReadInteger(text))
            return Variant(static_cast<long long>(*number));
        return std::nullopt;
    case FieldStorage::Date:
        if (const auto date = ReadDate(text))
            return Variant::Date(*date);
        return std::nullopt;
    default:
        return Variant(std::move(text));
    }
}

std::string AttachmentTitle(const ImportAttachment& attachment)
{
    if (!attachment.title.empty() || attachment.Kind() == kAdjunctLink)
        return attachment.title.empty() ? attachment.link : attachment.title;
    const std::size_t slash = attachment.link.find_last_of("/\\");
    return slash == std::string::npos ? attachment.link : attachment.link.substr(slash + 1);
}

// A link to a file that is not on this computer at that place: a relative
// path or a "file:" address, which name no place of their own here, or an
// absolute path with no file behind it. A backup restored on the computer
// that made it finds the files kept outside its attachment folder where
// they were.
bool NamesAbsentLocalFile(const std::string& link)
{
    if (!NamesLocalFile(link))
        return false;
    std::error_code error;
    const std::filesystem::path path(link);
    return !path.is_absolute() || !std::filesystem::is_regular_file(path, error);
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
    const FolderTree tree(database_.Sql());
    targetDepth_ = static_cast<int>(tree.Ancestors(targetId_).size());
    homeId_ = targetId_;
    if (targetId_ == kRootFolder) {
        homeId_ = kDefaultImportFolder;
        if (!tree.Exists(homeId_))
            throw CComError(E_FAIL, "数据库中没有默认的导入文件夹");
    }
    if (!templates)
        return;
    templates_ = templates;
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

std::string RecordInserter::FieldCaption(const Variant& type, std::string_view column) const
{
    if (templates_)
        for (const Variant& key : {type, Variant(FormatGuid(kGeneralTemplateGuid))}) {
            CComPtr<ITemplate> item;
            CComPtr<ITemplateField> field;
            std::string caption;
            if (templates_->GetTemplate(key, &item) == S_OK && item &&
                item->GetField(Variant(std::string(column)), &field) == S_OK && field &&
                SUCCEEDED(field->GetCaption(&caption)) && !caption.empty())
                return caption;
        }
    return std::string(column);
}

std::string RecordInserter::LiteratureType(ImportRecord& record, std::vector<ImportIssue>& issues) const
{
    if (record.type.empty())
        return FormatGuid(kGeneralTemplateGuid);
    const std::optional<GUID> id = TryParseGuid(record.type);
    if (id && (types_.empty() || types_.contains(*id)))
        return std::move(record.type);
    issues.push_back({record.line, ImportLoss::Corrected, "文献类型“" + record.type + "”未知，按通用类型导入"});
    return FormatGuid(kGeneralTemplateGuid);
}

std::int32_t RecordInserter::InsertRow(ImportRecord& record, std::vector<ImportIssue>& issues)
{
    const ColumnPlan& plan = Plan();
    ColumnSet columns;
    slots_.resize(plan.columns.size());
    slots_[plan.type] = Variant(LiteratureType(record, issues));
    columns.set(plan.type);
    for (ImportField& field : record.fields) {
        const std::size_t at = plan.Find(field.column);
        if (at == std::string::npos || at == plan.type) {
            issues.push_back({record.line, ImportLoss::Lost, "字段“" + std::string(field.column) + "”不是题录的字段，没有导入"});
            continue;
        }
        if (columns.test(at))
            continue;
        if (CutToFieldLimit(field.value))
            issues.push_back({record.line, ImportLoss::Lost,
                              "“" + FieldCaption(slots_[plan.type], field.column) + "”长于1MB，只导入了它的前1MB"});
        std::optional<Variant> value = ColumnValue(plan.columns[at].storage, field.value);
        if (!value) {
            issues.push_back({record.line, ImportLoss::Lost,
                              "“" + FieldCaption(slots_[plan.type], field.column) + "”的值“" + field.value + "”不是" +
                                  (plan.columns[at].storage == FieldStorage::Date ? "日期" : "数字") + "，没有导入"});
            continue;
        }
        slots_[at] = std::move(*value);
        columns.set(at);
    }
    // A record that brings its own times keeps them; the columns it does
    // not name keep the table's defaults.
    for (const std::size_t at : {plan.modifyTime, plan.createTime})
        if (!columns.test(at)) {
            slots_[at] = Variant::Date(now_);
            columns.set(at);
        }
    params_.clear();
    for (std::size_t at = 0; at < plan.columns.size(); ++at)
        if (columns.test(at))
            params_.push_back(std::move(slots_[at]));
    const SqlConnection& sql = database_.Sql();
    sql.Execute(InsertText(columns), params_);
    return static_cast<std::int32_t>(sql.LastInsertId());
}

const std::string& RecordInserter::InsertText(const ColumnSet& columns)
{
    auto [it, added] = insertTexts_.try_emplace(columns);
    if (added) {
        const ColumnPlan& plan = Plan();
        std::string names;
        std::string marks;
        for (std::size_t at = 0; at < plan.columns.size(); ++at)
            if (columns.test(at)) {
                names += (names.empty() ? "" : ",") + std::string(plan.columns[at].column);
                marks += marks.empty() ? "?" : ",?";
            }
        it->second = "INSERT INTO Literature(" + names + ") VALUES(" + marks + ")";
    }
    return it->second;
}

void RecordInserter::InsertNote(std::int32_t liid, ImportNote& note)
{
    const SqlConnection& sql = database_.Sql();
    sql.Execute("INSERT INTO Note(LIID,Content,FmtContent) VALUES(?,?,?)",
                {Variant(liid), Variant(std::move(note.content)), Variant(std::move(note.fmtContent))});
    sql.Execute("UPDATE Literature SET NOID=? WHERE LIID=?",
                {Variant(static_cast<long long>(sql.LastInsertId())), Variant(liid)});
}

void RecordInserter::InsertAttachments(std::int32_t liid, const ImportRecord& record, std::vector<ImportIssue>& issues)
{
    for (const ImportAttachment& attachment : record.attachments) {
        try {
            std::int32_t tag = attachment.tag & ~kAdjunctSaveToDB;
            const bool keep = (attachment.tag & kAdjunctSaveToDB) && IsSourceFile(attachment.link);
            if ((attachment.tag & kAdjunctSaveToDB) && !keep && !attachment.hasData &&
                attachment.Kind() != kAdjunctLink) {
                // A kept file that did not come with the record stays a kept
                // file, missing here, and never a link to a path of the
                // machine the file came from.
                CLIAdjunct::AddMissingFileRow(&database_, liid, AttachmentTitle(attachment), attachment.link,
                                              attachment.describe, tag);
                issues.push_back({record.line, ImportLoss::Lost,
                                  "附件“" + AttachmentTitle(attachment) + "”的文件没有随题录一起导入"});
                continue;
            }
            if (!keep && !attachment.hasData && attachment.Kind() != kAdjunctLink &&
                NamesAbsentLocalFile(attachment.link)) {
                // A file that names no file here (one another library kept
                // outside its attachment folder) would be a full text with
                // nothing behind it: its path stays as a plain link.
                const std::string title = AttachmentTitle(attachment);
                CLIAdjunct::AddLinkRow(&database_, liid, title, attachment.link, attachment.describe, kAdjunctLink);
                issues.push_back({record.line, ImportLoss::Lost,
                                  "附件“" + title + "”的文件没有随题录一起导入，这里也没有它（" + attachment.link +
                                      "），只导入了它的位置，作为链接"});
                continue;
            }
            if (!keep && !attachment.hasData) {
                // A link (most attachments of a file: the record's web
                // address) is one row, written without an object of its own.
                CLIAdjunct::AddLinkRow(&database_, liid, AttachmentTitle(attachment), attachment.link,
                                       attachment.describe, tag);
                continue;
            }
            Variant data(attachment.link);
            std::string fileName;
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

std::string RecordInserter::StoredName(std::int32_t parent, const std::string& name, std::size_t line,
                                       std::vector<ImportIssue>& issues)
{
    const std::string base = CleanFolderName(name);
    std::string stored = base;
    // Two names that clean alike ("   " and U+3000 beside each other) stay
    // two folders.
    for (int n = 2;; ++n) {
        const auto [it, added] = claimed_.try_emplace({parent, stored}, name);
        if (added || it->second == name)
            break;
        stored = NumberedFolderName(base, n);
    }
    if (stored != name && renamed_.insert({parent, name}).second)
        issues.push_back({line, ImportLoss::Corrected,
                          "目录名“" + VisibleFolderName(name) + "”不能使用，其中的题录已导入目录“" + stored + "”",
                          true});
    return stored;
}

void RecordInserter::TellFromRoot(std::vector<ImportIssue>& issues)
{
    if (toldFromRoot_)
        return;
    toldFromRoot_ = true;
    std::string text = "文件包含整个文献库的目录：目录已放回本库相应的位置，其中的收藏夹、回收站、临时题录和文献速递就是本库的这些文件夹";
    if (targetId_ != kRootFolder) {
        std::string title;
        ThrowIfFailed(target_->GetTitle(&title), ILIFolder::kIID);
        text += "，没有放在所选的目录“" + title + "”中";
    }
    issues.push_back({0, ImportLoss::Corrected, std::move(text), true});
}

std::int32_t RecordInserter::FolderOf(const std::vector<std::string>& path, bool fromRoot, std::size_t line,
                                      std::vector<ImportIssue>& issues)
{
    if (fromRoot)
        TellFromRoot(issues);
    std::int32_t id = fromRoot ? static_cast<std::int32_t>(kRootFolder) : targetId_;
    int depth = fromRoot ? 0 : targetDepth_;
    // The base is never in the recycle bin (no import targets it); a whole
    // library's path reaches it through the root.
    bool inRecycleBin = false;
    for (const std::string& name : path) {
        if (depth >= kFolderDepthLimit) {
            if (cutAt_.insert(id).second) {
                std::string title;
                CComPtr<ILIFolder> folder;
                ThrowIfFailed(database_.GetFolder(id, &folder), IUserTable::kIID);
                if (folder)
                    ThrowIfFailed(folder->GetTitle(&title), ILIFolder::kIID);
                issues.push_back({line, ImportLoss::Lost,
                                  "目录“" + title + "”在第" + std::to_string(kFolderDepthLimit) +
                                      "层，它下面的目录超过了层数的限制，没有导入；其中的题录已放入“" + title + "”"});
            }
            break;
        }
        const std::int32_t parent = id;
        if (const auto known = children_.find({parent, name}); known != children_.end()) {
            id = known->second;
        } else {
            id = ChildFolder(parent, inRecycleBin, name, line, issues);
            children_.emplace(std::pair(parent, name), id);
        }
        inRecycleBin = inRecycleBin || id == kRecycleBinFolder;
        ++depth;
    }
    if (id == kRootFolder || (!fromRoot && id == targetId_)) {
        if (id == kRootFolder && !toldHome_ && homeId_ != targetId_) {
            toldHome_ = true;
            std::string title;
            CComPtr<ILIFolder> home;
            ThrowIfFailed(database_.GetFolder(homeId_, &home), IUserTable::kIID);
            if (home)
                ThrowIfFailed(home->GetTitle(&title), ILIFolder::kIID);
            issues.push_back({line, ImportLoss::Corrected,
                              "文献库的根目录不存放题录，没有目录的题录已导入“" + title + "”", true});
        }
        return homeId_;
    }
    return id;
}

std::int32_t RecordInserter::ChildFolder(std::int32_t parent, bool inRecycleBin, const std::string& name,
                                         std::size_t line, std::vector<ImportIssue>& issues)
{
    const std::string stored = StoredName(parent, name, line, issues);
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(database_.GetFolder(parent, &folder), IUserTable::kIID);
    if (!folder)
        throw CComError(E_FAIL, "文件夹已被删除：" + std::to_string(parent));
    CComPtr<ILIFolder> child;
    ThrowIfFailed(folder->FindChildFolder(stored, &child), ILIFolder::kIID);
    std::int32_t id = 0;
    if (child) {
        ThrowIfFailed(child->GetId(&id), ILIFolder::kIID);
        return id;
    }
    if (!inRecycleBin) {
        ThrowIfFailed(folder->AddChildFolder(stored, &child), ILIFolder::kIID);
        ThrowIfFailed(child->GetId(&id), ILIFolder::kIID);
        return id;
    }
    // A whole library's recycle bin gives back the folders deleted into
    // it, which the tree makes nowhere else. The file keeps no place they
    // came from: one directly in the bin goes back to the library's top
    // when it is restored, as if deleted from there.
    const FolderTree tree(database_.Sql());
    if (parent != kRecycleBinFolder)
        return tree.Add(parent, stored);
    id = tree.Add(kRootFolder, stored);
    tree.MoveToRecycleBin(id);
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

std::int32_t RecordInserter::Insert(ImportRecord& record, std::vector<ImportIssue>& issues)
{
    const std::int32_t liid = InsertRow(record, issues);
    if (!record.note.Empty())
        InsertNote(liid, record.note);
    if (!record.attachments.empty())
        InsertAttachments(liid, record, issues);
    if (record.folderPaths.empty()) {
        Link(FolderOf({}, false, record.line, issues), liid);
    } else {
        std::set<std::int32_t> linked;
        for (const auto& path : record.folderPaths)
            if (const std::int32_t folder = FolderOf(path, record.pathsFromRoot, record.line, issues);
                linked.insert(folder).second)
                Link(folder, liid);
    }
    return liid;
}

} // namespace FolIO
