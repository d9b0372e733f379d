// ExportManage: its plug-ins, and the export the program starts with its
// record callback (a fake one here) and the export dialog (scripted).

#include "FolIO/export/tests/ExportTestFixture.h"

#include "FolIO/IdList.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/IExportDialog.h"
#include "FolIO/import/RalFormat.h"
#include "FolIO/import/RisReader.h"
#include "Platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using namespace FolIO;
using FolIO::Test::FakeProvider;

// The class registry creates the dialog, so a test cannot hand it anything; it leaves its script
// here instead. The static is one object for the whole program, and a script stays until the next
// assignment. One must be set before an export reaches the dialog, because calling an empty
// std::function throws.
std::function<HRESULT(IUnknownCollection*, std::int32_t, ExportChoice*)>& DialogScript()
{
    static std::function<HRESULT(IUnknownCollection*, std::int32_t, ExportChoice*)> script;
    return script;
}

// The line of what is exported that the last dialog was given.
std::string& ShownScope()
{
    static std::string scope;
    return scope;
}

// Stands in for the export window under CLSID_ExportDialog. The script's answer becomes the
// dialog's: S_OK with `choice` filled in goes on to the writing, S_FALSE is a user who cancelled.
class ScriptedExportDialog final : public CComObjectRoot<IExportDialog> {
public:
    HRESULT ShowDialog(IUnknownCollection* plugins, std::int32_t exportType, const std::string& scope,
                       ExportChoice* choice) override
    {
        // Kept before the script runs, so the line can be checked even when the script answers
        // S_FALSE.
        ShownScope() = scope;
        return DialogScript()(plugins, exportType, choice);
    }
};

// The records of another collection; asking for the record at `at` first
// calls `reached`, as a user pressing 取消 while that record is written.
class RecordsThatReach final : public CComObjectRoot<ILIRecordCollection> {
public:
    RecordsThatReach(CComPtr<ILIRecordCollection> records, std::int32_t at, std::function<void()> reached)
        : records_(std::move(records)), at_(at), reached_(std::move(reached))
    {
    }
    HRESULT GetCount(std::int32_t* count) override { return records_->GetCount(count); }
    HRESULT GetItem(std::int32_t index, ILIRecord** record) override
    {
        // The hook runs before the record is handed over, so a cancel made here arrives while the
        // export still waits for that record. It runs again each time this index is asked for; an
        // empty function turns it off.
        if (index == at_ && reached_)
            reached_();
        return records_->GetItem(index, record);
    }
    HRESULT GetItemId(std::int32_t index, std::int32_t* id) override { return records_->GetItemId(index, id); }

private:
    CComPtr<ILIRecordCollection> records_;
    std::int32_t at_;
    std::function<void()> reached_;
};

class ExportManageTest : public Test::ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        first = Article(1, "first");
        second = Article(1, "second");
        provider.ids = std::to_string(first) + "," + std::to_string(second);
        // The folder text of the tree: with ids 5 and 6 it reads `Count=2;\:5,6`, the lone
        // backslash being the exported root with no folder name after it.
        provider.extra = "Count=2;\\:" + provider.ids;
        provider.records = Records({first, second});
    }
    // The registry is shared through Instance(), so a registration would outlast its test.
    // ExportShowsTheDialogAndWritesTheChosenFormat begins by expecting REGDB_E_CLASSNOTREG, which
    // holds only while no dialog is registered.
    void TearDown() override { CClassRegistry::Instance().RevokeClassObject(CLSID_ExportDialog); }

    ExportChoice Choice(const GUID& plugin, const char* file) const
    {
        return {plugin, (home.Path() / file).string(), false};
    }

    std::int32_t first = 0;
    std::int32_t second = 0;
    // Owned by the fixture: its AddRef and Release count nothing, so `&provider` can be passed as
    // a COM pointer and no callee deletes it.
    FakeProvider provider;
};

