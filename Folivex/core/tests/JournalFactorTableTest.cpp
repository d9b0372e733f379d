/*
 * Runs the journal factor table against the data files of the build. The fixture copies them to a
 * temporary folder and loads them through ISysTable; tests then hand that table to Load, or place
 * it in the system manager, where Load without an argument and Reload find it. Lookups are checked
 * by key and kind, during reloads with other threads reading, and finally through
 * FillRecordFactor, which works on the shared table and writes into a record. A test that sets up
 * the manager relies on the fixture's destructor to reset it.
 */
#include "Folivex/core/JournalFactorTable.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/ISysTable.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"
#include "tests/support/TempProgramFolder.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Folivex::Test::TempProgramFolder;

// The journal data file the build made, loaded through the engine.
class JournalFactorTableTest : public ::testing::Test {
protected:
    JournalFactorTableTest()
    {
        folder_.CopyFromBuild("Magazine.fvs");
        folder_.CopyFromBuild("MeSH.fvs");
        // EXPECT is used because gtest's ASSERT macros return from the enclosing function in a way
        // that a constructor does not allow.
        EXPECT_EQ(CreateInstance(CLSID_SysTable, &sysTable_), S_OK);
        EXPECT_EQ(sysTable_->LoadDataFiles((folder_.Path() / "Magazine.fvs").string(),
                                           (folder_.Path() / "MeSH.fvs").string()),
                  S_OK);
    }
    // The destructor body runs before the members are destroyed, so the manager is reset while
    // sysTable_ and folder_ still exist.
    ~JournalFactorTableTest() override { CSysManagerHolder::Reset(); }

    // Declared before sysTable_ and therefore destroyed after it, so the folder outlasts the
    // fixture's pointer to the table loaded from it.
    TempProgramFolder folder_;
    CComPtr<ISysTable> sysTable_;
};

TEST_F(JournalFactorTableTest, LooksJournalsUpByTitleAbbreviationAndIssn)
{
    CJournalFactorTable table;
    table.Load(sysTable_);
    // 24 foreign and 19 Chinese journals of the sample data have a factor.
    EXPECT_EQ(table.GetCount(), 43u);

    struct Case {
        const char* label;
        const char* key;
        int kind;
        std::optional<std::string> factor;
    };
    // Keys match without regard to case but otherwise exactly: a trailing blank or a dropped
    // hyphen finds nothing. The electronic ISSN answers where the print ISSN is null or empty, not
    // where both are given. A journal without a factor gives the same nullopt as an unknown key or
    // a kind outside the three.
    const Case cases[] = {
        {"ISSN", "1679-1266", kFactorByIssn, "4.215"},
        {"ISSN ending in X", "2722-337X", kFactorByIssn, "1.872"},
        {"ISSN ending in lower-case x", "2722-337x", kFactorByIssn, "1.872"},
        {"electronic ISSN where the ISSN is null", "1831-8991", kFactorByIssn, "2.453"},
        {"electronic ISSN where the ISSN is empty", "1103-9965", kFactorByIssn, "1.764"},
        {"electronic ISSN beside a print ISSN", "2987-8179", kFactorByIssn, std::nullopt},
        {"ISSN without its hyphen", "16791266", kFactorByIssn, std::nullopt},
        {"abbreviation", "J Integr Hepatobiliary Sci", kFactorByAbbreviation, "4.215"},
        {"abbreviation in capitals", "NEUROL COGN AGEING", kFactorByAbbreviation, "5.518"},
        {"title in capitals", "JOURNAL OF MOLECULAR ONCOLOGY PRACTICE", kFactorByTitle, "11.362"},
        {"Chinese title", "实用呼吸病学杂志", kFactorByTitle, "1.102"},
        {"Chinese journal's English title", "journal of practical respiratory medicine", kFactorByAbbreviation, "1.102"},
        {"title with a blank added", "Pain Medicine Quarterly ", kFactorByTitle, std::nullopt},
        {"journal without abbreviation, by title", "Bulletin of Veterinary and Comparative Pathology", kFactorByTitle,
         "0.987"},
        {"journal without a factor", "Frontiers of Otology Research", kFactorByTitle, std::nullopt},
        {"Chinese journal without a factor", "耳科学前沿", kFactorByTitle, std::nullopt},
        {"title asked as an ISSN", "Pain Medicine Quarterly", kFactorByIssn, std::nullopt},
        {"empty key", "", kFactorByAbbreviation, std::nullopt},
        {"kind 3", "1679-1266", 3, std::nullopt},
        {"negative kind", "1679-1266", -1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.Lookup(c.key, c.kind), c.factor) << c.label;

    // Listed in both tables: either factor may answer.
    const auto both = table.Lookup("1279-287X", kFactorByIssn);
    // The next line dereferences the optional, which must not happen when it is empty, so the test
    // has to stop here on failure.
    ASSERT_TRUE(both);
    EXPECT_TRUE(*both == "2.118" || *both == "1.954") << *both;
}

TEST_F(JournalFactorTableTest, EmptyTableAnswersNothing)
{
    CJournalFactorTable table;
    EXPECT_EQ(table.GetCount(), 0u);
    // The loaded table answers this ISSN with 4.215, so nullopt here comes from the missing Load
    // and not from an unknown key.
    EXPECT_EQ(table.Lookup("1679-1266", kFactorByIssn), std::nullopt);
}

// The literature list: counts the factor-column refreshes it is sent.
class FactorColumn final : public Platform::MessageTarget {
public:
    // Registering under the literature list's window number is what lets the refresh message of a
    // reload reach this object.
    FactorColumn() { RegisterWindow(WindowNumbers::LIReportWnd, GetSafeHwnd()); }
    int refreshes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        // A refresh message with another wParam is not counted, so the final count also checks the
        // parameter that Reload sends.
        if (message == WM_REFRESH_FACTOR_COLUMN && wParam == 1)
            ++refreshes;
        return 0;
    }
};

