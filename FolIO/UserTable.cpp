/*
 * Presents one literature database file as an object: its password, named values, folders,
 * records, class labels and auxiliary tables. Open checks the file, connects and verifies the
 * password; until it has succeeded, and again after Close, Sql() throws for whatever needs the
 * connection. The copying, moving, linking, deleting and restoring of records and folders goes
 * through File(), which takes the lock and commits the operation as one transaction. Elsewhere the
 * methods run a statement on the connection or pass the work to a class that is given this object.
 * Where a lookup finds nothing, the usual answer is S_FALSE with a null pointer.
 */
#include "FolIO/UserTable.h"

#include "FolIO/Appeal.h"
#include "FolIO/AutoUpdateRow.h"
#include "FolIO/ClassLabels.h"
#include "FolIO/Collections.h"
#include "FolIO/DatabaseFileCheck.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/IdList.h"
#include "FolIO/LIAdjunct.h"
#include "FolIO/LIFolder.h"
#include "FolIO/LIRecord.h"
#include "FolIO/LISpecialFolder.h"
#include "FolIO/PasswordHash.h"
#include "FolIO/RecordFiling.h"
#include "FolIO/RecordQuery.h"
#include "FolIO/SqlDatabase.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UpdateHistoryRow.h"
#include "Platform/OleDate.h"

#include <filesystem>

using FolIO::EngineCall;
using FolIO::HandOut;
using FolIO::Ids;

namespace {

constexpr const char* kSource = "UserTable";
// The named value that keeps the database password (as a hash).
constexpr const char* kPasswordKey = "PWD";
constexpr std::int32_t kSysinfoColumns = 5;

VARIANT_BOOL AsBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A column name cannot be bound as an SQL parameter, so it is built into the statement text. The
// range check limits it to five names: 0 gives "Content1", 4 gives "Content5", and -1 or 5 throws.
std::string SysinfoColumn(std::int32_t column)
{
    if (column < 0 || column >= kSysinfoColumns)
        throw CComError(E_INVALIDARG, "Sysinfo 没有第 " + std::to_string(column) + " 列");
    return "Content" + std::to_string(column + 1);
}

// The password is column 0 of its key alone. The other columns under the same key are stored as
// plain text.
bool IsPasswordColumn(const std::string& key, std::int32_t column)
{
    return key == kPasswordKey && column == 0;
}

} // namespace

// --- for the objects of this database --------------------------------------

const SqlConnection& CUserTable::Sql() const
{
    // The gate for work on the database. It throws before the first Open and after Close. The
    // reference is to the member that Close replaces, so it should not be kept across a Close.
    if (!sql_.Get())
        throw CComError(E_UNEXPECTED, "数据库没有打开");
    return sql_;
}

FolIO::AttachmentStore CUserTable::Attachments() const
{
    // Called for its check alone: Close leaves path_ empty, and no store should be built on that.
    Sql();
    return FolIO::AttachmentStore(path_);
}

std::string CUserTable::ReadSysinfo(const std::string& key, std::int32_t column) const
{
    return Sql().Scalar("SELECT " + SysinfoColumn(column) + " FROM Sysinfo WHERE SID=?", {Variant(key)});
}

void CUserTable::WriteSysinfo(const std::string& key, std::int32_t column, const std::string& text) const
{
    const std::string name = SysinfoColumn(column);
    // The upsert touches one column. A new key gets a row with this column filled; for an existing
    // key the other four columns keep their values. ON CONFLICT needs SID to be unique in the
    // table.
    Sql().Execute("INSERT INTO Sysinfo(SID," + name + ") VALUES(?,?) ON CONFLICT(SID) DO UPDATE SET " + name +
                      "=excluded." + name,
                  {Variant(key), Variant(text)});
}

void CUserTable::RequireFolder(std::int32_t id) const
{
    FolIO::FolderTree(Sql()).Require(id);
}

void CUserTable::Close()
{
    // Closes the database object explicitly, because GetConnection may have given it to others and
    // dropping this reference would then leave it open. The test lets Open call Close when nothing
    // is open yet.
    if (sql_.Get())
        sql_->Close();
    sql_ = SqlConnection();
    path_.clear();
}

