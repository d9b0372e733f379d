#include "FolIO/LIFolder.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/IdList.h"
#include "FolIO/LIRecord.h"
#include "FolIO/RecordFiling.h"
#include "FolIO/RecordQuery.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"
#include "Platform/OleDate.h"

using FolIO::EngineCall;
using FolIO::FolderTree;
using FolIO::HandOut;
using FolIO::Ids;

namespace {

VARIANT_BOOL AsBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

} // namespace

std::int32_t FolderIdOf(const Variant& folder)
{
    if (const auto id = IntegerOfVariant(folder); id && *id >= 0 && *id <= INT32_MAX)
        return static_cast<std::int32_t>(*id);
    if (folder.Type() == VT_UNKNOWN || folder.Type() == VT_DISPATCH) {
        CComQIPtr<ILIFolder> object(folder.ObjectValue().Get());
        std::int32_t id = 0;
        if (object && SUCCEEDED(object->GetId(&id)))
            return id;
    }
    throw CComError(E_INVALIDARG, "不是文件夹或文件夹编号");
}

CLIFolder::CLIFolder(CUserTable* database, FolIO::FolderRow row) : database_(database), row_(std::move(row)) {}

CComPtr<CLIFolder> CLIFolder::Load(CUserTable* database, std::int32_t id)
{
    auto row = FolderTree(database->Sql()).Read(id);
    if (!row)
        return nullptr;
    return MakeComObject<CLIFolder>(database, std::move(*row));
}

bool CLIFolder::IsUserFolder() const
{
    return row_.id >= kFirstUserFolder && !FolderTree(database_->Sql()).InAlertFolder(row_.id);
}

bool CLIFolder::CanRestoreNow() const
{
    const FolderTree tree(database_->Sql());
    return row_.parentId == kRecycleBinFolder && row_.formerParentId > 0 && tree.Exists(row_.formerParentId)
           && !tree.InRecycleBin(row_.formerParentId);
}

void CLIFolder::WriteColumn(const char* column, const Variant& value)
{
    database_->Sql().Execute(std::string("UPDATE Folder SET ") + column + "=? WHERE FOID=?", {value, Variant(row_.id)});
}

HRESULT CLIFolder::GetId(std::int32_t* id)
{
    if (!id)
        return E_POINTER;
    *id = row_.id;
    return S_OK;
}

HRESULT CLIFolder::GetName(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = row_.name;
    return S_OK;
}

HRESULT CLIFolder::PutName(const std::string& name)
{
    return EngineCall("LIFolder", [&] {
        if (row_.id != kRootFolder && !(IsUserFolder() && !FolderTree(database_->Sql()).InRecycleBin(row_.id)))
            throw CComError(E_ACCESSDENIED, "此文件夹不能改名：" + row_.name);
        if (const auto refusal = FolIO::FolderNameRefusal(name))
            throw CComError(E_INVALIDARG, *refusal);
        auto lock = database_->Lock();
        const double now = OleDateNow();
        database_->Sql().Execute("UPDATE Folder SET Name=?,ModifyTime=? WHERE FOID=?",
                                 {Variant(name), Variant::Date(now), Variant(row_.id)});
        row_.name = name;
        row_.modifyTime = now;
        return S_OK;
    });
}

HRESULT CLIFolder::GetTitle(std::string* title)
{
    if (!title)
        return E_POINTER;
    *title = row_.name;
    return S_OK;
}

HRESULT CLIFolder::GetPath(std::string* path)
{
    if (!path)
        return E_POINTER;
    return EngineCall("LIFolder", [&] {
        if (row_.id == kRootFolder) {
            *path = row_.name;
            return S_OK;
        }
        const FolderTree tree(database_->Sql());
        std::string text = row_.name;
        for (const std::int32_t parent : tree.Ancestors(row_.id)) {
            if (parent == kRootFolder)
                break;
            if (const auto row = tree.Read(parent))
                text = row->name + "\\" + text;
        }
        *path = text;
        return S_OK;
    });
}

HRESULT CLIFolder::GetParent(ILIFolder** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    return EngineCall("LIFolder", [&] {
        if (row_.parentId <= 0 || row_.parentId == row_.id)
            return S_FALSE;
        auto folder = Load(database_, row_.parentId);
        if (!folder)
            return S_FALSE;
        return HandOut(folder, parent);
    });
}

HRESULT CLIFolder::GetDatabase(IUserTable** database)
{
    if (!database)
        return E_POINTER;
    return HandOut(database_, database);
}

HRESULT CLIFolder::CanRename(VARIANT_BOOL* can)
{
    if (!can)
        return E_POINTER;
    return EngineCall("LIFolder", [&] {
        *can = AsBool(IsUserFolder() && !FolderTree(database_->Sql()).InRecycleBin(row_.id));
        return S_OK;
    });
}

HRESULT CLIFolder::CanMove(VARIANT_BOOL* can)
{
    return CanRename(can);
}

HRESULT CLIFolder::CanDelete(VARIANT_BOOL* can)
{
    if (!can)
        return E_POINTER;
    return EngineCall("LIFolder", [&] {
        *can = AsBool(IsUserFolder());
        return S_OK;
    });
}

