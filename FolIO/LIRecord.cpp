#include "FolIO/LIRecord.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/FolderTree.h"
#include "FolIO/LIAdjunct.h"
#include "FolIO/LIFolder.h"
#include "FolIO/LINote.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"
#include "FolIO/plugin/IIORecordset.h"
#include "Platform/OleDate.h"

#include <algorithm>
#include <cctype>

using FolIO::EngineCall;
using FolIO::FieldStorage;
using FolIO::HandOut;

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The computed fields the program puts into a record by id.
std::string ExtraNameOf(std::int32_t id)
{
    switch (id) {
    case 179:
        return "factor";
    case 180:
        return "classlabel";
    default:
        return {};
    }
}

std::string SelectColumns()
{
    std::size_t count = 0;
    const FolIO::LiteratureField* columns = FolIO::StoredColumns(&count);
    std::string list;
    for (std::size_t i = 0; i < count; ++i)
        list += (i ? "," : "") + std::string(columns[i].column);
    return list;
}

// What a field may hold: the automation types that are values, not objects.
Variant StoredValue(const Variant& value)
{
    switch (value.Type()) {
    case VT_EMPTY:
    case VT_NULL:
        return Variant();
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_ARRAY | VT_UI1:
    case VT_ERROR:
        throw CComError(DISP_E_TYPEMISMATCH, "题录字段不能保存这种类型的值");
    default:
        return value;
    }
}

std::string TextOf(const Variant& value)
{
    if (value.Type() == VT_BSTR)
        return value.StringValue();
    if (value.IsEmpty() || value.IsNull())
        return {};
    if (const auto number = value.ToInt64())
        return std::to_string(*number);
    throw CComError(DISP_E_TYPEMISMATCH, "笔记必须是文本");
}

// A value as the text a user sees, to tell whether a fetched text differs.
std::string ShownText(const Variant& value)
{
    if (value.Type() == VT_BSTR)
        return value.StringValue();
    if (const auto number = IntegerOfVariant(value))
        return std::to_string(*number);
    return {};
}

// The record's own bookkeeping, which a fetched record never overwrites.
bool IsBookkeeping(std::int32_t id)
{
    return id <= FolIO::kFieldType || id == FolIO::kFieldNote || id >= FolIO::kFieldFirstAttachments;
}

std::int32_t FolderIdOfObject(ILIFolder* folder)
{
    std::int32_t id = 0;
    ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
    return id;
}

} // namespace

CLIRecord::CLIRecord(CUserTable* database) : database_(database) {}

CComPtr<CLIRecord> CLIRecord::Load(CUserTable* database, std::int32_t liid, ILIFolder* folder)
{
    auto record = MakeComObject<CLIRecord>(database);
    record->liid_ = liid;
    if (!record->ReadRow())
        return nullptr;
    record->folder_ = folder;
    return record;
}

CComPtr<CLIRecord> CLIRecord::CreateNew(CUserTable* database, ILIFolder* folder)
{
    auto record = MakeComObject<CLIRecord>(database);
    record->folder_ = folder;
    return record;
}

bool CLIRecord::ReadRow()
{
    static const std::string columns = SelectColumns();
    auto rows = database_->Sql().Query("SELECT " + columns + " FROM Literature WHERE LIID=?", {Variant(liid_)});
    if (FolIO::AtEnd(rows))
        return false;
    std::size_t count = 0;
    const FolIO::LiteratureField* fields = FolIO::StoredColumns(&count);
    values_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        Variant value = FolIO::Column(rows, static_cast<int>(i));
        if (!value.IsNull())
            values_[fields[i].id] = std::move(value);
    }
    dirty_.clear();
    note_ = nullptr;
    noteRead_ = false;
    return true;
}