bool CUserTable::VerifyPassword(const std::string& password) const
{
    const std::string stored = ReadSysinfo(kPasswordKey, 0);
    if (!FolIO::CheckPassword(stored, password))
        return false;
    // A password stored as plain text is replaced by its hash once the right password has been
    // given, so checking can write to the database although the method is const. The empty value
    // is left alone: hashing it would give a password to a database that has none.
    if (!stored.empty() && !FolIO::IsPasswordHash(stored))
        WriteSysinfo(kPasswordKey, 0, FolIO::HashPassword(password));
    return true;
}

// --- the file ---------------------------------------------------------------

HRESULT CUserTable::Open(const std::string& path, const std::string& password)
{
    return EngineCall(kSource, [&] {
        auto lock = Lock();
        // The former database is closed before the new file is examined, so a path refused by the
        // checks below leaves nothing open instead of the old database.
        Close();
        // Looked at without a byte written before the engine's open, which
        // turns the file to WAL: another program's SQLite file stays as it
        // was, and a damaged one is not written into.
        const DatabaseFileState state = CDatabaseFileCheck::Examine(path);
        if (state.kind == DatabaseFileState::kNotDatabase)
            throw CComError(SQL_E_NOTADB, "不是文献数据库：" + path);
        if (state.kind == DatabaseFileState::kDamaged)
            throw CComError(E_FAIL, "数据库文件已损坏：" + path);
        CComPtr<ISqlDatabase> database = MakeComObject<SqlDatabase>();
        ThrowIfFailed(database->Open(path, ""), ISqlDatabase::kIID);
        // Known now to be a literature database: one of version 3 still
        // writes a rollback journal.
        ThrowIfFailed(database->UseWriteAheadLog(), ISqlDatabase::kIID);
        SqlConnection sql(database);
        std::string fileName;
        // path_ takes the file name that the database object reports and not the argument.
        // GetFilePath, GetName and the attachment store work from it.
        ThrowIfFailed(database->GetFileName(&fileName), ISqlDatabase::kIID);
        // Both members are set before the password is checked, because ReadSysinfo and
        // VerifyPassword reach the database through Sql(). That is why a wrong password has to
        // undo it with Close().
        sql_ = sql;
        path_ = fileName;
        // A database with a password opens only with it; a database
        // without one opens whatever is given.
        const bool hasPassword = !ReadSysinfo(kPasswordKey, 0).empty();
        if (hasPassword && !VerifyPassword(password)) {
            Close();
            throw CComError(E_ACCESSDENIED, "密码不正确，打开数据库失败！");
        }
        return S_OK;
    });
}

HRESULT CUserTable::CheckPassword(const std::string& password, VARIANT_BOOL* right)
{
    if (!right)
        return E_POINTER;
    return EngineCall(kSource, [&] {
        // VerifyPassword may rewrite the stored password after reading it, so the check runs under
        // the lock like other work that changes the database.
        auto lock = Lock();
        *right = AsBool(VerifyPassword(password));
        return S_OK;
    });
}

HRESULT CUserTable::GetConnection(IUnknown** connection)
{
    if (!connection)
        return E_POINTER;
    *connection = nullptr;
    // Hands out the connection this object itself works with, not a second one. A later Close or
    // Open here closes it for the receiver too.
    return EngineCall(kSource, [&] { return HandOut(CComPtr<ISqlDatabase>(Sql().Get()), connection); });
}

HRESULT CUserTable::GetFilePath(std::string* path)
{
    if (!path)
        return E_POINTER;
    return EngineCall(kSource, [&] {
        // Makes a closed database an error instead of an empty path.
        Sql();
        *path = path_;
        return S_OK;
    });
}

HRESULT CUserTable::GetName(std::string* name)
{
    if (!name)
        return E_POINTER;
    // The database is named after its root folder. If that name is empty, the file name without
    // directory and extension stands in: "/refs/thesis.db" gives "thesis".
    return EngineCall(kSource, [&] {
        *name = Sql().Scalar("SELECT Name FROM Folder WHERE FOID=?", {Variant(kRootFolder)});
        if (name->empty())
            *name = std::filesystem::path(path_).stem().string();
        return S_OK;
    });
}

HRESULT CUserTable::PutName(const std::string& name)
{
    return EngineCall(kSource, [&] {
        // An empty name could not be read back, since GetName takes it for no name and answers
        // with the file name.
        if (name.empty())
            throw CComError(E_INVALIDARG, "数据库名称不能为空");
        Sql().Execute("UPDATE Folder SET Name=?,ModifyTime=? WHERE FOID=?",
                      {Variant(name), Variant::Date(OleDateNow()), Variant(kRootFolder)});
        return S_OK;
    });
}

