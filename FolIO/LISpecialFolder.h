#pragma once
// CLISpecialFolder: a virtual node of the folder tree (ILISpecialFolder).
// Names and nesting come from the database's `SpecialFolder` rows; the
// records of each node are chosen by its rule:
//   51 the ids of the named value "LastImportIDs",
//   52 modified or created, 53 read, 54 automatically updated (LITag 2),
//      each in the last 7 days,
//   56 the ids of the named value "LastSearch",
//   57-60 the WHERE text kept in column 1-4 of the "LastSearch" row (before
//      its first "___"), run as a read-only query,
//   50, 55 none: they only group other nodes.

#include "FolIO/ILIFolder.h"
#include "Platform/ComObject.h"

#include <string>

class CUserTable;

class CLISpecialFolder final : public CComObjectRoot<ILISpecialFolder> {
public:
    CLISpecialFolder(CUserTable* database, std::int32_t code, std::int32_t parentCode, std::string name);

    // The node of that code; null when the database has none.
    static CComPtr<CLISpecialFolder> Load(CUserTable* database, std::int32_t code);
    // The nodes whose parent is `parentCode` (1 for the top nodes), in order.
    static HRESULT Children(CUserTable* database, std::int32_t parentCode, IUnknownCollection** nodes);

    HRESULT GetCode(std::int32_t* code) override;
    HRESULT GetName(std::string* name) override;
    HRESULT GetParent(ILISpecialFolder** parent) override;
    HRESULT GetChildren(IUnknownCollection** children) override;
    HRESULT GetDatabase(IUserTable** database) override;
    HRESULT GetRecords(ILIRecordCollection** records) override;
    HRESULT IsChildOf(const Variant& code, VARIANT_BOOL* below) override;

private:
    std::vector<std::int32_t> RecordIds() const;

    CComPtr<CUserTable> database_;
    std::int32_t code_;
    std::int32_t parentCode_;
    std::string name_;
};
