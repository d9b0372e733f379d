/*
 * Turns a show request into a load of the record set. LoadShowRequest branches on the request's
 * kind: id lists go to the record set directly, folders and virtual nodes take separate paths, and
 * a quick filter is joined to the node's WHERE clause. Id lists are parsed into integers, and
 * sub-queries and stored queries checked as read-only SQL, before they are loaded.
 * RestoreFolderSort belongs after a node request, because the load under way sorts by the order it
 * sets.
 */
#include "Folivex/library/records/ListShowRequest.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/IdList.h"
#include "Folivex/core/LiteratureFieldTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/library/records/LIRecords.h"
#include "Folivex/library/records/ListQuery.h"
#include "Platform/ComError.h"
#include "Platform/Guid.h"
#include "Platform/OleDate.h"

namespace {

// The stored queries of the last search: a WHERE text, then this, then a
// text for the user.
constexpr std::string_view kQuerySeparator = "___";

bool IsVirtualNode(std::int32_t code) { return code >= kFirstSpecialNode && code <= kLastSpecialNode; }

std::string NamedValue(IUserTable* database, const char* name)
{
    std::string value;
    ThrowIfFailed(database->GetNamedValue(name, &value), IUserTable::kIID);
    return value;
}

// The ids of node 51 (last import) or 56 (last search) as an id-list text;
// empty when the node has none.
std::string NodeIds(IUserTable* database, std::int32_t code)
{
    const std::string stored = NamedValue(database, code == kLastImportNode ? "LastImportIDs" : "LastSearch");
    return IdListText(FolIO::ParseIdList(stored));
}

// The stored query of a search slot (57-60); empty when the slot has none.
ListWhere SlotWhere(IUserTable* database, std::int32_t code)
{
    std::string text;
    // The slot number is the code less 56: node 57 reads text 1 of "LastSearch" and node 60 reads
    // text 4.
    ThrowIfFailed(database->GetSysinfoText("LastSearch", code - 56, &text), IUserTable::kIID);
    const auto separator = text.find(kQuerySeparator);
    if (separator == std::string::npos)
        return {};
    // Only the part before the first separator is SQL: "WHERE x___y" gives "WHERE x", with no
    // bound values and no driver table.
    return {text.substr(0, separator), {}, {}};
}

SqlConnection Connection(IUserTable* database)
{
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
    return SqlConnection(connection.Get());
}

// Builds a WHERE clause from the node's code and loads it, or empties the list when the clause is
// empty. That also happens for codes 50 and 55, which have no case and lie below the search slots.
void LoadVirtualNode(CLIRecords& records, const ListShowRequest& request, const ShowRequestContext& context)
{
    const std::int32_t code = request.nodeCode;
    IUserTable* database = context.database;
    const bool force = request.force != 0;
    ListWhere where;
    switch (code) {
    case kLastImportNode:
    case kLastSearchNode:
        if (const std::string ids = NodeIds(database, code); !ids.empty())
            where = IdListWhere(ids);
        break;
    case kModifiedNode:
    case kReadNode:
    case kAutoUpdatedNode:
        where = VirtualNodeWhere(code, SevenDaysAgo(context.now), false);
        break;
    default:
        if (code >= kFirstSearchSlotNode)
            where = SlotWhere(database, code);
        // Search slots hold SQL text, while the other nodes' clauses are built from ids or a date.
        // The check throws before the rows are replaced, so a refused query leaves the list
        // showing what it had.
        if (!where.empty())
            CheckReadOnlyWhere(Connection(database), where);
        break;
    }
    if (where.empty()) {
        records.Clear();
        return;
    }
    records.SetSourceNodeCode(code);
    records.LoadWhere(where, force);
}

void LoadFilteredVirtualNode(CLIRecords& records, const ListShowRequest& request, const ShowRequestContext& context,
                             const ListWhere& filter)
{
    const std::int32_t code = request.nodeCode;
    if (code >= kFirstSearchSlotNode)
        return; // the slots' stored queries are not narrowed: the list keeps what it shows
    ListWhere where;
    switch (code) {
    case kLastImportNode:
    case kLastSearchNode:
        if (const std::string ids = NodeIds(context.database, code); !ids.empty())
            where = IdListWhere(ids);
        break;
    // The date rule is asked for in parentheses, so that the filter's AND applies to the rule as a
    // whole.
    case kModifiedNode:
    case kReadNode:
    case kAutoUpdatedNode:
        where = VirtualNodeWhere(code, SevenDaysAgo(context.now), true);
        break;
    default:
        break;
    }
    if (where.empty()) {
        records.Clear();
        return;
    }
    records.SetSourceNodeCode(code);
    records.LoadWhere(Narrowed(where, filter), request.force != 0);
}

void LoadFilteredFolder(CLIRecords& records, const ListShowRequest& request, const ShowRequestContext& context,
                        const ListWhere& filter)
{
    // The folder itself comes first, then the ids below it when subfolders are wanted: folder 7
    // with 8 and 9 below it is read as 7, 8, 9. Without a folder object the list stays at the one
    // id.
    std::vector<std::int32_t> folders{request.nodeCode};
    if (request.includeSubfolders) {
        CComPtr<ILIFolder> folder;
        ThrowIfFailed(context.database->GetFolder(request.nodeCode, &folder), IUserTable::kIID);
        std::string below;
        if (folder)
            ThrowIfFailed(folder->GetSubFolderIds(&below), ILIFolder::kIID);
        for (const std::int32_t id : FolIO::ParseIdList(below))
            folders.push_back(id);
    }
    // Clause and probe take the same folders, but the probe leaves the filter out: it tells
    // whether the folders hold records, not whether any of them match.
    records.LoadQuery(Narrowed(FoldersWhere(folders), filter), FoldersProbe(folders));
}

} // namespace

