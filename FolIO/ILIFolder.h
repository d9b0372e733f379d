#pragma once
// Folders of a literature database and its virtual nodes.
//
// Folder ids: 1 is the root, ids below 100 are the template's built-in
// folders (2 to 4 top-level folders, 5 the favourites, 6 to 10 the alert
// folders, 99 the recycle bin), user folders get ids from 100 on. Virtual
// nodes carry the codes 50 to 60, which no folder bears; their records are
// chosen by a rule (last import, modified or read in the last 7 days, ...).
//
// A folder object reads its row when it is made (and on Reload); its
// setters write through to the database at once.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct IUserTable;
struct ILIRecord;
struct ILIRecordCollection;
struct IUnknownCollection;

// How a folder or a record leaves a folder.
enum RemoveMode : std::int32_t {
    kRemoveToRecycleBin = 0,
    kRemoveForGood = 1,
};

struct ILIFolder : IDispatch {
    static constexpr IID kIID = GuidLiteral("{65128BE4-5F96-491F-8417-782974B00577}");

    virtual HRESULT GetId(std::int32_t* id) = 0;
    virtual HRESULT GetName(std::string* name) = 0;
    virtual HRESULT PutName(const std::string& name) = 0;
    // The name to show: the database's name for the root, else the name.
    virtual HRESULT GetTitle(std::string* title) = 0;
    // The names from the top-level folder down to this one joined by "\"
    // ("文献\综述"); the database's name for the root.
    virtual HRESULT GetPath(std::string* path) = 0;
    // S_FALSE and null for the root.
    virtual HRESULT GetParent(ILIFolder** parent) = 0;
    virtual HRESULT GetDatabase(IUserTable** database) = 0;

    // What the user may do with the folder: built-in folders keep their
    // names and places, alert folders and everything under them are closed,
    // a folder in the recycle bin is only restored or deleted for good.
    virtual HRESULT CanRename(VARIANT_BOOL* can) = 0;
    virtual HRESULT CanMove(VARIANT_BOOL* can) = 0;
    virtual HRESULT CanDelete(VARIANT_BOOL* can) = 0;
    // True for a folder that was deleted into the recycle bin (directly in
    // it) and whose former parent still exists.
    virtual HRESULT CanRestore(VARIANT_BOOL* can) = 0;

    virtual HRESULT GetCreateTime(double* oleDate) = 0;
    virtual HRESULT GetModifyTime(double* oleDate) = 0;
    virtual HRESULT GetRemark(std::string* remark) = 0;
    virtual HRESULT PutRemark(const std::string& remark) = 0;
    // 1-based position among the siblings; -1 marks a folder being put back.
    virtual HRESULT GetOrder(std::int32_t* order) = 0;
    virtual HRESULT PutOrder(std::int32_t order) = 0;
    // The list's sort order remembered for the folder ("Title__1").
    virtual HRESULT GetSortText(std::string* text) = 0;
    virtual HRESULT PutSortText(const std::string& text) = 0;
    // Reads the folder's row again.
    virtual HRESULT Reload() = 0;

    // Child folders in sibling order, as ILIFolder elements.
    virtual HRESULT GetChildFolders(IUnknownCollection** children) = 0;
    // The child of that exact name; S_FALSE and null when none.
    virtual HRESULT FindChildFolder(const std::string& name, ILIFolder** child) = 0;
    // A new child folder, last among its siblings.
    virtual HRESULT AddChildFolder(const std::string& name, ILIFolder** child) = 0;
    // The comma-joined ids of every folder below this one; empty when none.
    virtual HRESULT GetSubFolderIds(std::string* ids) = 0;
    // True when the folder lies anywhere below the given folder (an id as
    // any integer Variant, or an ILIFolder); false for the folder itself.
    virtual HRESULT IsChildOf(const Variant& folder, VARIANT_BOOL* below) = 0;

    // VARIANT_TRUE moves the folder with everything below it into the
    // recycle bin; VARIANT_FALSE deletes it, its subfolders and the records
    // that then lie in no folder.
    virtual HRESULT Delete(VARIANT_BOOL toRecycleBin) = 0;
    // Puts a folder of the recycle bin back under its former parent at its
    // former position (its records come back with it).
    virtual HRESULT Restore() = 0;
    // Makes the folder a child of `target` (last among its children).
    virtual HRESULT MoveTo(ILIFolder* target) = 0;

    // The records of the folder (flag 0) or of the folder and every folder
    // below it (any other flag; for the root every folder but the recycle
    // bin), narrowed by a filter "WHERE Literature.LIID IN (ids)" or
    // "WHERE Literature.LIID=id" (empty: no narrowing), in LIID order.
    virtual HRESULT GetRecords(const std::string& filter, std::int32_t flag, ILIRecordCollection** records) = 0;
    // A new, unsaved record that its first Save files into this folder.
    virtual HRESULT NewRecord(ILIRecord** record) = 0;
    // Takes a record out of this folder: 0 into the recycle bin (restorable
    // here), 1 for good (a record left in no folder is deleted).
    virtual HRESULT RemoveRecord(std::int32_t liid, std::int32_t mode) = 0;
    // Unread records of the folder and the folders below it.
    virtual HRESULT GetNewCount(std::int32_t* count) = 0;
};

struct ILISpecialFolder : IDispatch {
    static constexpr IID kIID = GuidLiteral("{62023E3C-02AF-4D9A-B7DF-B65025620517}");

    virtual HRESULT GetCode(std::int32_t* code) = 0;
    virtual HRESULT GetName(std::string* name) = 0;
    // The parent virtual node; S_FALSE and null for the top nodes 50 and 55,
    // which stand under the root folder.
    virtual HRESULT GetParent(ILISpecialFolder** parent) = 0;
    // Child nodes as ILISpecialFolder elements.
    virtual HRESULT GetChildren(IUnknownCollection** children) = 0;
    virtual HRESULT GetDatabase(IUserTable** database) = 0;
    // The records the node stands for (none for the group nodes 50, 55).
    virtual HRESULT GetRecords(ILIRecordCollection** records) = 0;
    // True when the node lies anywhere below the node of that code.
    virtual HRESULT IsChildOf(const Variant& code, VARIANT_BOOL* below) = 0;
};