TEST_F(ExportManageTest, PluginsInTheirOrderAnswerTheirIdsThroughIPlugin)
{
    CComPtr<IUnknownCollection> plugins;
    ASSERT_EQ(exportManage->GetFormats(&plugins), S_OK);
    std::vector<GUID> ids;
    for (const auto& plugin : Elements<IPlugin>(plugins.Get())) {
        ASSERT_TRUE(plugin);
        GUID id;
        ASSERT_EQ(plugin->get_ID(&id), S_OK);
        ids.push_back(id);
        std::string name;
        EXPECT_EQ(plugin->get_Name(&name), S_OK);
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(plugin.QueryInterface<IExportPlugin>());
    }
    // Compared as a whole list, so a plug-in that is missing, added or out of place fails here.
    EXPECT_EQ(ids, (std::vector<GUID>{kConciseExportId, kDetailedExportId, kRisExportId, kRalExportId}));
}

TEST_F(ExportManageTest, SelectedRecordsAreAskedForAndWritten)
{
    ASSERT_EQ(exportManage->ExportTo(&provider, db.Get(), Choice(kRalExportId, "selected.ral")), S_OK);
    // The kind is asked for first because both later calls carry it, and FakeProvider fails
    // GetRecordIds for any other kind. GetExportType is absent: ExportTo is given its choice and
    // has no dialog to tell the type to.
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"GetSourceKind", "GetRecordIds 2 extra", "GetRecordset 2 records"}));
    const ImportResult result = RalReader().ReadFile(home.Path() / "selected.ral");
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].Get("Title"), "first");
    EXPECT_EQ(result.records[1].Get("Title"), "second");
    // One path with no names in it, which is not the same as no path: the `\:` in the folder text
    // puts the record directly into the folder an import goes to.
    EXPECT_EQ(result.records[0].folderPaths, (std::vector<std::vector<std::string>>{{}})) << "the target itself";
}

TEST_F(ExportManageTest, NothingSelectedWritesNothing)
{
    const auto file = home.WriteFile("kept.ris", "old");
    // Without ids the provider answers GetRecordIds with S_FALSE; further down it has an id but no
    // collection to give. Both must end in S_FALSE before the target is replaced, or "old" would
    // be lost.
    provider.ids.clear();
    EXPECT_EQ(exportManage->ExportTo(&provider, db.Get(), Choice(kRisExportId, "kept.ris")), S_FALSE);
    provider.ids = "1";
    provider.records = nullptr;
    EXPECT_EQ(exportManage->ExportTo(&provider, db.Get(), Choice(kRisExportId, "kept.ris")), S_FALSE)
        << "ids but no collection";
    EXPECT_EQ(home.ReadFile("kept.ris"), "old");
}

TEST_F(ExportManageTest, FailuresOfTheCallbackAndBadChoicesReachTheCaller)
{
    // An error from the callback must come back unchanged and not be taken for an empty selection,
    // which would be S_FALSE.
    provider.failIds = E_FAIL;
    EXPECT_EQ(exportManage->ExportTo(&provider, db.Get(), Choice(kRisExportId, "x.ris")), E_FAIL);
    // Reset so that the failures that follow come from the choice alone: first an id that no
    // plug-in has, then a folder that does not exist.
    provider.failIds = S_OK;
    EXPECT_EQ(exportManage->ExportTo(&provider, db.Get(), Choice(GUID_NULL, "x.ris")), E_INVALIDARG);
    EXPECT_EQ(exportManage->ExportTo(&provider, db.Get(), {kRisExportId, (home.Path() / "no/such/x.ris").string()}),
              STG_E_ACCESSDENIED);
    // The HRESULT cannot say which file failed, so the path has to be in the error text.
    const auto info = TakeErrorInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->description.find("no/such/x.ris"), std::string::npos) << info->description;
    // The first two exports were aimed at this file; neither may leave one behind.
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "x.ris"));
    EXPECT_EQ(exportManage->Export(nullptr, db.Get()), E_POINTER);
    EXPECT_EQ(exportManage->Export(&provider, nullptr), E_POINTER);
}