// --- named values -------------------------------------------------------------

HRESULT CUserTable::GetNamedValue(const std::string& name, std::string* value)
{
    // A named value is column 0 of its Sysinfo row. The setter goes the same way, so a password
    // set as a named value is hashed too.
    return GetSysinfoText(name, 0, value);
}

HRESULT CUserTable::SetNamedValue(const std::string& name, const std::string& value)
{
    return SetSysinfoText(name, 0, value);
}

HRESULT CUserTable::GetSysinfoText(const std::string& key, std::int32_t column, std::string* text)
{
    if (!text)
        return E_POINTER;
    return EngineCall(kSource, [&] {
        *text = ReadSysinfo(key, column);
        return S_OK;
    });
}

HRESULT CUserTable::SetSysinfoText(const std::string& key, std::int32_t column, const std::string& text)
{
    return EngineCall(kSource, [&] {
        // The password has to arrive as plain text: it is hashed here, and a caller that passed a
        // hash would have it hashed a second time.
        WriteSysinfo(key, column, IsPasswordColumn(key, column) ? FolIO::HashPassword(text) : text);
        return S_OK;
    });
}

// --- folders and virtual nodes ------------------------------------------------

HRESULT CUserTable::GetRootFolder(ILIFolder** folder)
{
    return GetBuiltInFolder(kRootFolder, folder);
}

HRESULT CUserTable::GetBuiltInFolder(std::int32_t id, ILIFolder** folder)
{
    if (!folder)
        return E_POINTER;
    *folder = nullptr;
    return EngineCall(kSource, [&] {
        // Built-in ids run from 1 up to, but not including, kFirstUserFolder. A built-in folder
        // that is missing is an error, whereas GetFolder reports an unknown id with S_FALSE.
        if (id <= 0 || id >= kFirstUserFolder)
            throw CComError(E_INVALIDARG, "不是内置文件夹：" + std::to_string(id));
        auto found = CLIFolder::Load(this, id);
        if (!found)
            throw CComError(E_FAIL, "数据库缺少内置文件夹：" + std::to_string(id));
        return HandOut(found, folder);
    });
}

HRESULT CUserTable::GetFolder(std::int32_t id, ILIFolder** folder)
{
    if (!folder)
        return E_POINTER;
    *folder = nullptr;
    return EngineCall(kSource, [&] {
        auto found = CLIFolder::Load(this, id);
        return found ? HandOut(found, folder) : S_FALSE;
    });
}

HRESULT CUserTable::IsSpecialFolder(std::int32_t id, VARIANT_BOOL* special)
{
    // A plain range test with both ends included. It does not touch the database and so works
    // while none is open.
    if (!special)
        return E_POINTER;
    *special = AsBool(id >= kFirstSpecialNode && id <= kLastSpecialNode);
    return S_OK;
}

HRESULT CUserTable::GetSpecialFolders(IUnknownCollection** nodes)
{
    if (!nodes)
        return E_POINTER;
    *nodes = nullptr;
    return EngineCall(kSource, [&] { return CLISpecialFolder::Children(this, kRootFolder, nodes); });
}

HRESULT CUserTable::FolderHasRecords(std::int32_t id, VARIANT_BOOL* has)
{
    if (!has)
        return E_POINTER;
    // The join leaves out links whose record no longer exists, so a folder with nothing but such
    // links counts as empty. Records in subfolders do not count either. EXISTS yields 1 or 0,
    // which Scalar returns as text.
    return EngineCall(kSource, [&] {
        *has = AsBool(Sql().Scalar("SELECT EXISTS(SELECT 1 FROM FolderNexus JOIN Literature "
                                   "ON Literature.LIID=FolderNexus.LIID WHERE FolderNexus.FOID=?)",
                                   {Variant(id)}) == "1");
        return S_OK;
    });
}

namespace {

// Runs one filing operation in one transaction of the database.
template<class Operation>
void File(CUserTable& database, Operation&& operation)
{
    // The order of these locals matters. They are destroyed in reverse, so the transaction ends
    // before the lock is released and no other holder of the lock meets it half done.
    auto lock = database.Lock();
    SqlTransaction transaction(database.Sql());
    FolIO::RecordFiling filing(database.Sql(), database.Attachments());
    operation(filing);
    // Reached only if the operation did not throw; otherwise nothing of it is committed.
    transaction.Commit();
}

} // namespace

