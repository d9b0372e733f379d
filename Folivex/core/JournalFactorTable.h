#pragma once
// CJournalFactorTable: the impact factors of the journals in the journal data
// file "Magazine.fvs", read once into memory and looked up by journal title,
// by abbreviation (MagazineEN's MED, MagazineCN's TitleTrans) or by ISSN
// (the ESSN when the ISSN is empty), without touching the database again.
// The record loader fills the factor of every record it reads from here, so
// a look-up is a binary search over keys folded for case once at load.
//
// The user-interface thread reloads the table when the journal data changed,
// while the record loader's thread may be looking journals up: a load builds
// a new table beside the old one and swaps it in, and a look-up hands out a
// copy of the factor text, so nothing a reader holds is ever freed under it.
//
// Keys compare as they stand apart from letter case: no trimming, and an
// ISSN with its hyphen is another key than the same digits without it.

#include "Platform/ComPtr.h"
#include "Platform/WindowMessages.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct ILIRecord;
struct ISqlDatabase;
struct ISysTable;

// Sent to the literature list (window 30) after a reload, wParam 1: it
// redraws its factor column with the new texts.
constexpr UINT WM_REFRESH_FACTOR_COLUMN = WM_USER + 151;

enum JournalFactorKind : int {
    kFactorByTitle = 0,
    kFactorByAbbreviation = 1,
    kFactorByIssn = 2,
};

class CJournalFactorTable {
public:
    CJournalFactorTable();
    ~CJournalFactorTable();
    CJournalFactorTable(const CJournalFactorTable&) = delete;
    CJournalFactorTable& operator=(const CJournalFactorTable&) = delete;

    // Reads every journal with a factor from the system data's journal
    // database: the system manager's, or the given one. A failing engine call
    // throws CComError and leaves the table as it was; a missing database or
    // interface is E_POINTER.
    void Load();
    void Load(ISysTable* sysTable);

    // The factor text of the journal; nothing for an empty key, a kind other
    // than 0, 1 and 2, or a journal the table lacks.
    std::optional<std::string> Lookup(std::string_view key, int kind) const;

    // Reads the table anew and tells the literature list. A failing read
    // leaves the table empty and throws.
    void Reload();

    // The number of journals held.
    std::size_t GetCount() const;

private:
    struct Table;

    std::shared_ptr<const Table> Current() const;
    static std::shared_ptr<const Table> Read(ISqlDatabase* journals);

    mutable std::mutex lock_;
    std::shared_ptr<const Table> table_;
};

// The process's table, created empty on first use and kept until exit.
CJournalFactorTable& GetJournalFactorTable();

// Looks the record's journal up (ISSN, then abbreviation, then title, then
// the title as an abbreviation or translated title) and writes the first
// factor found into its field "Factor"; a record whose journal the table
// lacks gets nothing. Failing record calls throw CComError.
void FillRecordFactor(ILIRecord* record);