TEST_F(ExportManageTest, ExportShowsTheDialogAndWritesTheChosenFormat)
{
    // Has to come before the registration below: nothing can create the dialog yet, and Export
    // reports that instead of picking a format itself.
    EXPECT_EQ(exportManage->Export(&provider, db.Get()), REGDB_E_CLASSNOTREG) << "no window library";

    CClassRegistry::Instance().RegisterCreatableClass<ScriptedExportDialog>(CLSID_ExportDialog);
    std::int32_t shownType = 0;
    std::int32_t offered = 0;
    // The script captures this test's locals by reference, so it must not be called once they are
    // gone; a script without captures replaces it further down.
    DialogScript() = [&](IUnknownCollection* plugins, std::int32_t exportType, ExportChoice* choice) {
        shownType = exportType;
        plugins->get_Count(&offered);
        *choice = Choice(kRisExportId, "chosen.ris");
        return S_OK;
    };
    // Differs from the provider's default, kExportFromLibrary, so a dialog given a fixed type
    // would be noticed.
    provider.exportType = kExportFromStatistics;
    ASSERT_EQ(exportManage->Export(&provider, db.Get()), S_OK);
    EXPECT_EQ(shownType, kExportFromStatistics);
    EXPECT_EQ(offered, 4);
    const ImportResult result = RisReader().ReadText(home.ReadFile("chosen.ris"));
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].Get("Title"), "second");

    DialogScript() = [](IUnknownCollection*, std::int32_t, ExportChoice*) { return S_FALSE; };
    // The list of calls grows from export to export; without this it would still begin with those
    // of the first one.
    provider.calls.clear();
    EXPECT_EQ(exportManage->Export(&provider, db.Get()), S_FALSE);
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"GetExportType", "GetSourceKind", "GetRecordset 2 records"}))
        << "cancelled: the records were counted for the dialog, none was read";
}

// The dialog says which records go and how many: a tree node's export takes
// every record of the node, which one selected row must not hide.
TEST_F(ExportManageTest, TheDialogSaysWhichRecordsGo)
{
    CClassRegistry::Instance().RegisterCreatableClass<ScriptedExportDialog>(CLSID_ExportDialog);
    DialogScript() = [](IUnknownCollection*, std::int32_t, ExportChoice*) { return S_FALSE; };
    EXPECT_EQ(exportManage->Export(&provider, db.Get()), S_FALSE);
    EXPECT_EQ(ShownScope(), "导出：列表中选中的 2 条题录");

    struct Case {
        std::int32_t kind;
        std::int32_t count;
        const char* name;
        const char* said;
    };
    // ExportScopeText is called directly, without a dialog. A count of 0 overrides the kind, and
    // "课题" appears in neither of the answers it is passed for, so the name leaves those texts
    // unchanged.
    for (const Case& each : {Case{kExportWholeDatabase, 7, "", "导出：文献库中的全部 7 条题录"},
                             Case{kExportSelectedRecords, 1, "课题", "导出：列表中选中的 1 条题录"},
                             Case{kExportListedRecords, 3, "", "导出：列表中的全部 3 条题录"},
                             Case{kExportTreeNode, 12, "", "导出：当前文件夹中的全部 12 条题录"},
                             Case{kExportTreeNode, 0, "课题", "没有要导出的题录"}})
        EXPECT_EQ(ExportScopeText(each.kind, each.count, each.name), each.said) << each.kind << " " << each.count;
}

