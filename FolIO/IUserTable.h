#pragma once
// IUserTable: one open literature database file.
//
// Created through the class registry as `UserTable` (CLSID below), opened
// with Open, and from then on the door to everything in the file: named
// values (rows of `Sysinfo`), the SQL connection, folders and virtual nodes,
// records, the operations that file records into folders, class labels and
// the rows of the auxiliary tables. Every operation that changes several
// rows runs in one transaction: it happens whole or not at all.
//
// Id lists are decimal ids joined by commas ("12,15,7"); a list that is not
// one is refused with E_INVALIDARG before anything changes. A failing call
// returns the error HRESULT and leaves its description as the thread's
// error info (ThrowIfFailed turns both into a CComError).

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct ILIFolder;
struct ILISpecialFolder;
struct ILIRecord;
struct ILIAdjunct;
struct ILIRecordCollection;
struct IUnknownCollection;
struct IClassLabel;
struct IAutoUpdateRow;
struct IUpdateHistoryRow;
struct IAppeal;

constexpr CLSID CLSID_UserTable = GuidLiteral("{17E3AB07-388B-48FA-AF40-74001CE05F74}");

// Folders with a fixed meaning in every database made from the template.
enum BuiltInFolder : std::int32_t {
    kRootFolder = 1,
    kFavouritesFolder = 5,
    kFirstAlertFolder = 6,
    kLastAlertFolder = 10,
    kRecycleBinFolder = 99,
    // Ids below this one are the template's; user folders get the others.
    kFirstUserFolder = 100,
};

// Codes of the virtual nodes (GetSpecialFolders).
enum SpecialNodeCode : std::int32_t {
    kFirstSpecialNode = 50,
    kSpecialGroupNode = 50,
    kLastImportNode = 51,
    kModifiedNode = 52,
    kReadNode = 53,
    kAutoUpdatedNode = 54,
    kStrategyGroupNode = 55,
    kLastSearchNode = 56,
    kFirstSearchSlotNode = 57,
    kLastSpecialNode = 60,
};

// DeleteRecords modes. A record leaves the folder it lies in; a record the
// folder only shows from a folder below it (the root shows every record)
// leaves those folders below.
enum DeleteRecordsMode : std::int32_t {
    // Into the recycle bin; RestoreRecords puts them back.
    kDeleteToRecycleBin = 0,
    // For good (folder 0: out of every folder); a record that then lies in
    // no folder is deleted with its note, attachments and class labels.
    kDeleteForGood = 1,
    // Out of that folder only (not the folders below); a record left in no
    // folder is deleted as with kDeleteForGood.
    kDeleteFromFolderOnly = -1,
};

struct IUserTable : IDispatch {
    static constexpr IID kIID = GuidLiteral("{158117E3-56CA-43A3-BB40-9FDA09481FCE}");

    // --- the file -------------------------------------------------------

    // Opens a database file. When the database has a password ("PWD"),
    // `password` must be it: an empty or wrong one is refused with
    // E_ACCESSDENIED and the object stays closed. A file that is not a
    // literature database is refused with an error and left unchanged.
    virtual HRESULT Open(const std::string& path, const std::string& password) = 0;
    // Tests a password against the database's ("PWD"); a database without
    // one accepts only the empty text. A right password kept in clear text
    // by an older version is stored as a salted hash from then on.
    virtual HRESULT CheckPassword(const std::string& password, VARIANT_BOOL* right) = 0;
    // The SQL connection; ask it for ISqlDatabase.
    virtual HRESULT GetConnection(IUnknown** connection) = 0;
    // The full path of the open file.
    virtual HRESULT GetFilePath(std::string* path) = 0;
    // The database's name (the root folder's caption); the file's name
    // without its extension until one is given.
    virtual HRESULT GetName(std::string* name) = 0;
    virtual HRESULT PutName(const std::string& name) = 0;

    // --- named values: rows of `Sysinfo` --------------------------------

