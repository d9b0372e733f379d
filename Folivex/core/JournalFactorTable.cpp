/*
 * Keeps journal factors in memory as three sorted key lists that share one list of factor texts.
 * Read builds a complete table from two queries, Load swaps it in, and Lookup searches whichever
 * table Current hands it. The lock covers just the pointer, so neither the queries nor a search
 * runs under it. FillRecordFactor tries several keys of a record against the process's table.
 */
#include "Folivex/core/JournalFactorTable.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ISysTable.h"
#include "FolIO/SqlFunctions.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/ComError.h"


#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kKinds = 3;

// The key with every letter in lower case, so that comparing keys byte by
// byte is the case-insensitive comparison; the same folding the database's
// RemoveBlank applies.
std::string FoldCase(std::string_view text) { return FolIO::RemoveBlank(text, FolIO::kFoldCase); }

std::string_view Column(const char* const* values, const int* lengths, int index)
{
    // A null column becomes an empty view, which Add treats as a missing key.
    return values[index] ? std::string_view(values[index], static_cast<std::size_t>(lengths[index]))
                         : std::string_view();
}

std::optional<std::string> TextField(ILIRecord* record, const char* name)
{
    Variant value;
    ThrowIfFailed(record->GetField(Variant(name), &value), ILIRecord::kIID);
    // A value that is not text counts as no key, so FillRecordFactor moves on to its next step.
    if (value.Type() != VT_BSTR)
        return std::nullopt;
    return value.StringValue();
}

} // namespace

// Filled and sorted by Read, then shared as const: readers on other threads search it without a
// lock, so it must not change once published.
struct CJournalFactorTable::Table {
    struct Entry {
        std::string key;         // folded for case
        std::uint32_t factor;    // index into factors
    };
    std::vector<std::string> factors;
    std::array<std::vector<Entry>, kKinds> entries;

    // A journal without a key of some kind is found by its other keys only.
    void Add(std::string_view title, std::string_view abbreviation, std::string_view issn, std::string_view factor,
             std::string_view essn)
    {
        // Taken before the text is appended: with two factors held, the new one gets index 2, and
        // all keys of the journal point to it.
        const auto index = static_cast<std::uint32_t>(factors.size());
        factors.emplace_back(factor);
        // The order must match JournalFactorKind, since the position is the kind. A journal with
        // both numbers is filed under its ISSN and is not found by its ESSN.
        const std::string_view keys[kKinds] = {title, abbreviation, issn.empty() ? essn : issn};
        for (int kind = 0; kind < kKinds; ++kind)
            if (!keys[kind].empty())
                entries[kind].push_back({FoldCase(keys[kind]), index});
    }

    // Must run after the last Add, as Lookup's binary search relies on this order. Journals with
    // the same key keep separate entries, and the sort is not stable, so which of them is found is
    // not fixed.
    void Sort()
    {
        for (auto& list : entries)
            std::ranges::sort(list, {}, &Entry::key);
    }
};

CJournalFactorTable::CJournalFactorTable() : table_(std::make_shared<Table>()) {}

CJournalFactorTable::~CJournalFactorTable() = default;

// The returned copy keeps the table alive for its holder even when a load replaces it meanwhile.
std::shared_ptr<const CJournalFactorTable::Table> CJournalFactorTable::Current() const
{
    std::lock_guard guard(lock_);
    return table_;
}

