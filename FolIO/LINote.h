#pragma once
// CLINote: the note of a record (ILINote), a row of `Note` that the record's
// `NOID` names. A note of a stored record is written at once; the first
// text given to a note that has no row yet makes the row. The note of a new
// record waits for the record's first Save.

#include "FolIO/ILIRecord.h"
#include "Platform/ComObject.h"

class CUserTable;

class CLINote final : public CComObjectRoot<ILINote> {
public:
    CLINote(CUserTable* database, std::int32_t liid, std::int32_t noid, std::string content, std::string fmtContent);

    // The note of a stored record; null when it has none.
    static CComPtr<CLINote> LoadOf(CUserTable* database, std::int32_t liid);

    HRESULT GetContent(std::string* text) override;
    HRESULT SetContent(const std::string& text) override;
    HRESULT GetFmtContent(std::string* text) override;
    HRESULT SetFmtContent(const std::string& text) override;

    // The record was stored with id `liid`: a note with text gets its row.
    // Runs inside the record's transaction.
    void RecordStored(std::int32_t liid);

private:
    void Write();

    CComPtr<CUserTable> database_;
    std::int32_t liid_;
    std::int32_t noid_;
    std::string content_;
    std::string fmtContent_;
    bool written_ = false;
};