HRESULT CUserTable::CopyFolder(std::int32_t source, std::int32_t target, std::int32_t flag)
{
    return EngineCall(kSource, [&] {
        // Any nonzero flag is passed on as true.
        File(*this, [&](FolIO::RecordFiling& filing) { filing.CopyFolder(source, target, flag != 0); });
        return S_OK;
    });
}

HRESULT CUserTable::MergeFolder(std::int32_t source, std::int32_t target)
{
    return EngineCall(kSource, [&] {
        File(*this, [&](FolIO::RecordFiling& filing) { filing.MergeFolder(source, target); });
        return S_OK;
    });
}

HRESULT CUserTable::ClearRecycleBin()
{
    return EngineCall(kSource, [&] {
        File(*this, [&](FolIO::RecordFiling& filing) { filing.ClearRecycleBin(); });
        return S_OK;
    });
}

// --- records ------------------------------------------------------------------

HRESULT CUserTable::GetRecord(std::int32_t liid, ILIFolder* folder, ILIRecord** record)
{
    if (!record)
        return E_POINTER;
    *record = nullptr;
    return EngineCall(kSource, [&] {
        auto found = CLIRecord::Load(this, liid, folder);
        return found ? HandOut(found, record) : S_FALSE;
    });
}

HRESULT CUserTable::QueryRecords(const std::string& folderIds, const std::string& filter, std::int32_t flag,
                                 ILIRecordCollection** records)
{
    if (!records)
        return E_POINTER;
    *records = nullptr;
    return EngineCall(kSource, [&] {
        // The folder ids are parsed and checked before a collection is built, so a bad one fails
        // the call here and not later while records are being read.
        const Ids folders = FolIO::ParseIdList(folderIds);
        for (const std::int32_t id : folders)
            RequireFolder(id);
        return HandOut(FolIO::MakeRecordCollection(this, folders, filter, flag), records);
    });
}

HRESULT CUserTable::GetRecordFolders(std::int32_t liid, std::string* folderIds)
{
    if (!folderIds)
        return E_POINTER;
    // GROUP BY lists a folder once even if the record is linked to it twice. FOID=? is 0 or 1,
    // which sorts the bin last; the rest follow their lowest FNID. Links 5 to folder 12, 7 to the
    // bin and 9 to folder 10 give 12, 10, bin.
    return EngineCall(kSource, [&] {
        // Folders the record lives in first, the recycle bin last.
        *folderIds = FolIO::JoinIds(FolIO::ReadIds(Sql(),
                                                   "SELECT FOID FROM FolderNexus WHERE LIID=? GROUP BY FOID "
                                                   "ORDER BY FOID=?, MIN(FNID)",
                                                   {Variant(liid), Variant(kRecycleBinFolder)}));
        return S_OK;
    });
}

HRESULT CUserTable::SetReadStatus(const std::string& ids, std::int32_t value)
{
    return EngineCall(kSource, [&] {
        const Ids liids = FolIO::ParseIdList(ids);
        // The ids travel as one JSON array that json_each unrolls, so a long list still needs a
        // single parameter and a single statement. Ids without a record match nothing and raise no
        // error. ReadTime is set whatever the new status is.
        Sql().Execute("UPDATE Literature SET ReadStatus=?,ReadTime=? WHERE LIID IN (SELECT value FROM json_each(?))",
                      {Variant(value), Variant::Date(OleDateNow()), FolIO::IdArray(liids)});
        return S_OK;
    });
}

HRESULT CUserTable::MoveRecords(const std::string& ids, std::int32_t from, std::int32_t to)
{
    return EngineCall(kSource, [&] {
        const Ids liids = FolIO::ParseIdList(ids);
        // Filled in by the lambda. When Move reports false the transaction has still been
        // committed, so S_FALSE means that the call went through but not for the entire list; it
        // is not a rollback.
        bool all = true;
        File(*this, [&](FolIO::RecordFiling& filing) { all = filing.Move(liids, from, to); });
        return all ? S_OK : S_FALSE;
    });
}

HRESULT CUserTable::CopyRecords(const std::string& ids, std::int32_t to, std::int32_t flag, std::string* newIds)
{
    return EngineCall(kSource, [&] {
        const Ids liids = FolIO::ParseIdList(ids);
        // Collected inside the transaction but given to the caller after the commit, so a failed
        // call does not report copies that were never kept. newIds may be null.
        Ids copies;
        File(*this, [&](FolIO::RecordFiling& filing) { copies = filing.Copy(liids, to, flag != 0); });
        if (newIds)
            *newIds = FolIO::JoinIds(copies);
        return S_OK;
    });
}