    // Column 0 (`Content1`) of the row with that key; empty when unset.
    // "PWD" gives the stored hash: not empty exactly when there is a
    // password.
    virtual HRESULT GetNamedValue(const std::string& name, std::string* value) = 0;
    // Writes column 0 of the row, making the row when missing. "PWD" is
    // stored as a salted hash of the text; an empty text removes it.
    virtual HRESULT SetNamedValue(const std::string& name, const std::string& value) = 0;
    // Column n (0 to 4: `Content1` to `Content5`) of a row.
    virtual HRESULT GetSysinfoText(const std::string& key, std::int32_t column, std::string* text) = 0;
    virtual HRESULT SetSysinfoText(const std::string& key, std::int32_t column, const std::string& text) = 0;

    // --- folders and virtual nodes ----------------------------------------

    virtual HRESULT GetRootFolder(ILIFolder** folder) = 0;
    // A folder of the template by id (1 the root, 5 the favourites, ...).
    virtual HRESULT GetBuiltInFolder(std::int32_t id, ILIFolder** folder) = 0;
    // The folder of that id; S_FALSE and null when there is none (deleted,
    // or a virtual-node code).
    virtual HRESULT GetFolder(std::int32_t id, ILIFolder** folder) = 0;
    // True for the virtual-node codes 50 to 60.
    virtual HRESULT IsSpecialFolder(std::int32_t id, VARIANT_BOOL* special) = 0;
    // The top virtual nodes (50 and 55) as ILISpecialFolder elements.
    virtual HRESULT GetSpecialFolders(IUnknownCollection** nodes) = 0;
    virtual HRESULT FolderHasRecords(std::int32_t id, VARIANT_BOOL* has) = 0;
    // Copies the records of folder `source` (new records, with their notes,
    // attachments and labels) into `target`; with a non-zero flag also its
    // subfolders, merged by name into those of the target.
    virtual HRESULT CopyFolder(std::int32_t source, std::int32_t target, std::int32_t flag) = 0;
    // Moves the records and subfolders of `source` into `target` (merging
    // subfolders of the same name) and deletes `source`.
    virtual HRESULT MergeFolder(std::int32_t source, std::int32_t target) = 0;
    // Deletes everything in the recycle bin for good.
    virtual HRESULT ClearRecycleBin() = 0;

    // --- records ----------------------------------------------------------

    // The record of that LIID; S_FALSE and null when there is none. The
    // folder (may be null) becomes the record's folder.
    virtual HRESULT GetRecord(std::int32_t liid, ILIFolder* folder, ILIRecord** record) = 0;
    // The records of the folders in `folderIds` (with the folders below them
    // when `flag` is not 0; empty: every folder but the recycle bin) narrowed
    // by `filter` as ILIFolder::GetRecords takes it.
    virtual HRESULT QueryRecords(const std::string& folderIds, const std::string& filter, std::int32_t flag,
                                 ILIRecordCollection** records) = 0;
    // The comma-joined ids of the folders that hold the record.
    virtual HRESULT GetRecordFolders(std::int32_t liid, std::string* folderIds) = 0;
    // ReadStatus := value (ReadTime := now) for every record of the list.
    virtual HRESULT SetReadStatus(const std::string& ids, std::int32_t value) = 0;

    // Takes the records out of folder `from` (as a deletion takes them) and
    // files them into `to`. From the recycle bin, this is how a deletion is
    // undone; into it, it is a deletion into the recycle bin. Only records
    // that still lie in `from` (or below it) move: S_FALSE when some of
    // `ids` no longer do.
    virtual HRESULT MoveRecords(const std::string& ids, std::int32_t from, std::int32_t to) = 0;
    // Files copies of the records into `to`; flag 1 copies the files of
    // full texts and pictures too. `newIds` gets the copies' LIIDs.
    virtual HRESULT CopyRecords(const std::string& ids, std::int32_t to, std::int32_t flag, std::string* newIds) = 0;
    // Files the records into `to` as well (a record can lie in many folders).
    virtual HRESULT LinkRecords(const std::string& ids, std::int32_t to) = 0;
    // See DeleteRecordsMode.
    virtual HRESULT DeleteRecords(const std::string& ids, std::int32_t folder, std::int32_t mode) = 0;
    // Puts records of the recycle bin back into the folders they were
    // deleted from (folder -1: from wherever; else only those deleted from
    // that folder).
    virtual HRESULT RestoreRecords(const std::string& ids, std::int32_t folder) = 0;
    // Takes the records out of the favourites folder and every folder below,
    // in one transaction; a record the favourites alone kept goes to the
    // recycle bin instead. `recycled` (may be null) receives those ids.
    virtual HRESULT UnlinkFavourites(const std::string& ids, std::string* recycled = nullptr) = 0;

