#pragma once
// CLIAdjunct: one attachment of a record (ILIAdjunct), a row of `Adjunct`.
// A file the engine keeps (tag bit kAdjunctSaveToDB) lies in the database's
// attachment folder under the name in `Link`; its link as callers see it is
// the full path there. Setters write the row at once.

#include "FolIO/ILIRecord.h"
#include "Platform/ComObject.h"

#include <vector>

class CUserTable;

struct AdjunctRecord {
    std::int32_t adid = 0;
    std::int32_t liid = 0;
    std::string title;
    std::string link;
    std::string describe;
    std::int32_t tag = 0;
};

class CLIAdjunct final : public CComObjectRoot<ILIAdjunct> {
public:
    CLIAdjunct(CUserTable* database, AdjunctRecord row);

    // The attachments of a record in the order they were added.
    static std::vector<CComPtr<CLIAdjunct>> LoadOf(CUserTable* database, std::int32_t liid);
    // Stores a new attachment of record `liid` (see ILIRecord::AddAdjunct).
    static CComPtr<CLIAdjunct> Add(CUserTable* database, std::int32_t liid, const std::string& title,
                                   const Variant& data, const std::string& fileName, std::int32_t tag);

    // Writes the row of an attachment that stays a link (no kept file: the
    // tag's keeping bits are dropped) of a record the caller holds under the
    // database's lock, and returns its ADID: Add without the check of the
    // record and the object, for an import's thousands of links.
    // The row of a kept file that did not come with its record (a backup
    // made while the file could not be read): a kept attachment whose file
    // is missing, under `name`'s plain file name, or "name(1).ext" and so
    // on when a file or another attachment of the folder has that name
    // already. Held under the database's lock, as AddLinkRow.
    static std::int32_t AddMissingFileRow(CUserTable* database, std::int32_t liid, const std::string& title,
                                          const std::string& name, const std::string& describe, std::int32_t tag);
    static std::int32_t AddLinkRow(CUserTable* database, std::int32_t liid, const std::string& title,
                                   const std::string& link, const std::string& describe, std::int32_t tag);

    HRESULT GetId(std::int32_t* id) override;
    HRESULT GetTitle(std::string* title) override;
    HRESULT PutTitle(const std::string& title) override;
    HRESULT GetLink(std::string* link) override;
    HRESULT PutLink(const std::string& link) override;
    HRESULT GetDescribe(std::string* text) override;
    HRESULT PutDescribe(const std::string& text) override;
    HRESULT GetKind(std::int32_t* tag) override;
    HRESULT Delete() override;

    std::int32_t Tag() const { return row_.tag; }

private:
    bool Kept() const { return (row_.tag & kAdjunctSaveToDB) != 0; }
    std::string Link() const;
    void WriteColumn(const char* column, const std::string& value);

    CComPtr<CUserTable> database_;
    AdjunctRecord row_;
};
