#pragma once
// CLIFolder: one folder of an open database (ILIFolder). The object holds
// the folder's row as it was read; getters answer from it, setters write the
// row and keep the copy in step. A folder that another object deleted
// answers from its last copy until Reload, which then fails.

#include "FolIO/FolderTree.h"
#include "FolIO/ILIFolder.h"
#include "Platform/ComObject.h"

class CUserTable;

class CLIFolder final : public CComObjectRoot<ILIFolder> {
public:
    CLIFolder(CUserTable* database, FolIO::FolderRow row);

    // The folder of that id; null when there is none.
    static CComPtr<CLIFolder> Load(CUserTable* database, std::int32_t id);

    HRESULT GetId(std::int32_t* id) override;
    HRESULT GetName(std::string* name) override;
    HRESULT PutName(const std::string& name) override;
    HRESULT GetTitle(std::string* title) override;
    HRESULT GetPath(std::string* path) override;
    HRESULT GetParent(ILIFolder** parent) override;
    HRESULT GetDatabase(IUserTable** database) override;

    HRESULT CanRename(VARIANT_BOOL* can) override;
    HRESULT CanMove(VARIANT_BOOL* can) override;
    HRESULT CanDelete(VARIANT_BOOL* can) override;
    HRESULT CanRestore(VARIANT_BOOL* can) override;

    HRESULT GetCreateTime(double* oleDate) override;
    HRESULT GetModifyTime(double* oleDate) override;
    HRESULT GetRemark(std::string* remark) override;
    HRESULT PutRemark(const std::string& remark) override;
    HRESULT GetOrder(std::int32_t* order) override;
    HRESULT PutOrder(std::int32_t order) override;
    HRESULT GetSortText(std::string* text) override;
    HRESULT PutSortText(const std::string& text) override;
    HRESULT Reload() override;

    HRESULT GetChildFolders(IUnknownCollection** children) override;
    HRESULT FindChildFolder(const std::string& name, ILIFolder** child) override;
    HRESULT AddChildFolder(const std::string& name, ILIFolder** child) override;
    HRESULT GetSubFolderIds(std::string* ids) override;
    HRESULT IsChildOf(const Variant& folder, VARIANT_BOOL* below) override;

    HRESULT Delete(VARIANT_BOOL toRecycleBin) override;
    HRESULT Restore() override;
    HRESULT MoveTo(ILIFolder* target) override;

    HRESULT GetRecords(const std::string& filter, std::int32_t flag, ILIRecordCollection** records) override;
    HRESULT NewRecord(ILIRecord** record) override;
    HRESULT RemoveRecord(std::int32_t liid, std::int32_t mode) override;
    HRESULT GetNewCount(std::int32_t* count) override;

    std::int32_t Id() const { return row_.id; }
    CUserTable* Database() const { return database_; }

private:
    // A folder the user made (not the template's), outside the alert folders.
    bool IsUserFolder() const;
    bool CanRestoreNow() const;
    void WriteColumn(const char* column, const Variant& value);

    CComPtr<CUserTable> database_;
    FolIO::FolderRow row_;
};

// The id an argument names: any integer Variant, or a folder object.
// Throws E_INVALIDARG for anything else.
std::int32_t FolderIdOf(const Variant& folder);