HRESULT CUserTable::LinkRecords(const std::string& ids, std::int32_t to)
{
    return EngineCall(kSource, [&] {
        const Ids liids = FolIO::ParseIdList(ids);
        File(*this, [&](FolIO::RecordFiling& filing) { filing.Link(liids, to); });
        return S_OK;
    });
}

HRESULT CUserTable::DeleteRecords(const std::string& ids, std::int32_t folder, std::int32_t mode)
{
    return EngineCall(kSource, [&] {
        // Parsed before File() is entered, so malformed text fails without taking the lock or
        // starting a transaction.
        const Ids liids = FolIO::ParseIdList(ids);
        File(*this, [&](FolIO::RecordFiling& filing) { filing.Delete(liids, folder, mode); });
        return S_OK;
    });
}

HRESULT CUserTable::RestoreRecords(const std::string& ids, std::int32_t folder)
{
    return EngineCall(kSource, [&] {
        const Ids liids = FolIO::ParseIdList(ids);
        // Reports as MoveRecords does: S_FALSE when Restore answers false, with the transaction
        // committed all the same.
        bool all = true;
        File(*this, [&](FolIO::RecordFiling& filing) { all = filing.Restore(liids, folder); });
        return all ? S_OK : S_FALSE;
    });
}

HRESULT CUserTable::UnlinkFavourites(const std::string& ids, std::string* recycled)
{
    return EngineCall(kSource, [&] {
        const Ids liids = FolIO::ParseIdList(ids);
        // The ids that UnlinkFavourites returns, passed on once the commit is done. A caller that
        // does not need them may give null for `recycled`.
        Ids binned;
        File(*this, [&](FolIO::RecordFiling& filing) { binned = filing.UnlinkFavourites(liids); });
        if (recycled)
            *recycled = FolIO::JoinIds(binned);
        return S_OK;
    });
}

HRESULT CUserTable::AddAdjunct(std::int32_t liid, std::int32_t tableId, const std::string& title,
                               const Variant& data, const std::string& fileName, std::int32_t tag,
                               ILIAdjunct** adjunct)
{
    if (adjunct)
        *adjunct = nullptr;
    return EngineCall(kSource, [&] {
        // The table id is checked and then dropped: 1 is the one value accepted, and Add is not
        // told about it.
        if (tableId != 1)
            throw CComError(E_INVALIDARG, "只有题录有附件：" + std::to_string(tableId));
        auto added = CLIAdjunct::Add(this, liid, title, data, fileName, tag);
        return adjunct ? HandOut(added, adjunct) : S_OK;
    });
}

// --- class labels ---------------------------------------------------------------

HRESULT CUserTable::AddClassLabel(const std::string& title, std::int32_t position, IClassLabel** label)
{
    if (!label)
        return E_POINTER;
    *label = nullptr;
    // A ClassLabels object is made for the call and thrown away after it, here and in the methods
    // below. This class keeps no label state of its own that could go stale.
    return EngineCall(kSource, [&] { return HandOut(ClassLabels(this).Add(title, position), label); });
}

HRESULT CUserTable::GetClassLabels(IUnknownCollection** labels)
{
    if (!labels)
        return E_POINTER;
    *labels = nullptr;
    return EngineCall(kSource, [&] { return ClassLabels(this).All().CopyTo(labels); });
}

HRESULT CUserTable::DeleteClassLabel(std::int32_t key)
{
    // A false result from Delete becomes S_FALSE, which is a success code: callers that test with
    // SUCCEEDED alone will not notice it.
    return EngineCall(kSource, [&] { return ClassLabels(this).Delete(key) ? S_OK : S_FALSE; });
}

HRESULT CUserTable::HasClassLabel(std::int32_t clid, std::int32_t liid, VARIANT_BOOL* has)
{
    if (!has)
        return E_POINTER;
    return EngineCall(kSource, [&] {
        *has = AsBool(ClassLabels(this).Has(clid, liid));
        return S_OK;
    });
}

HRESULT CUserTable::GetClassLabelUsage(std::int32_t clid, std::string* usage)
{
    if (!usage)
        return E_POINTER;
    return EngineCall(kSource, [&] {
        *usage = ClassLabels(this).Usage(clid);
        return S_OK;
    });
}

