/*
 * Runs the SQL for labels in `ClassLabel` and for their links to records in `ClassLabelNexus`.
 * Label objects are snapshots of id and title, so a later rename does not reach those already
 * handed out. Where a method needs the outcome of its own statement, it holds the database lock
 * until that outcome is read. The database pointer is not counted, so the database must outlive
 * this object.
 */
#include "FolIO/ClassLabels.h"

#include "FolIO/Collections.h"
#include "FolIO/IdList.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"

HRESULT CClassLabel::GetTitle(std::string* title)
{
    if (!title)
        return E_POINTER;
    *title = title_;
    return S_OK;
}

HRESULT CClassLabel::GetID(std::int32_t* id)
{
    if (!id)
        return E_POINTER;
    *id = id_;
    return S_OK;
}

HRESULT CClassLabel::GetKey(std::int32_t* key)
{
    return GetID(key);
}

CComPtr<CClassLabel> ClassLabels::Add(const std::string& title, std::int32_t position) const
{
    const SqlConnection& sql = database_->Sql();
    // The last insert id belongs to the connection, so the lock must cover both the insert and the
    // reading of the id; another insert in between would give this label a wrong key.
    auto lock = database_->Lock();
    sql.Execute("INSERT INTO ClassLabel(Title,LabelIndex) VALUES(?,?)", {Variant(title), Variant(position)});
    return MakeComObject<CClassLabel>(static_cast<std::int32_t>(sql.LastInsertId()), title);
}

CComPtr<IUnknownCollection> ClassLabels::All() const
{
    auto collection = MakeUnknownCollection();
    auto rows = database_->Sql().Query("SELECT CLID,Title FROM ClassLabel ORDER BY LabelIndex,CLID");
    for (; !FolIO::AtEnd(rows); FolIO::Next(rows))
        collection->Append(static_cast<IClassLabel*>(
            MakeComObject<CClassLabel>(FolIO::IntColumn(rows, 0), FolIO::TextColumn(rows, 1)).Get()));
    return CComPtr<IUnknownCollection>(collection.Get());
}

bool ClassLabels::Delete(std::int32_t key) const
{
    const SqlConnection& sql = database_->Sql();
    auto lock = database_->Lock();
    // Both deletions commit together, so a failure cannot leave a label stripped of its records
    // but still present.
    SqlTransaction transaction(sql);
    sql.Execute("DELETE FROM ClassLabelNexus WHERE CLID=?", {Variant(key)});
    sql.Execute("DELETE FROM ClassLabel WHERE CLID=?", {Variant(key)});
    std::int32_t deleted = 0;
    // The change count is that of the latest statement, so the label must be deleted last. Links
    // removed for a label that does not exist still give false.
    ThrowIfFailed(sql->GetChanges(&deleted), ISqlDatabase::kIID);
    transaction.Commit();
    return deleted > 0;
}

bool ClassLabels::Has(std::int32_t clid, std::int32_t liid) const
{
    return database_->Sql().Scalar("SELECT EXISTS(SELECT 1 FROM ClassLabelNexus WHERE CLID=? AND LIID=?)",
                                   {Variant(clid), Variant(liid)}) == "1";
}

// The join leaves out links whose record is gone, and DISTINCT folds repeated links: links to 7, 7
// and 9 with record 9 missing give "7". RecordCount uses the same join and gives 1.
std::string ClassLabels::Usage(std::int32_t clid) const
{
    return FolIO::JoinIds(FolIO::ReadIds(database_->Sql(),
                                         "SELECT DISTINCT ClassLabelNexus.LIID FROM ClassLabelNexus JOIN Literature "
                                         "ON Literature.LIID=ClassLabelNexus.LIID WHERE ClassLabelNexus.CLID=? "
                                         "ORDER BY ClassLabelNexus.LIID",
                                         {Variant(clid)}));
}

std::int32_t ClassLabels::RecordCount(std::int32_t clid) const
{
    const std::string count = database_->Sql().Scalar(
        "SELECT COUNT(DISTINCT ClassLabelNexus.LIID) FROM ClassLabelNexus JOIN Literature "
        "ON Literature.LIID=ClassLabelNexus.LIID WHERE ClassLabelNexus.CLID=?",
        {Variant(clid)});
    return count.empty() ? 0 : std::stoi(count);
}

// Renames each label that bears the old title, and does nothing when none does.
void ClassLabels::Rename(const std::string& newTitle, const std::string& oldTitle) const
{
    database_->Sql().Execute("UPDATE ClassLabel SET Title=? WHERE Title=?", {Variant(newTitle), Variant(oldTitle)});
}

bool ClassLabels::RenameById(std::int32_t clid, const std::string& newTitle) const
{
    const SqlConnection& sql = database_->Sql();
    auto lock = database_->Lock();
    sql.Execute("UPDATE ClassLabel SET Title=? WHERE CLID=?", {Variant(newTitle), Variant(clid)});
    std::int32_t changed = 0;
    ThrowIfFailed(sql->GetChanges(&changed), ISqlDatabase::kIID);
    // The count is of rows matched, so giving a label the title it already has still returns true.
    return changed > 0;
}

std::string ClassLabels::TextOf(std::int32_t liid, const std::string& separator) const
{
    std::string text;
    // Matching ROWID against CLID relies on CLID being the row id, as Add does with the insert id.
    // No order is asked for, so callers cannot count on one.
    database_->Sql().ForEach("SELECT Title FROM ClassLabel WHERE ROWID IN "
                             "(SELECT CLID FROM ClassLabelNexus WHERE LIID=?)",
                             {Variant(liid)}, [&](int, const char* const* values, const int*) {
                                 // The separator depends on the text so far: with "; ", the titles
                                 // "", "a", "b" give "a; b", but "a", "", "b" give "a; ; b". A
                                 // null title counts as empty.
                                 if (!text.empty())
                                     text += separator;
                                 text += values[0] ? values[0] : "";
                                 return 1;
                             });
    return text;
}