ShowRequestContext ShowRequestContext::Current()
{
    ShowRequestContext context;
    CSysManager* manager = GetSysManager();
    context.database = manager->GetDatabase();
    if (manager->m_pTemplates)
        ThrowIfFailed(manager->m_pTemplates->GetTemplate(Variant(FormatGuid(kGeneralTemplateGuid)),
                                                         &context.literatureType),
                      ITemplates::kIID);
    context.now = OleDateNow();
    return context;
}

// For id lists and sub-queries the check stands before SetNotifyWindow, so that a refusal leaves
// both the window and the rows as they were.
void LoadShowRequest(CLIRecords& records, const ListShowRequest& request, const ShowRequestContext& context)
{
    const bool force = request.force != 0;
    const auto needDatabase = [&] {
        if (!context.database)
            ThrowIfFailed(E_POINTER, "no database is open");
    };
    switch (request.kind) {
    case ListShowRequest::kClear:
        records.SetNotifyWindow(request.notifyWindow);
        records.Clear();
        break;
    case ListShowRequest::kRecord:
        records.SetNotifyWindow(request.notifyWindow);
        records.LoadIdList(std::to_string(request.recordId), force);
        break;
    case ListShowRequest::kIdList: {
        const std::string ids = IdListText(FolIO::ParseIdList(request.idList));
        records.SetNotifyWindow(request.notifyWindow);
        records.LoadIdList(ids, force);
        break;
    }
    case ListShowRequest::kIdQuery:
        needDatabase();
        CheckReadOnlyWhere(Connection(context.database), IdListWhere(request.idQuery));
        records.SetNotifyWindow(request.notifyWindow);
        // The sub-query goes on exactly as it was checked; request.force has no say for this kind.
        records.LoadIdList(request.idQuery, false);
        break;
    case ListShowRequest::kNode:
        needDatabase();
        records.SetNotifyWindow(request.notifyWindow);
        if (IsVirtualNode(request.nodeCode))
            LoadVirtualNode(records, request, context);
        else
            records.LoadFolder(request.nodeCode, force);
        break;
    case ListShowRequest::kFilteredNode: {
        needDatabase();
        const ListWhere filter = QuickFilterWhere(request.filterText, context.literatureType);
        records.SetNotifyWindow(request.notifyWindow);
        if (IsVirtualNode(request.nodeCode))
            LoadFilteredVirtualNode(records, request, context, filter);
        else
            LoadFilteredFolder(records, request, context, filter);
        break;
    }
    default:
        records.SetNotifyWindow(request.notifyWindow);
        break;
    }
}

// Cuts off the last three characters as the direction mark and looks up the rest: "Title__0" gives
// the field of Title, descending.
std::optional<RowSortKey> ParseFolderSortText(std::string_view text)
{
    if (text.size() < 3)
        return std::nullopt;
    const std::string_view name = text.substr(0, text.size() - 3);
    int field;
    if (name == "Factor")
        field = kFactorFieldId;
    else if (name == "ClassLabel")
        field = kClassLabelFieldId;
    else
        field = GetFieldIdByName(name);
    if (field < 0)
        return std::nullopt;
    // The last character alone sets the direction: 1 to 9 mean ascending, 0 or anything else
    // descending.
    return RowSortKey{field, text.back() >= '1' && text.back() <= '9'};
}

// Writes what ParseFolderSortText reads back: the factor field ascending becomes "Factor__1". A
// negative id or one without a column name gives an empty text, which parses as no order.
std::string FormatFolderSortText(const RowSortKey& key)
{
    std::string name;
    if (key.fieldId == kFactorFieldId)
        name = "Factor";
    else if (key.fieldId == kClassLabelFieldId)
        name = "ClassLabel";
    else if (const auto column = GetFieldNameById(key.fieldId); column && key.fieldId >= 0)
        name = *column;
    else
        return {};
    return name + "__" + (key.ascending ? "1" : "0");
}

RowSortKey RestoreFolderSort(CLIRecords& records, IUserTable* database, std::int32_t nodeCode)
{
    const RowSortKey none{-1, true};
    // Reset first, so that an early return or a failing folder look-up leaves no order of the
    // previous node behind.
    records.SetCurrentSort(none);
    if (!database || IsVirtualNode(nodeCode))
        return none;
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(database->GetFolder(nodeCode, &folder), IUserTable::kIID);
    if (!folder)
        return none;
    std::string text;
    ThrowIfFailed(folder->GetSortText(&text), ILIFolder::kIID);
    const auto key = ParseFolderSortText(text);
    if (!key)
        return none;
    records.SetCurrentSort(*key);
    return *key;
}