HRESULT CUserTable::GetClassLabelRecordCount(std::int32_t clid, std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    return EngineCall(kSource, [&] {
        *count = ClassLabels(this).RecordCount(clid);
        return S_OK;
    });
}

HRESULT CUserTable::RenameClassLabel(const std::string& newTitle, const std::string& oldTitle)
{
    return EngineCall(kSource, [&] {
        ClassLabels(this).Rename(newTitle, oldTitle);
        return S_OK;
    });
}

HRESULT CUserTable::RenameClassLabelById(std::int32_t clid, const std::string& newTitle)
{
    // Unlike renaming by title, this has an answer to pass on: S_FALSE when RenameById returns
    // false.
    return EngineCall(kSource, [&] { return ClassLabels(this).RenameById(clid, newTitle) ? S_OK : S_FALSE; });
}

HRESULT CUserTable::GetClassLabelText(std::int32_t liid, const std::string& separator, std::string* text)
{
    if (!text)
        return E_POINTER;
    return EngineCall(kSource, [&] {
        *text = ClassLabels(this).TextOf(liid, separator);
        return S_OK;
    });
}

// --- rows of the auxiliary tables --------------------------------------------------

HRESULT CUserTable::NewAutoUpdateRow(IAutoUpdateRow** row)
{
    if (!row)
        return E_POINTER;
    *row = nullptr;
    return EngineCall(kSource, [&] {
        // Checks that a database is open before a row object is tied to this one, so the error
        // comes now and not at the row's first use. NewUpdateHistoryRow and NewAppeal do the same.
        Sql();
        return HandOut(MakeComObject<CAutoUpdateRow>(this), row);
    });
}

HRESULT CUserTable::GetAutoUpdateRows(IUnknownCollection** rows)
{
    if (!rows)
        return E_POINTER;
    *rows = nullptr;
    return EngineCall(kSource, [&] { return CAutoUpdateRow::All(this).CopyTo(rows); });
}

HRESULT CUserTable::ExistsUpdateTask(const std::string& type, const std::string& title, std::int32_t,
                                     VARIANT_BOOL* exists)
{
    if (!exists)
        return E_POINTER;
    // NOCASE applies to the type alone and folds just ASCII letters: "rss" finds "RSS", but the
    // title must match exactly. The unnamed integer argument has no influence on the result.
    return EngineCall(kSource, [&] {
        *exists = AsBool(Sql().Scalar("SELECT EXISTS(SELECT 1 FROM AutoUpdate WHERE TYPE=? COLLATE NOCASE AND Title=?)",
                                      {Variant(type), Variant(title)}) == "1");
        return S_OK;
    });
}

HRESULT CUserTable::NewUpdateHistoryRow(IUpdateHistoryRow** row)
{
    if (!row)
        return E_POINTER;
    *row = nullptr;
    return EngineCall(kSource, [&] {
        Sql();
        return HandOut(MakeComObject<CUpdateHistoryRow>(this), row);
    });
}

HRESULT CUserTable::GetUpdateHistory(const std::string& filter, IUnknownCollection** rows)
{
    if (!rows)
        return E_POINTER;
    *rows = nullptr;
    // Select accepts an empty filter or one task, as in "UPID=7". Other text throws E_INVALIDARG
    // before the table is read.
    return EngineCall(kSource, [&] { return CUpdateHistoryRow::Select(this, filter).CopyTo(rows); });
}

HRESULT CUserTable::NewAppeal(IAppeal** appeal)
{
    if (!appeal)
        return E_POINTER;
    *appeal = nullptr;
    return EngineCall(kSource, [&] {
        Sql();
        return HandOut(MakeComObject<CAppeal>(this), appeal);
    });
}

HRESULT CUserTable::GetAppeals(IUnknownCollection** appeals)
{
    if (!appeals)
        return E_POINTER;
    *appeals = nullptr;
    return EngineCall(kSource, [&] { return CAppeal::All(this).CopyTo(appeals); });
}

HRESULT CUserTable::HasFullTextRequest(std::int32_t liid, VARIANT_BOOL* has)
{
    if (!has)
        return E_POINTER;
    // One row in Appeal for the record is enough, whatever its other columns say.
    return EngineCall(kSource, [&] {
        *has = AsBool(Sql().Scalar("SELECT EXISTS(SELECT 1 FROM Appeal WHERE LIID=?)", {Variant(liid)}) == "1");
        return S_OK;
    });
}