CLIRecord::FieldKey CLIRecord::Resolve(const Variant& field) const
{
    if (const auto id = IntegerOfVariant(field)) {
        if (*id < INT32_MIN || *id > INT32_MAX)
            throw CComError(E_INVALIDARG, "没有这个题录字段：" + std::to_string(*id));
        const auto fieldId = static_cast<std::int32_t>(*id);
        if (auto known = FolIO::FindField(fieldId))
            return {known, {}};
        std::string extra = ExtraNameOf(fieldId);
        if (extra.empty())
            throw CComError(E_INVALIDARG, "没有这个题录字段：" + std::to_string(fieldId));
        return {std::nullopt, extra};
    }
    if (field.Type() == VT_BSTR) {
        if (auto known = FolIO::FindField(field.StringValue()))
            return {known, {}};
        if (field.StringValue().empty())
            throw CComError(E_INVALIDARG, "题录字段名为空");
        return {std::nullopt, Lower(field.StringValue())};
    }
    throw CComError(E_INVALIDARG, "题录字段要用编号或名称指定");
}

CComPtr<CLINote> CLIRecord::Note()
{
    if (!noteRead_ && liid_ > 0) {
        note_ = CLINote::LoadOf(database_, liid_);
        noteRead_ = true;
    }
    return note_;
}

CComPtr<IUnknownCollection> CLIRecord::Attachments(std::int32_t kind)
{
    auto collection = MakeUnknownCollection();
    if (liid_ > 0)
        for (const auto& adjunct : CLIAdjunct::LoadOf(database_, liid_))
            if (kind == 0 || (adjunct->Tag() & kAdjunctKindMask) == kind)
                collection->Append(static_cast<ILIAdjunct*>(adjunct.Get()));
    return CComPtr<IUnknownCollection>(collection.Get());
}

CComPtr<IUnknownCollection> CLIRecord::Folders()
{
    auto collection = MakeUnknownCollection();
    std::vector<std::int32_t> ids;
    if (liid_ > 0) {
        ids = FolIO::ReadIds(database_->Sql(),
                             "SELECT FOID FROM FolderNexus WHERE LIID=? GROUP BY FOID ORDER BY MIN(FNID)",
                             {Variant(liid_)});
    } else {
        if (folder_)
            ids.push_back(FolderIdOfObject(folder_));
        ids.insert(ids.end(), pendingFolders_.begin(), pendingFolders_.end());
    }
    for (const std::int32_t id : ids)
        if (auto folder = CLIFolder::Load(database_, id))
            collection->Append(static_cast<ILIFolder*>(folder.Get()));
    return CComPtr<IUnknownCollection>(collection.Get());
}

HRESULT CLIRecord::GetField(const Variant& field, Variant* value)
{
    if (!value)
        return E_POINTER;
    return EngineCall("LIRecord", [&] {
        const FieldKey key = Resolve(field);
        if (!key.field) {
            const auto it = extras_.find(key.extra);
            *value = it == extras_.end() ? Variant() : it->second;
            return S_OK;
        }
        switch (key.field->storage) {
        case FieldStorage::Note: {
            const auto note = Note();
            std::string text;
            if (note)
                ThrowIfFailed(note->GetContent(&text), ILINote::kIID);
            *value = note ? Variant(text) : Variant();
            return S_OK;
        }
        case FieldStorage::Attachments:
            *value = Variant(CComPtr<IUnknown>(Attachments(key.field->id - FolIO::kFieldFirstAttachments + 1).Get()));
            return S_OK;
        case FieldStorage::Folders:
            *value = Variant(CComPtr<IUnknown>(Folders().Get()));
            return S_OK;
        default: {
            const auto it = values_.find(key.field->id);
            *value = it == values_.end() ? Variant() : it->second;
            return S_OK;
        }
        }
    });
}