std::shared_ptr<const CJournalFactorTable::Table> CJournalFactorTable::Read(ISqlDatabase* journals)
{
    SqlConnection database{CComPtr<ISqlDatabase>(journals)};
    auto table = std::make_shared<Table>();
    const auto count = [&](const char* sql) {
        const std::string answer = database.Scalar(sql);
        return answer.empty() ? 0 : std::stoul(answer);
    };
    // The counts just size the lists in advance; the rows themselves decide what the table holds.
    const std::size_t expected = count("SELECT count(*) FROM MagazineEN WHERE Factor is not null") +
                                 count("SELECT count(*) FROM MagazineCN WHERE Factor is not null");
    table->factors.reserve(expected);
    for (auto& list : table->entries)
        list.reserve(expected);

    const auto addRow = [&](int columns, const char* const* values, const int* lengths) {
        if (columns >= 5)
            table->Add(Column(values, lengths, 0), Column(values, lengths, 1), Column(values, lengths, 2),
                       Column(values, lengths, 3), Column(values, lengths, 4));
        return 1;
    };
    // The column order is Add's parameter order; MED and TitleTrans both land in the abbreviation
    // list.
    database.ForEach("SELECT Title,MED,ISSN,Factor,ESSN FROM MagazineEN WHERE Factor is not null", {}, addRow);
    database.ForEach("SELECT Title,TitleTrans,ISSN,Factor,ESSN FROM MagazineCN WHERE Factor is not null", {}, addRow);
    table->Sort();
    return table;
}

void CJournalFactorTable::Load() { Load(GetSysManager()->m_pSysTable); }

void CJournalFactorTable::Load(ISysTable* sysTable)
{
    if (!sysTable)
        ThrowIfFailed(E_POINTER, ISysTable::kIID);
    CComPtr<IUnknown> connection;
    ThrowIfFailed(sysTable->GetJournalDatabase(&connection), ISysTable::kIID);
    if (!connection)
        ThrowIfFailed(E_POINTER, ISysTable::kIID);
    CComPtr<ISqlDatabase> journals;
    ThrowIfFailed(connection->QueryInterface(&journals), ISqlDatabase::kIID);
    // Read finishes before the lock is taken, so look-ups go on during the queries and a throw
    // leaves the old table in place.
    auto table = Read(journals);
    std::lock_guard guard(lock_);
    table_ = std::move(table);
}

void CJournalFactorTable::Reload()
{
    try {
        Load();
    } catch (...) {
        // Load's own guard is gone by now, so locking again cannot block on itself.
        std::lock_guard guard(lock_);
        table_ = std::make_shared<Table>();
        throw;
    }
    // Sent without the lock held, because the list may look factors up while it handles the
    // message.
    SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_REFRESH_FACTOR_COLUMN, 1, 0);
}

std::optional<std::string> CJournalFactorTable::Lookup(std::string_view key, int kind) const
{
    if (key.empty() || kind < 0 || kind >= kKinds)
        return std::nullopt;
    const auto table = Current();
    const auto& list = table->entries[static_cast<std::size_t>(kind)];
    const std::string folded = FoldCase(key);
    const auto found = std::ranges::lower_bound(list, folded, {}, &Table::Entry::key);
    // The search yields the first key not below the wanted one: with "cell" and "nature" held,
    // "lancet" lands on "nature" and is turned down here.
    if (found == list.end() || found->key != folded)
        return std::nullopt;
    return table->factors[found->factor];
}

std::size_t CJournalFactorTable::GetCount() const { return Current()->factors.size(); }

CJournalFactorTable& GetJournalFactorTable()
{
    static CJournalFactorTable table;
    return table;
}

void FillRecordFactor(ILIRecord* record)
{
    if (!record)
        ThrowIfFailed(E_POINTER, ILIRecord::kIID);
    const CJournalFactorTable& table = GetJournalFactorTable();
    const std::pair<const char*, int> steps[] = {
        {"ISSN", kFactorByIssn},
        {"MagazineAB", kFactorByAbbreviation},
        {"Magazine", kFactorByTitle},
        {"Magazine", kFactorByAbbreviation},
    };
    for (const auto& [field, kind] : steps) {
        const auto key = TextField(record, field);
        if (!key)
            continue;
        const auto factor = table.Lookup(*key, kind);
        // The queries leave out null factors but not empty texts; an empty one does not end the
        // search.
        if (factor && !factor->empty()) {
            ThrowIfFailed(record->PutField(Variant("Factor"), Variant(*factor)), ILIRecord::kIID);
            return;
        }
    }
}
