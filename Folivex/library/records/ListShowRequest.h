#pragma once
// Carrying out a ListShowRequest (WM_SHOW_RECORDS) on the list's record set:
// the request kinds, the virtual nodes 50 to 60 and the folders' remembered
// sort orders. The window that receives the request does the rest (the
// record editor's flag, the current record, the tab, the header).
//
// Request kinds: 0 empty list; 4 one record; 5 an id list; 6 a folder or
// virtual node; 7 a local-search sub-query; 8 a folder or virtual node
// narrowed by a quick-filter text; 1 to 3 and others load nothing.
//
// Id lists are integers only, whoever sends them (another process may):
// anything else is refused before the list changes. Sub-queries and the
// last search's stored queries are SQL the program wrote, and are loaded only
// when they are one statement that only reads.

#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/library/records/RecordFields.h"
#include "Platform/ComPtr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CLIRecords;

struct ShowRequestContext {
    CComPtr<IUserTable> database;
    // The general literature type: the quick filter searches its fields.
    CComPtr<ITemplate> literatureType;
    // The present local time as an OLE date: the virtual nodes 52 to 54 list
    // the records of the last 7 days before it.
    double now = 0;

    // The system manager's database and general type, and now.
    static ShowRequestContext Current();
};

// Loads what the request asks for; the notify window hears WM_SEARCH_COUNT
// when that load ends. Throws CComError when the request cannot be carried
// out (a bad id list, stored SQL that does not only read, a failing engine):
// the window then answers 0.
void LoadShowRequest(CLIRecords& records, const ListShowRequest& request, const ShowRequestContext& context);

// A folder's remembered order, "Title__1": a column name (or "Factor",
// "ClassLabel"), two underscores, 1 ascending or 0 descending. Nothing for
// an empty text or a name of no field.
std::optional<RowSortKey> ParseFolderSortText(std::string_view text);
// The text of an order; empty for none (field -1 or an icon column).
std::string FormatFolderSortText(const RowSortKey& key);

// After a kind-6 request: the node's remembered order becomes the current
// list's (the load under way sorts by it when it ends); virtual nodes and
// folders without one keep the load order. Returns the order (field -1:
// none) for the list's header.
RowSortKey RestoreFolderSort(CLIRecords& records, IUserTable* database, std::int32_t nodeCode);