HRESULT CLIRecord::PutField(const Variant& field, const Variant& value)
{
    return EngineCall("LIRecord", [&] {
        const FieldKey key = Resolve(field);
        if (!key.field) {
            extras_[key.extra] = value;
            return S_OK;
        }
        switch (key.field->storage) {
        case FieldStorage::Note: {
            CComPtr<ILINote> note;
            ThrowIfFailed(GetRecordNote(&note), ILIRecord::kIID);
            ThrowIfFailed(note->SetContent(TextOf(value)), ILINote::kIID);
            return S_OK;
        }
        case FieldStorage::Attachments:
        case FieldStorage::Folders:
            throw CComError(E_INVALIDARG, "附件和文件夹字段要通过附件和文件夹操作修改");
        default:
            break;
        }
        if (key.field->id == FolIO::kFieldLiid)
            throw CComError(E_INVALIDARG, "题录编号不能修改");
        Variant stored = StoredValue(value);
        if (stored.IsEmpty())
            values_.erase(key.field->id);
        else
            values_[key.field->id] = std::move(stored);
        dirty_.insert(key.field->id);
        return S_OK;
    });
}

void CLIRecord::Insert()
{
    const SqlConnection& sql = database_->Sql();
    const FolIO::FolderTree tree(sql);
    std::vector<std::int32_t> folders;
    if (folder_)
        folders.push_back(FolderIdOfObject(folder_));
    folders.insert(folders.end(), pendingFolders_.begin(), pendingFolders_.end());
    for (const std::int32_t folder : folders) {
        tree.Require(folder);
        if (tree.InRecycleBin(folder))
            throw CComError(E_INVALIDARG, "不能在回收站里新建题录");
    }
    std::string columns;
    std::string marks;
    SqlParams params;
    for (const std::int32_t id : dirty_) {
        columns += (columns.empty() ? "" : ",") + std::string(FolIO::FindField(id)->column);
        marks += marks.empty() ? "?" : ",?";
        const auto it = values_.find(id);
        params.push_back(it == values_.end() ? Variant() : it->second);
    }
    sql.Execute("INSERT INTO Literature(" + columns + ") VALUES(" + marks + ")", params);
    liid_ = static_cast<std::int32_t>(sql.LastInsertId());
    for (const std::int32_t folder : folders)
        sql.Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT ?,? "
                    "WHERE NOT EXISTS(SELECT 1 FROM FolderNexus WHERE FOID=? AND LIID=?)",
                    {Variant(folder), Variant(liid_), Variant(folder), Variant(liid_)});
    if (note_)
        note_->RecordStored(liid_);
}

void CLIRecord::Update()
{
    const SqlConnection& sql = database_->Sql();
    std::string assignments;
    SqlParams params;
    for (const std::int32_t id : dirty_) {
        assignments += (assignments.empty() ? "" : ",") + std::string(FolIO::FindField(id)->column) + "=?";
        const auto it = values_.find(id);
        params.push_back(it == values_.end() ? Variant() : it->second);
    }
    params.emplace_back(liid_);
    sql.Execute("UPDATE Literature SET " + assignments + " WHERE LIID=?", params);
    std::int32_t changed = 0;
    ThrowIfFailed(sql->GetChanges(&changed), ISqlDatabase::kIID);
    if (changed == 0)
        throw CComError(E_FAIL, "题录已被删除：" + std::to_string(liid_));
}

HRESULT CLIRecord::Save()
{
    return EngineCall("LIRecord", [&] {
        const double now = OleDateNow();
        const auto savedValues = values_;
        const auto savedDirty = dirty_;
        values_[FolIO::kFieldModifyTime] = Variant::Date(now);
        dirty_.insert(FolIO::kFieldModifyTime);
        const bool isNew = liid_ == 0;
        if (isNew && !values_.contains(FolIO::kFieldCreateTime)) {
            values_[FolIO::kFieldCreateTime] = Variant::Date(now);
            dirty_.insert(FolIO::kFieldCreateTime);
        }
        try {
            auto lock = database_->Lock();
            SqlTransaction transaction(database_->Sql());
            if (isNew)
                Insert();
            else
                Update();
            transaction.Commit();
        } catch (...) {
            values_ = savedValues;
            dirty_ = savedDirty;
            liid_ = isNew ? 0 : liid_;
            throw;
        }
        values_[FolIO::kFieldLiid] = Variant(liid_);
        dirty_.clear();
        pendingFolders_.clear();
        noteRead_ = note_ != nullptr;
        return S_OK;
    });
}