TEST_F(JournalFactorTableTest, ReloadWhileOtherThreadsLookUpAndTellTheList)
{
    // Declared first, so wx stays initialised until the list and the table of this test are gone.
    wxInitializer messages;
    ASSERT_TRUE(messages.IsOk());
    FactorColumn list;
    // Must come before Load: called without an argument, it takes the table from the manager, as
    // Reload does.
    GetSysManager()->m_pSysTable = sysTable_;
    CJournalFactorTable table;
    table.Load();

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                // Lookup returns an optional, and an empty one compares unequal to the text. A
                // reader that met a cleared or half-filled table during a reload would therefore
                // count as wrong, just like one that got another factor.
                if (table.Lookup("J Integr Hepatobiliary Sci", kFactorByAbbreviation) != "4.215" ||
                    table.Lookup("实用呼吸病学杂志", kFactorByTitle) != "1.102")
                    ++wrong;
            }
        });
    }
    constexpr int kReloads = 40;
    for (int i = 0; i < kReloads; ++i)
        table.Reload();
    // Has to be set before the joins, since the readers loop until they see it. They hold table,
    // stop and wrong by reference, so they must have ended before those go out of scope.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
    // One Load and 40 reloads give 40 refreshes: the first Load tells the list nothing.
    EXPECT_EQ(list.refreshes, kReloads);

    // A reload that cannot read the data leaves an empty table, not a stale
    // one, and tells nobody.
    GetSysManager()->m_pSysTable = nullptr;
    EXPECT_THROW(table.Reload(), CComError);
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Lookup("1679-1266", kFactorByIssn), std::nullopt);
    EXPECT_EQ(list.refreshes, kReloads);
}

// A literature record that holds only the fields it is given.
class FakeRecord final : public CComObjectRoot<ILIRecord> {
public:
    explicit FakeRecord(std::map<std::string, Variant> fields) : fields_(std::move(fields)) {}