HRESULT CLIFolder::CanRestore(VARIANT_BOOL* can)
{
    if (!can)
        return E_POINTER;
    return EngineCall("LIFolder", [&] {
        *can = AsBool(CanRestoreNow());
        return S_OK;
    });
}

HRESULT CLIFolder::GetCreateTime(double* oleDate)
{
    if (!oleDate)
        return E_POINTER;
    *oleDate = row_.createTime;
    return S_OK;
}

HRESULT CLIFolder::GetModifyTime(double* oleDate)
{
    if (!oleDate)
        return E_POINTER;
    *oleDate = row_.modifyTime;
    return S_OK;
}

HRESULT CLIFolder::GetRemark(std::string* remark)
{
    if (!remark)
        return E_POINTER;
    *remark = row_.remark;
    return S_OK;
}

HRESULT CLIFolder::PutRemark(const std::string& remark)
{
    return EngineCall("LIFolder", [&] {
        WriteColumn("Remark", Variant(remark));
        row_.remark = remark;
        return S_OK;
    });
}

HRESULT CLIFolder::GetOrder(std::int32_t* order)
{
    if (!order)
        return E_POINTER;
    *order = row_.order;
    return S_OK;
}

HRESULT CLIFolder::PutOrder(std::int32_t order)
{
    return EngineCall("LIFolder", [&] {
        WriteColumn("OrderNum", Variant(order));
        row_.order = order;
        return S_OK;
    });
}

HRESULT CLIFolder::GetSortText(std::string* text)
{
    if (!text)
        return E_POINTER;
    *text = row_.sortText;
    return S_OK;
}

HRESULT CLIFolder::PutSortText(const std::string& text)
{
    return EngineCall("LIFolder", [&] {
        WriteColumn("SortText", Variant(text));
        row_.sortText = text;
        return S_OK;
    });
}

HRESULT CLIFolder::Reload()
{
    return EngineCall("LIFolder", [&] {
        auto row = FolderTree(database_->Sql()).Read(row_.id);
        if (!row)
            throw CComError(E_FAIL, "文件夹已被删除：" + row_.name);
        row_ = std::move(*row);
        return S_OK;
    });
}

HRESULT CLIFolder::GetChildFolders(IUnknownCollection** children)
{
    if (!children)
        return E_POINTER;
    *children = nullptr;
    return EngineCall("LIFolder", [&] {
        auto collection = MakeUnknownCollection();
        for (const std::int32_t id : FolderTree(database_->Sql()).Children(row_.id))
            if (auto child = Load(database_, id))
                collection->Append(static_cast<ILIFolder*>(child.Get()));
        return HandOut(collection, children);
    });
}

HRESULT CLIFolder::FindChildFolder(const std::string& name, ILIFolder** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    return EngineCall("LIFolder", [&] {
        const Ids ids = FolIO::ReadIds(database_->Sql(),
                                       "SELECT FOID FROM Folder WHERE ParentID=? AND Name=? AND FOID<>? "
                                       "ORDER BY OrderNum,FOID",
                                       {Variant(row_.id), Variant(name), Variant(row_.id)});
        if (ids.empty())
            return S_FALSE;
        return HandOut(Load(database_, ids.front()), child);
    });
}

HRESULT CLIFolder::AddChildFolder(const std::string& name, ILIFolder** child)
{
    if (!child)
        return E_POINTER;
    *child = nullptr;
    return EngineCall("LIFolder", [&] {
        if (const auto refusal = FolIO::FolderNameRefusal(name))
            throw CComError(E_INVALIDARG, *refusal);
        auto lock = database_->Lock();
        const FolderTree tree(database_->Sql());
        // Siblings differ by name (letter case counts), as the tree offers
        // them; an import finds an existing folder before it adds one.
        if (database_->Sql().Scalar("SELECT EXISTS(SELECT 1 FROM Folder WHERE ParentID=? AND Name=?)",
                                    {Variant(row_.id), Variant(name)}) == "1")
            throw CComError(E_INVALIDARG, "目录中已经存在" + name + ",请重新指定名称！");
        if (tree.InRecycleBin(row_.id))
            throw CComError(E_INVALIDARG, "不能在回收站里新建文件夹");
        if (!tree.Exists(row_.id))
            throw CComError(E_FAIL, "文件夹已被删除：" + row_.name);
        return HandOut(Load(database_, tree.Add(row_.id, name)), child);
    });
}

HRESULT CLIFolder::GetSubFolderIds(std::string* ids)
{
    if (!ids)
        return E_POINTER;
    return EngineCall("LIFolder", [&] {
        *ids = FolIO::JoinIds(FolderTree(database_->Sql()).Below(row_.id));
        return S_OK;
    });
}

HRESULT CLIFolder::IsChildOf(const Variant& folder, VARIANT_BOOL* below)
{
    if (!below)
        return E_POINTER;
    return EngineCall("LIFolder", [&] {
        *below = AsBool(FolderTree(database_->Sql()).IsBelow(row_.id, FolderIdOf(folder)));
        return S_OK;
    });
}