    // Adds an attachment to record `liid`, as ILIRecord::AddAdjunct does.
    // `tableId` 1 names the record table, the only one that has attachments.
    virtual HRESULT AddAdjunct(std::int32_t liid, std::int32_t tableId, const std::string& title, const Variant& data,
                               const std::string& fileName, std::int32_t tag, ILIAdjunct** adjunct) = 0;

    // --- class labels -----------------------------------------------------

    // A new label placed at `position` among the labels (its LabelIndex).
    virtual HRESULT AddClassLabel(const std::string& title, std::int32_t position, IClassLabel** label) = 0;
    // Every label by ascending LabelIndex, as IClassLabel elements.
    virtual HRESULT GetClassLabels(IUnknownCollection** labels) = 0;
    // Deletes the label of that key and takes it off every record.
    virtual HRESULT DeleteClassLabel(std::int32_t key) = 0;
    virtual HRESULT HasClassLabel(std::int32_t clid, std::int32_t liid, VARIANT_BOOL* has) = 0;
    // The comma-joined LIIDs of the records that carry the label; empty when
    // none does.
    virtual HRESULT GetClassLabelUsage(std::int32_t clid, std::string* usage) = 0;
    virtual HRESULT GetClassLabelRecordCount(std::int32_t clid, std::int32_t* count) = 0;
    // The label titled `oldTitle` is titled `newTitle` from now on.
    virtual HRESULT RenameClassLabel(const std::string& newTitle, const std::string& oldTitle) = 0;
    // The label of that CLID is titled `newTitle` from now on; two labels
    // that bear one title are told apart this way. S_FALSE when there is no
    // such label.
    virtual HRESULT RenameClassLabelById(std::int32_t clid, const std::string& newTitle) = 0;
    // The titles of the record's labels joined by `separator`.
    virtual HRESULT GetClassLabelText(std::int32_t liid, const std::string& separator, std::string* text) = 0;

    // --- rows of the auxiliary tables ---------------------------------------

    // A new, unsaved automatic-update task.
    virtual HRESULT NewAutoUpdateRow(IAutoUpdateRow** row) = 0;
    // Every automatic-update task by UPID, as IAutoUpdateRow elements.
    virtual HRESULT GetAutoUpdateRows(IUnknownCollection** rows) = 0;
    // True when a task of that type (plug-in id, letter case ignored) has
    // that title.
    virtual HRESULT ExistsUpdateTask(const std::string& type, const std::string& title, std::int32_t flag,
                                     VARIANT_BOOL* exists) = 0;
    virtual HRESULT NewUpdateHistoryRow(IUpdateHistoryRow** row) = 0;
    // The runs selected by `filter` ("UPID=12;" or empty for all) in the
    // order they ran, as IUpdateHistoryRow elements.
    virtual HRESULT GetUpdateHistory(const std::string& filter, IUnknownCollection** rows) = 0;
    virtual HRESULT NewAppeal(IAppeal** appeal) = 0;
    // Every full-text request by id, as IAppeal elements.
    virtual HRESULT GetAppeals(IUnknownCollection** appeals) = 0;
    // True when a full-text request for the record exists.
    virtual HRESULT HasFullTextRequest(std::int32_t liid, VARIANT_BOOL* has) = 0;
};