// The names in a folder.
std::vector<std::string> Names(const std::filesystem::path& folder)
{
    // A directory is listed in no fixed order; that does not matter here, as the callers expect
    // one file at most.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string ReadAll(const std::filesystem::path& file)
{
    // Binary mode keeps the length equal to the bytes on disk, which the progress test compares
    // with `done`. A file that cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    // Matches do not overlap: the search goes on behind the last one, so "aa" counts once in
    // "aaa". `part` must not be empty, as the search would then never advance.
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// 取消 before the file is whole leaves no part of it and says nothing was
// saved; 取消 once it is whole keeps it and says the file was finished.
TEST_F(ExportManageTest, ACancelSaysWhetherTheFileWasFinishedAndKeepsItOnlyThen)
{
    // FirstRecord is triggered by the record collection, HalfWritten and AllWritten by the
    // progress callback, and Finished by the runner once the work has returned.
    enum class When { FirstRecord, HalfWritten, AllWritten, Finished };
    // Run as the program runs it: by a runner that hands on a way to end it
    // and hears the progress.
    When when = When::FirstRecord;
    // The runner fills this and the record collection calls it. Both capture it by reference, so
    // each case uses the cancel of its own run.
    std::function<void()> cancel;
    const EngineWorkRunner runner = [&](const EngineWork& work) {
        cancel = work.cancel;
        // A failed ASSERT leaves just this lambda: the work would not run, and the test would go
        // on to check what ExportTo returned.
        ASSERT_TRUE(cancel) << "the export cannot be cancelled";
        work.run([&](std::int64_t done, std::int64_t total) {
            // With two records `done * 2 >= total` first holds at 1 of 2. At `done == total` every
            // record is written but the file is not yet in the target's place, so a cancel there
            // must still drop it.
            if ((when == When::HalfWritten && done * 2 >= total) || (when == When::AllWritten && done == total))
                cancel();
        });
        // The writing has ended; the wait box is still up.
        if (when == When::Finished)
            cancel();
    };
    // `before` puts an older file at the target first; `ran` is the result expected of ExportTo,
    // and it decides which checks follow.
    const struct {
        const char* label;
        GUID plugin;
        When when;
        bool before;
        HRESULT ran;
    } cases[] = {
        {"RIS into a new file, 取消 at its first record", kRisExportId, When::FirstRecord, false, E_ABORT},
        {"RIS over an older file, 取消 at its first record", kRisExportId, When::FirstRecord, true, E_ABORT},
        {"RAL into a new file, 取消 at its first record", kRalExportId, When::FirstRecord, false, E_ABORT},
        {"RIS over an older file, 取消 half written", kRisExportId, When::HalfWritten, true, E_ABORT},
        {"RAL into a new file, 取消 half written", kRalExportId, When::HalfWritten, false, E_ABORT},
        {"reference list into a new file, 取消 half written", kConciseExportId, When::HalfWritten, false, E_ABORT},
        {"RIS over an older file, 取消 with every record written, not yet in place", kRisExportId, When::AllWritten,
         true, E_ABORT},
        {"RIS over an older file, 取消 once whole", kRisExportId, When::Finished, true, S_OK},
        {"RAL into a new file, 取消 once whole", kRalExportId, When::Finished, false, S_OK},
    };
    for (const auto& kase : cases) {
        SCOPED_TRACE(kase.label);
        when = kase.when;
        // Each case has a folder of its own, named by its label, so that Names() sees this case's
        // files alone, including a part left behind. Labels therefore have to differ and be valid
        // folder names.
        const std::filesystem::path folder = home.Path() / kase.label;
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "题录.out";
        if (kase.before)
            std::ofstream(file, std::ios::binary) << "older";
        // A new wrapper for each case, with index 0 as the record that triggers. The temporary
        // pointer lives to the end of the statement, by when provider.records holds its own
        // reference.
        provider.records = MakeComObject<RecordsThatReach>(Records({first, second}), 0, [&] {
                               if (when == When::FirstRecord)
                                   cancel();
                           }).Get();
        ASSERT_EQ(exportManage->ExportTo(&provider, db.Get(), {kase.plugin, file.string(), false}, runner), kase.ran);
        // Starts as "-" to tell notes that were set to empty from notes that were never written.
        std::string notes = "-";
        ASSERT_EQ(exportManage->GetExportNotes(&notes), S_OK);
        // An aborted export leaves the folder as it was: empty, or holding the older file with its
        // old bytes. The cancel is reported through the error info, so the notes stay empty.
        if (kase.ran == E_ABORT) {
            const auto info = TakeErrorInfo();
            ASSERT_TRUE(info);
            EXPECT_EQ(info->description, kExportCancelledText);
            EXPECT_EQ(Names(folder), kase.before ? std::vector<std::string>{"题录.out"} : std::vector<std::string>{});
            if (kase.before) {
                EXPECT_EQ(ReadAll(file), "older");
            }
            EXPECT_EQ(notes, "");
        } else {
            EXPECT_EQ(Names(folder), std::vector<std::string>{"题录.out"});
            EXPECT_NE(ReadAll(file), "older");
            // "second" is the title of the last record: a file cut short would lack it, and a
            // record written twice would count 2.
            EXPECT_EQ(Occurrences(ReadAll(file), "second"), 1u) << "the whole file";
            EXPECT_EQ(notes, kExportFinishedBeforeCancelText);
        }
    }

    // Not cancelled, the same runner writes the whole file and says no more.
    when = When::FirstRecord;
    provider.records = Records({first, second});
    // Lets go of the last case's cancel, whose export is over.
    cancel = [] {};
    // Passes no progress callback, so the work has to run without a listener.
    const EngineWorkRunner uncancelled = [&](const EngineWork& work) { work.run({}); };
    const std::filesystem::path whole = home.Path() / "whole.ris";
    ASSERT_EQ(exportManage->ExportTo(&provider, db.Get(), Choice(kRisExportId, "whole.ris"), uncancelled), S_OK);
    const ImportResult result = RisReader().ReadFile(whole);
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].Get("Title"), "second");
    // The last case left kExportFinishedBeforeCancelText as the notes; an empty answer shows that
    // they do not carry over to the next export.
    std::string notes = "-";
    ASSERT_EQ(exportManage->GetExportNotes(&notes), S_OK);
    EXPECT_EQ(notes, "");
}

