/*
 * Builds the virtual nodes of the folder tree from `SpecialFolder` rows and works out which
 * records each one shows. A node copies its code, parent code and name when it is built, while
 * child nodes, higher ancestors and record ids are read from the database at each call. GetRecords
 * passes the ids chosen by RecordIds to a record collection, so membership follows the current
 * data. The search nodes depend on the "LastSearch" value: one takes its id list, the others run
 * the condition kept in one of its columns.
 */
#include "FolIO/LISpecialFolder.h"

#include "FolIO/Collections.h"
#include "FolIO/EngineCall_p.h"
#include "FolIO/IUserTable.h"
#include "FolIO/IdList.h"
#include "FolIO/RecordQuery.h"
#include "FolIO/SqlRows_p.h"
#include "FolIO/UserTable.h"
#include "Platform/OleDate.h"

#include <cmath>
#include <set>

using FolIO::EngineCall;
using FolIO::HandOut;
using FolIO::Ids;

namespace {

// The nodes 52 to 54 show what happened in the last 7 days, counted in
// whole days: the integer part of the OLE date of this moment a week ago.
Variant WeekAgo()
{
    // Dropping the fraction moves the limit back to midnight: at 45000.75 the result is 44993, so
    // the whole of that first day counts.
    return Variant(static_cast<std::int32_t>(std::trunc(OleDateNow() - 7)));
}

// A kept search is "<WHERE text>___<text for the user>".
std::string KeptWhereText(const std::string& kept)
{
    // "WHERE PubYear>2000___since 2000" gives "WHERE PubYear>2000". Text without the mark gives an
    // empty string, which RecordIds takes as no search.
    const std::size_t mark = kept.find("___");
    return mark == std::string::npos ? std::string() : kept.substr(0, mark);
}

} // namespace

CLISpecialFolder::CLISpecialFolder(CUserTable* database, std::int32_t code, std::int32_t parentCode, std::string name)
    : database_(database), code_(code), parentCode_(parentCode), name_(std::move(name))
{
}

CComPtr<CLISpecialFolder> CLISpecialFolder::Load(CUserTable* database, std::int32_t code)
{
    auto rows = database->Sql().Query("SELECT CODE,PCODE,Name FROM SpecialFolder WHERE CODE=?", {Variant(code)});
    if (FolIO::AtEnd(rows))
        return nullptr;
    return MakeComObject<CLISpecialFolder>(database, code, FolIO::IntColumn(rows, 1), FolIO::TextColumn(rows, 2));
}

HRESULT CLISpecialFolder::Children(CUserTable* database, std::int32_t parentCode, IUnknownCollection** nodes)
{
    auto collection = MakeUnknownCollection();
    // The second condition leaves out a row that is its own parent; otherwise a caller walking
    // down the tree would meet the same node again at every level.
    auto rows = database->Sql().Query("SELECT CODE,PCODE,Name FROM SpecialFolder WHERE PCODE=? AND CODE<>? "
                                      "ORDER BY OrderNo,CODE",
                                      {Variant(parentCode), Variant(parentCode)});
    for (; !FolIO::AtEnd(rows); FolIO::Next(rows))
        collection->Append(static_cast<ILISpecialFolder*>(
            MakeComObject<CLISpecialFolder>(database, FolIO::IntColumn(rows, 0), FolIO::IntColumn(rows, 1),
                                            FolIO::TextColumn(rows, 2))
                .Get()));
    return HandOut(collection, nodes);
}

HRESULT CLISpecialFolder::GetCode(std::int32_t* code)
{
    if (!code)
        return E_POINTER;
    *code = code_;
    return S_OK;
}

HRESULT CLISpecialFolder::GetName(std::string* name)
{
    if (!name)
        return E_POINTER;
    *name = name_;
    return S_OK;
}

HRESULT CLISpecialFolder::GetParent(ILISpecialFolder** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    return EngineCall("LISpecialFolder", [&] {
        // A top node has a parent code outside the node range, such as 1, and answers S_FALSE with
        // a null parent, as does a node whose parent row is absent.
        if (parentCode_ < kFirstSpecialNode || parentCode_ > kLastSpecialNode)
            return S_FALSE;
        auto node = Load(database_, parentCode_);
        return node ? HandOut(node, parent) : S_FALSE;
    });
}