HRESULT CLIRecord::Refresh()
{
    return EngineCall("LIRecord", [&] {
        if (liid_ == 0)
            return S_OK;
        if (!ReadRow())
            throw CComError(E_FAIL, "题录已被删除：" + std::to_string(liid_));
        return S_OK;
    });
}

HRESULT CLIRecord::IsNew(VARIANT_BOOL* isNew)
{
    if (!isNew)
        return E_POINTER;
    *isNew = liid_ == 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CLIRecord::MarkRead(std::int32_t value)
{
    return EngineCall("LIRecord", [&] {
        const Variant now = Variant::Date(OleDateNow());
        if (liid_ > 0)
            database_->Sql().Execute("UPDATE Literature SET ReadStatus=?,ReadTime=? WHERE LIID=?",
                                     {Variant(value), now, Variant(liid_)});
        values_[FolIO::kFieldReadStatus] = Variant(value);
        values_[FolIO::kFieldReadTime] = now;
        if (liid_ == 0) {
            dirty_.insert(FolIO::kFieldReadStatus);
            dirty_.insert(FolIO::kFieldReadTime);
        }
        return S_OK;
    });
}

HRESULT CLIRecord::GetFolder(ILIFolder** folder)
{
    if (!folder)
        return E_POINTER;
    *folder = nullptr;
    if (!folder_)
        return S_FALSE;
    return folder_.CopyTo(folder);
}

HRESULT CLIRecord::SetFolder(ILIFolder* folder)
{
    folder_ = folder;
    return S_OK;
}

HRESULT CLIRecord::GetFolders(IUnknownCollection** folders)
{
    if (!folders)
        return E_POINTER;
    *folders = nullptr;
    return EngineCall("LIRecord", [&] { return Folders().CopyTo(folders); });
}

HRESULT CLIRecord::AddToFolder(ILIFolder* folder)
{
    if (!folder)
        return E_POINTER;
    return EngineCall("LIRecord", [&] {
        const std::int32_t id = FolderIdOfObject(folder);
        const SqlConnection& sql = database_->Sql();
        const FolIO::FolderTree tree(sql);
        tree.Require(id);
        if (tree.InRecycleBin(id))
            throw CComError(E_INVALIDARG, "不能把题录放入回收站里的文件夹：" + std::to_string(id));
        if (liid_ == 0) {
            pendingFolders_.push_back(id);
            return S_OK;
        }
        auto lock = database_->Lock();
        if (sql.Scalar("SELECT EXISTS(SELECT 1 FROM Literature WHERE LIID=?)", {Variant(liid_)}) != "1")
            throw CComError(E_FAIL, "题录已被删除：" + std::to_string(liid_));
        sql.Execute("INSERT INTO FolderNexus(FOID,LIID) SELECT ?,? "
                    "WHERE NOT EXISTS(SELECT 1 FROM FolderNexus WHERE FOID=? AND LIID=?)",
                    {Variant(id), Variant(liid_), Variant(id), Variant(liid_)});
        return S_OK;
    });
}

HRESULT CLIRecord::GetNote(ILINote** note)
{
    if (!note)
        return E_POINTER;
    *note = nullptr;
    return EngineCall("LIRecord", [&] {
        const auto found = Note();
        return found ? HandOut(found, note) : S_FALSE;
    });
}

HRESULT CLIRecord::GetRecordNote(ILINote** note)
{
    if (!note)
        return E_POINTER;
    *note = nullptr;
    return EngineCall("LIRecord", [&] {
        if (!Note()) {
            note_ = MakeComObject<CLINote>(database_, liid_, 0, std::string(), std::string());
            noteRead_ = true;
        }
        return HandOut(note_, note);
    });
}

HRESULT CLIRecord::GetAdjuncts(IUnknownCollection** adjuncts)
{
    if (!adjuncts)
        return E_POINTER;
    *adjuncts = nullptr;
    return EngineCall("LIRecord", [&] { return Attachments(0).CopyTo(adjuncts); });
}

HRESULT CLIRecord::CountAdjuncts(AdjunctCounts* counts)
{
    if (!counts)
        return E_POINTER;
    return EngineCall("LIRecord", [&] {
        *counts = {};
        if (liid_ > 0)
            for (const auto& adjunct : CLIAdjunct::LoadOf(database_, liid_)) {
                switch (adjunct->Tag() & kAdjunctKindMask) {
                case kAdjunctFullText:
                    ++counts->fullText;
                    break;
                case kAdjunctRelatedFile:
                    ++counts->relatedFile;
                    break;
                case kAdjunctLink:
                    ++counts->link;
                    break;
                case kAdjunctPicture:
                    ++counts->picture;
                    break;
                default:
                    break;
                }
            }
        return S_OK;
    });
}

HRESULT CLIRecord::AddAdjunct(const std::string& title, const Variant& data, const std::string& fileName,
                              std::int32_t tag, ILIAdjunct** adjunct)
{
    if (adjunct)
        *adjunct = nullptr;
    return EngineCall("LIRecord", [&] {
        if (liid_ == 0)
            throw CComError(E_FAIL, "请先保存记录的基本信息");
        auto added = CLIAdjunct::Add(database_, liid_, title, data, fileName, tag);
        return adjunct ? HandOut(added, adjunct) : S_OK;
    });
}

HRESULT CLIRecord::UpdateFrom(IUnknown* fetched, std::int32_t* changed)
{
    if (changed)
        *changed = 0;
    CComQIPtr<IIORecord> source(fetched);
    if (!source)
        return E_INVALIDARG;
    return EngineCall("LIRecord", [&] {
        std::int32_t count = 0;
        ThrowIfFailed(source->GetFieldCount(&count), IIORecord::kIID);
        std::int32_t taken = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            Variant value;
            ThrowIfFailed(source->GetFieldName(i, &name), IIORecord::kIID);
            ThrowIfFailed(source->GetFieldValue(i, &value), IIORecord::kIID);
            const auto field = FolIO::FindField(name);
            if (!field || IsBookkeeping(field->id) || value.Type() != VT_BSTR || value.StringValue().empty())
                continue;
            const auto current = values_.find(field->id);
            if (current != values_.end() && ShownText(current->second) == value.StringValue())
                continue;
            if (const std::int32_t companion = FolIO::FormattedCompanion(field->id)) {
                values_[companion] = Variant(std::string());
                dirty_.insert(companion);
            }
            values_[field->id] = value;
            dirty_.insert(field->id);
            ++taken;
        }
        if (changed)
            *changed = taken;
        return S_OK;
    });
}

HRESULT CLIRecord::Checkpoint()
{
    checkpoint_ = State{liid_, values_, dirty_, extras_, folder_, pendingFolders_, note_, noteRead_};
    return S_OK;
}

HRESULT CLIRecord::Restore()
{
    if (!checkpoint_)
        return S_FALSE;
    State state = std::move(*checkpoint_);
    checkpoint_.reset();
    liid_ = state.liid;
    values_ = std::move(state.values);
    dirty_ = std::move(state.dirty);
    extras_ = std::move(state.extras);
    folder_ = std::move(state.folder);
    pendingFolders_ = std::move(state.pendingFolders);
    note_ = std::move(state.note);
    noteRead_ = state.noteRead;
    return S_OK;
}
