#pragma once
// CUserTable: the `UserTable` class, one open literature database.
//
// It owns the SQL connection of the file and is what every folder, record,
// note, attachment, label and row object of that file holds on to: they
// reach the database through it (Sql), serialise their multi-row changes on
// its lock (one connection runs one transaction at a time, and the
// auto-update server calls from several threads) and find the attachment
// folder through it. Their objects keep the database open as long as they
// live.

#include "FolIO/AttachmentStore.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "Platform/ComObject.h"

#include <mutex>
#include <string>

class CUserTable final : public CComObjectRoot<IUserTable> {
public:
    HRESULT Open(const std::string& path, const std::string& password) override;
    HRESULT CheckPassword(const std::string& password, VARIANT_BOOL* right) override;
    HRESULT GetConnection(IUnknown** connection) override;
    HRESULT GetFilePath(std::string* path) override;
    HRESULT GetName(std::string* name) override;
    HRESULT PutName(const std::string& name) override;

    HRESULT GetNamedValue(const std::string& name, std::string* value) override;
    HRESULT SetNamedValue(const std::string& name, const std::string& value) override;
    HRESULT GetSysinfoText(const std::string& key, std::int32_t column, std::string* text) override;
    HRESULT SetSysinfoText(const std::string& key, std::int32_t column, const std::string& text) override;

    HRESULT GetRootFolder(ILIFolder** folder) override;
    HRESULT GetBuiltInFolder(std::int32_t id, ILIFolder** folder) override;
    HRESULT GetFolder(std::int32_t id, ILIFolder** folder) override;
    HRESULT IsSpecialFolder(std::int32_t id, VARIANT_BOOL* special) override;
    HRESULT GetSpecialFolders(IUnknownCollection** nodes) override;
    HRESULT FolderHasRecords(std::int32_t id, VARIANT_BOOL* has) override;
    HRESULT CopyFolder(std::int32_t source, std::int32_t target, std::int32_t flag) override;
    HRESULT MergeFolder(std::int32_t source, std::int32_t target) override;
    HRESULT ClearRecycleBin() override;

    HRESULT GetRecord(std::int32_t liid, ILIFolder* folder, ILIRecord** record) override;
    HRESULT QueryRecords(const std::string& folderIds, const std::string& filter, std::int32_t flag,
                         ILIRecordCollection** records) override;
    HRESULT GetRecordFolders(std::int32_t liid, std::string* folderIds) override;
    HRESULT SetReadStatus(const std::string& ids, std::int32_t value) override;
    HRESULT MoveRecords(const std::string& ids, std::int32_t from, std::int32_t to) override;
    HRESULT CopyRecords(const std::string& ids, std::int32_t to, std::int32_t flag, std::string* newIds) override;
    HRESULT LinkRecords(const std::string& ids, std::int32_t to) override;
    HRESULT DeleteRecords(const std::string& ids, std::int32_t folder, std::int32_t mode) override;
    HRESULT RestoreRecords(const std::string& ids, std::int32_t folder) override;
    HRESULT UnlinkFavourites(const std::string& ids, std::string* recycled = nullptr) override;
    HRESULT AddAdjunct(std::int32_t liid, std::int32_t tableId, const std::string& title, const Variant& data,
                       const std::string& fileName, std::int32_t tag, ILIAdjunct** adjunct) override;

    HRESULT AddClassLabel(const std::string& title, std::int32_t position, IClassLabel** label) override;
    HRESULT GetClassLabels(IUnknownCollection** labels) override;
    HRESULT DeleteClassLabel(std::int32_t key) override;
    HRESULT HasClassLabel(std::int32_t clid, std::int32_t liid, VARIANT_BOOL* has) override;
    HRESULT GetClassLabelUsage(std::int32_t clid, std::string* usage) override;
    HRESULT GetClassLabelRecordCount(std::int32_t clid, std::int32_t* count) override;
    HRESULT RenameClassLabel(const std::string& newTitle, const std::string& oldTitle) override;
    HRESULT RenameClassLabelById(std::int32_t clid, const std::string& newTitle) override;
    HRESULT GetClassLabelText(std::int32_t liid, const std::string& separator, std::string* text) override;

    HRESULT NewAutoUpdateRow(IAutoUpdateRow** row) override;
    HRESULT GetAutoUpdateRows(IUnknownCollection** rows) override;
    HRESULT ExistsUpdateTask(const std::string& type, const std::string& title, std::int32_t flag,
                             VARIANT_BOOL* exists) override;
    HRESULT NewUpdateHistoryRow(IUpdateHistoryRow** row) override;
    HRESULT GetUpdateHistory(const std::string& filter, IUnknownCollection** rows) override;
    HRESULT NewAppeal(IAppeal** appeal) override;
    HRESULT GetAppeals(IUnknownCollection** appeals) override;
    HRESULT HasFullTextRequest(std::int32_t liid, VARIANT_BOOL* has) override;

    // --- for the objects of this database -----------------------------------

    // The connection; throws E_UNEXPECTED while no file is open.
    const SqlConnection& Sql() const;
    // Held around every change of several rows and around reads that must
    // see them whole.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(mutex_); }
    FolIO::AttachmentStore Attachments() const;

    // Sysinfo columns without the password rule of the named values.
    std::string ReadSysinfo(const std::string& key, std::int32_t column) const;
    void WriteSysinfo(const std::string& key, std::int32_t column, const std::string& text) const;

private:
    void Close();
    // Tests a password against the stored one and replaces a clear-text one
    // by its hash when it was right.
    bool VerifyPassword(const std::string& password) const;
    void RequireFolder(std::int32_t id) const;

    mutable std::recursive_mutex mutex_;
    SqlConnection sql_;
    std::string path_;
};