HRESULT CLISpecialFolder::GetChildren(IUnknownCollection** children)
{
    if (!children)
        return E_POINTER;
    *children = nullptr;
    return EngineCall("LISpecialFolder", [&] { return Children(database_, code_, children); });
}

HRESULT CLISpecialFolder::GetDatabase(IUserTable** database)
{
    if (!database)
        return E_POINTER;
    return HandOut(database_, database);
}

Ids CLISpecialFolder::RecordIds() const
{
    const SqlConnection& sql = database_->Sql();
    switch (code_) {
    case kLastImportNode:
        return FolIO::ParseIdList(database_->ReadSysinfo("LastImportIDs", 0));
    case kModifiedNode:
        // The limit is bound twice, once for each placeholder; either time is enough to include
        // the record.
        return FolIO::ReadIds(sql, "SELECT LIID FROM Literature WHERE ModifyTime > ? OR CreateTime > ? ORDER BY LIID",
                              {WeekAgo(), WeekAgo()});
    case kReadNode:
        return FolIO::ReadIds(sql, "SELECT LIID FROM Literature WHERE ReadStatus > 0 AND ReadTime > ? ORDER BY LIID",
                              {WeekAgo()});
    case kAutoUpdatedNode:
        return FolIO::ReadIds(sql, "SELECT LIID FROM Literature WHERE LITag = 2 AND CreateTime > ? ORDER BY LIID",
                              {WeekAgo()});
    case kLastSearchNode:
        return FolIO::ParseIdList(database_->ReadSysinfo("LastSearch", 0));
    default:
        break;
    }
    // Grouping nodes and codes outside the range end here with no records, so the subtraction
    // below gives a column number from 1 up: node 58 reads column 2.
    if (code_ < kFirstSearchSlotNode || code_ > kLastSpecialNode)
        return {};
    const std::string where = KeptWhereText(database_->ReadSysinfo("LastSearch", code_ - kLastSearchNode));
    if (where.empty())
        return {};
    // The text is kept in the database file, so it may come from anywhere:
    // it runs only as a single statement that reads.
    CComPtr<ISqlRecordset> rows;
    // The join lets the kept condition test note columns too, and being a left join it keeps
    // records that have no note. The statement adds no WHERE keyword, so the kept text has to
    // bring its own.
    ThrowIfFailed(sql->QuerySelect("SELECT Literature.LIID FROM Literature LEFT JOIN Note ON "
                                   "Literature.NOID=Note.NOID " + where,
                                   {}, &rows),
                  ISqlDatabase::kIID);
    Ids ids;
    // If the join matches several notes to one record, its id comes back more than once. Only the
    // first is kept, in the order of the query, and ids of zero or below are dropped.
    std::set<std::int32_t> seen;
    for (; !FolIO::AtEnd(rows); FolIO::Next(rows)) {
        const std::int32_t id = FolIO::IntColumn(rows, 0);
        if (id > 0 && seen.insert(id).second)
            ids.push_back(id);
    }
    return ids;
}

HRESULT CLISpecialFolder::GetRecords(ILIRecordCollection** records)
{
    if (!records)
        return E_POINTER;
    *records = nullptr;
    return EngineCall("LISpecialFolder", [&] {
        return HandOut(FolIO::MakeRecordCollection(database_, RecordIds()), records);
    });
}

HRESULT CLISpecialFolder::IsChildOf(const Variant& code, VARIANT_BOOL* below)
{
    if (!below)
        return E_POINTER;
    return EngineCall("LISpecialFolder", [&] {
        const auto ancestor = IntegerOfVariant(code);
        if (!ancestor)
            throw CComError(E_INVALIDARG, "不是虚拟节点编号");
        *below = VARIANT_FALSE;
        // Starting the set with this node's own code ends the walk if the parent links form a
        // loop, and means a node does not count as below itself.
        std::set<std::int32_t> seen{code_};
        std::int32_t parent = parentCode_;
        while (parent >= kFirstSpecialNode && parent <= kLastSpecialNode && seen.insert(parent).second) {
            if (parent == *ancestor) {
                *below = VARIANT_TRUE;
                break;
            }
            // The first parent comes from the object, each further one from the database. An empty
            // answer becomes 0, which lies outside the node range and ends the loop with the
            // result still false.
            const std::string next = database_->Sql().Scalar("SELECT PCODE FROM SpecialFolder WHERE CODE=?",
                                                             {Variant(parent)});
            parent = next.empty() ? 0 : std::stoi(next);
        }
        return S_OK;
    });
}