HRESULT CLIFolder::Delete(VARIANT_BOOL toRecycleBin)
{
    return EngineCall("LIFolder", [&] {
        if (!IsUserFolder())
            throw CComError(E_ACCESSDENIED, "此文件夹不能删除：" + row_.name);
        auto lock = database_->Lock();
        const SqlConnection& sql = database_->Sql();
        const FolderTree tree(sql);
        tree.Require(row_.id);
        SqlTransaction transaction(sql);
        FolIO::RecordFiling filing(sql, database_->Attachments());
        if (toRecycleBin != VARIANT_FALSE && !tree.InRecycleBin(row_.id))
            tree.MoveToRecycleBin(row_.id);
        else
            filing.DeleteFolderForGood(row_.id);
        transaction.Commit();
        if (auto row = tree.Read(row_.id))
            row_ = std::move(*row);
        return S_OK;
    });
}

HRESULT CLIFolder::Restore()
{
    return EngineCall("LIFolder", [&] {
        auto lock = database_->Lock();
        if (auto row = FolderTree(database_->Sql()).Read(row_.id))
            row_ = std::move(*row);
        if (!CanRestoreNow())
            throw CComError(E_FAIL, "文件夹不能还原：" + row_.name);
        const FolderTree tree(database_->Sql());
        tree.Restore(row_.id);
        row_ = *tree.Read(row_.id);
        return S_OK;
    });
}

HRESULT CLIFolder::MoveTo(ILIFolder* target)
{
    if (!target)
        return E_POINTER;
    return EngineCall("LIFolder", [&] {
        CComPtr<IUserTable> targetDatabase;
        ThrowIfFailed(target->GetDatabase(&targetDatabase), ILIFolder::kIID);
        if (targetDatabase.Get() != static_cast<IUserTable*>(database_.Get()))
            throw CComError(E_INVALIDARG, "不能把文件夹移到另一个数据库");
        std::int32_t targetId = 0;
        ThrowIfFailed(target->GetId(&targetId), ILIFolder::kIID);
        auto lock = database_->Lock();
        const FolderTree tree(database_->Sql());
        if (!IsUserFolder() || tree.InRecycleBin(row_.id))
            throw CComError(E_ACCESSDENIED, "此文件夹不能移动：" + row_.name);
        tree.Require(targetId);
        if (targetId == row_.id || tree.IsBelow(targetId, row_.id))
            throw CComError(E_INVALIDARG, "不能把文件夹移到它自己或它的子文件夹中");
        if (tree.InRecycleBin(targetId))
            throw CComError(E_INVALIDARG, "不能把文件夹移到回收站里");
        tree.MoveUnder(row_.id, targetId);
        row_ = *tree.Read(row_.id);
        return S_OK;
    });
}

HRESULT CLIFolder::GetRecords(const std::string& filter, std::int32_t flag, ILIRecordCollection** records)
{
    if (!records)
        return E_POINTER;
    *records = nullptr;
    return EngineCall("LIFolder", [&] {
        return HandOut(FolIO::MakeRecordCollection(database_, {row_.id}, filter, flag), records);
    });
}

HRESULT CLIFolder::NewRecord(ILIRecord** record)
{
    if (!record)
        return E_POINTER;
    *record = nullptr;
    return EngineCall("LIFolder", [&] {
        if (FolderTree(database_->Sql()).InRecycleBin(row_.id))
            throw CComError(E_INVALIDARG, "不能在回收站里新建题录");
        return HandOut(CLIRecord::CreateNew(database_, this), record);
    });
}

HRESULT CLIFolder::RemoveRecord(std::int32_t liid, std::int32_t mode)
{
    return EngineCall("LIFolder", [&] {
        const std::int32_t deleteMode = mode == kRemoveToRecycleBin ? kDeleteToRecycleBin : kDeleteForGood;
        if (mode != kRemoveToRecycleBin && mode != kRemoveForGood)
            throw CComError(E_INVALIDARG, "删除方式无效：" + std::to_string(mode));
        auto lock = database_->Lock();
        const SqlConnection& sql = database_->Sql();
        SqlTransaction transaction(sql);
        FolIO::RecordFiling filing(sql, database_->Attachments());
        filing.Delete({liid}, row_.id, deleteMode);
        transaction.Commit();
        return S_OK;
    });
}

HRESULT CLIFolder::GetNewCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    return EngineCall("LIFolder", [&] {
        const Ids folders = FolderTree(database_->Sql()).Subtree(row_.id);
        const std::string n = database_->Sql().Scalar(
            "SELECT COUNT(DISTINCT FolderNexus.LIID) FROM FolderNexus JOIN Literature "
            "ON Literature.LIID=FolderNexus.LIID WHERE Literature.ReadStatus=0 AND FolderNexus.FOID IN "
            "(SELECT value FROM json_each(?))",
            {FolIO::IdArray(folders)});
        *count = n.empty() ? 0 : std::stoi(n);
        return S_OK;
    });
}