    HRESULT GetField(const Variant& field, Variant* value) override
    {
        // A field that was not given reads as an empty Variant with S_OK, so the code under test
        // sees a missing field as an empty value and not as an error.
        const auto found = fields_.find(field.StringValue());
        *value = found == fields_.end() ? Variant() : found->second;
        return S_OK;
    }
    HRESULT PutField(const Variant& field, const Variant& value) override
    {
        // Written to the same map that Field reads, which is how the test sees the factor that was
        // stored.
        fields_[field.StringValue()] = value;
        return S_OK;
    }
    // From here on the methods just refuse, so filling in a factor must manage with GetField and
    // PutField.
    HRESULT Save() override { return E_NOTIMPL; }
    HRESULT Refresh() override { return E_NOTIMPL; }
    HRESULT IsNew(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT MarkRead(std::int32_t) override { return E_NOTIMPL; }
    HRESULT GetFolder(ILIFolder**) override { return E_NOTIMPL; }
    HRESULT SetFolder(ILIFolder*) override { return E_NOTIMPL; }
    HRESULT GetFolders(IUnknownCollection**) override { return E_NOTIMPL; }
    HRESULT AddToFolder(ILIFolder*) override { return E_NOTIMPL; }
    HRESULT GetNote(ILINote**) override { return E_NOTIMPL; }
    HRESULT GetRecordNote(ILINote**) override { return E_NOTIMPL; }
    HRESULT GetAdjuncts(IUnknownCollection**) override { return E_NOTIMPL; }
    HRESULT CountAdjuncts(AdjunctCounts*) override { return E_NOTIMPL; }
    HRESULT AddAdjunct(const std::string&, const Variant&, const std::string&, std::int32_t, ILIAdjunct**) override
    {
        return E_NOTIMPL;
    }
    HRESULT UpdateFrom(IUnknown*, std::int32_t*) override { return E_NOTIMPL; }

    Variant Field(const std::string& name) const
    {
        const auto found = fields_.find(name);
        return found == fields_.end() ? Variant() : found->second;
    }

private:
    std::map<std::string, Variant> fields_;
};

TEST_F(JournalFactorTableTest, RecordGetsTheFirstFactorFoundByIssnAbbreviationOrTitle)
{
    // FillRecordFactor is given nothing but the record, so the shared table has to be filled
    // before it is called.
    GetJournalFactorTable().Load(sysTable_);
    struct Case {
        const char* label;
        std::map<std::string, Variant> fields;
        Variant factor;
    };
    // The order shows in the numbers: ISSN 1316-3531 gives 6.087, although the title beside it,
    // Pain Medicine Quarterly, gives 2.912 when the ISSN is not text. An unknown ISSN or
    // abbreviation does not end the search; the next field is tried.
    const Case cases[] = {
        {"by ISSN", {{"ISSN", Variant("1316-3531")}, {"Magazine", Variant("Pain Medicine Quarterly")}}, Variant("6.087")},
        {"unknown ISSN, by abbreviation",
         {{"ISSN", Variant("0000-0000")}, {"MagazineAB", Variant("neurol cogn ageing")}}, Variant("5.518")},
        {"unknown abbreviation, by title",
         {{"MagazineAB", Variant("Haem B&B")}, {"Magazine", Variant("Haematology Bench and Bedside")}},
         Variant("3.371")},
        {"title that is a Chinese journal's English title",
         {{"Magazine", Variant("Journal of Practical Respiratory Medicine")}}, Variant("1.102")},
        {"Chinese title", {{"Magazine", Variant("实用呼吸病学杂志")}}, Variant("1.102")},
        {"ISSN that is no text", {{"ISSN", Variant(12345)}, {"Magazine", Variant("Pain Medicine Quarterly")}},
         Variant("2.912")},
        {"journal without a factor", {{"ISSN", Variant("1463-6425")}}, Variant()},
        {"journal the table lacks", {{"Magazine", Variant("Annals of Nowhere")}}, Variant()},
        {"no journal fields", {}, Variant()},
    };
    for (const auto& c : cases) {
        auto record = MakeComObject<FakeRecord>(c.fields);
        FillRecordFactor(record);
        // Field gives an empty Variant both for a factor never written and for one written empty,
        // so the cases without a factor accept either.
        EXPECT_TRUE(record->Field("Factor") == c.factor) << c.label;
    }
}

} // namespace
