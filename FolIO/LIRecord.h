#pragma once
// CLIRecord: a literature record of an open database (ILIRecord), a copy of
// its `Literature` row in memory. Fields changed by PutField are written by
// Save; names that are no column ("Factor", "ClassLabel") stay in the
// object for the callers that compute them.

#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/LiteratureFields.h"
#include "Platform/ComObject.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

class CUserTable;
class CLINote;

class CLIRecord final : public CComObjectRoot<ILIRecord, ILIRecordState> {
public:
    explicit CLIRecord(CUserTable* database);

    // The stored record; null when there is none.
    static CComPtr<CLIRecord> Load(CUserTable* database, std::int32_t liid, ILIFolder* folder);
    // A new record that its first Save files into `folder`.
    static CComPtr<CLIRecord> CreateNew(CUserTable* database, ILIFolder* folder);

    HRESULT GetField(const Variant& field, Variant* value) override;
    HRESULT PutField(const Variant& field, const Variant& value) override;
    HRESULT Save() override;
    HRESULT Refresh() override;
    HRESULT IsNew(VARIANT_BOOL* isNew) override;
    HRESULT MarkRead(std::int32_t value) override;
    HRESULT GetFolder(ILIFolder** folder) override;
    HRESULT SetFolder(ILIFolder* folder) override;
    HRESULT GetFolders(IUnknownCollection** folders) override;
    HRESULT AddToFolder(ILIFolder* folder) override;
    HRESULT GetNote(ILINote** note) override;
    HRESULT GetRecordNote(ILINote** note) override;
    HRESULT GetAdjuncts(IUnknownCollection** adjuncts) override;
    HRESULT CountAdjuncts(AdjunctCounts* counts) override;
    HRESULT AddAdjunct(const std::string& title, const Variant& data, const std::string& fileName, std::int32_t tag,
                       ILIAdjunct** adjunct) override;
    HRESULT UpdateFrom(IUnknown* fetched, std::int32_t* changed) override;

    // ILIRecordState
    HRESULT Checkpoint() override;
    HRESULT Restore() override;

private:
    // A field by id or by name, or the name of a value kept in the object.
    struct FieldKey {
        std::optional<FolIO::LiteratureField> field;
        std::string extra;
    };
    FieldKey Resolve(const Variant& field) const;
    bool ReadRow();
    CComPtr<CLINote> Note();
    CComPtr<IUnknownCollection> Attachments(std::int32_t kind);
    CComPtr<IUnknownCollection> Folders();
    void Insert();
    void Update();

    CComPtr<CUserTable> database_;
    std::int32_t liid_ = 0;
    std::map<std::int32_t, Variant> values_;
    std::set<std::int32_t> dirty_;
    std::map<std::string, Variant> extras_;
    CComPtr<ILIFolder> folder_;
    std::vector<std::int32_t> pendingFolders_;
    CComPtr<CLINote> note_;
    bool noteRead_ = false;

    struct State {
        std::int32_t liid = 0;
        std::map<std::int32_t, Variant> values;
        std::set<std::int32_t> dirty;
        std::map<std::string, Variant> extras;
        CComPtr<ILIFolder> folder;
        std::vector<std::int32_t> pendingFolders;
        CComPtr<CLINote> note;
        bool noteRead = false;
    };
    std::optional<State> checkpoint_;
};