// The progress an export's runner hears is what its file holds at that
// moment: records for RIS and RAL, bytes for a reference list written whole.
TEST_F(ExportManageTest, TheProgressHeardIsWhatTheFileHolds)
{
    // The two articles of SetUp and 148 more make 150. That is above 100, so reporting every
    // record would be more often than once per hundredth.
    std::vector<std::int32_t> ids{first, second};
    for (int i = 3; i <= 150; ++i)
        ids.push_back(Article(1, "record " + std::to_string(i)));
    provider.ids = JoinIds(ids);
    provider.extra = "Count=150;\\:" + provider.ids;
    provider.records = Records(ids);
    // `held` works out from the file's text how far it has got: end marks of records for RIS and
    // RAL, the length for a reference list. The byte length of the list is not fixed here, so its
    // `total` of 0 skips that comparison.
    const struct {
        const char* label;
        GUID plugin;
        std::function<std::int64_t(const std::string& text)> held;
        std::int64_t total;
    } cases[] = {
        {"RIS", kRisExportId, [](const std::string& text) { return std::int64_t(Occurrences(text, "ER  - ")); }, 150},
        {"RAL", kRalExportId, [](const std::string& text) { return std::int64_t(Occurrences(text, "</Record>")); },
         150},
        {"reference list", kConciseExportId, [](const std::string& text) { return std::int64_t(text.size()); }, 0},
    };
    for (const auto& kase : cases) {
        SCOPED_TRACE(kase.label);
        const std::filesystem::path folder = home.Path() / kase.label;
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "题录.out";
        std::vector<std::pair<std::int64_t, std::int64_t>> heard;
        const EngineWorkRunner runner = [&](const EngineWork& work) {
            work.run([&](std::int64_t done, std::int64_t total) {
                // The file being written is the folder's only one.
                const std::vector<std::string> names = Names(folder);
                ASSERT_EQ(names.size(), 1u);
                EXPECT_NE(names.front(), "题录.out") << "not in the target's place before it is whole";
                // The file is read back through a second stream, so the numbers agree only if the
                // writer has flushed its output before it reports it.
                EXPECT_EQ(kase.held(ReadAll(folder / names.front())), done) << done << " of " << total;
                heard.emplace_back(done, total);
            });
        };
        ASSERT_EQ(exportManage->ExportTo(&provider, db.Get(), {kase.plugin, file.string(), false}, runner), S_OK);
        ASSERT_FALSE(heard.empty());
        // Taken from the last report; the loop at the end holds the reports to this one total, so
        // it may not change along the way.
        const std::int64_t total = heard.back().second;
        if (kase.total) {
            EXPECT_EQ(total, kase.total);
        }
        EXPECT_EQ(heard.back().first, total) << "the end is heard";
        EXPECT_EQ(kase.held(ReadAll(file)), total);
        // Heard a hundredth at a time, never going back.
        EXPECT_GE(heard.size(), 50u);
        // Whole hundredths run from 0 to 100, so 101 reports are the most there can be.
        EXPECT_LE(heard.size(), 101u);
        for (std::size_t i = 1; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].second, total);
            // Integer division makes the hundredth: of 150 records, 3 done gives 2 and 4 done
            // gives 400 / 150, also 2, so a report at 4 right after one at 3 would fail.
            EXPECT_GT(heard[i].first * 100 / total, heard[i - 1].first * 100 / total) << i;
        }
    }
}

} // namespace
