// The record update with the user and the choice of the target folder.
// The engine's windows (the candidate list, the folder chooser) are played
// by stand-ins registered under their class ids: one picks a candidate, the
// other is cancelled.

#include "FolIO/ILIRecord.h"
#include "FolIO/importmanage/IImportWindows.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Perioscan/RecordUpdate.h"
#include "Perioscan/tests/SearchFixture.h"
#include "Platform/ClassRegistry.h"

#include <gtest/gtest.h>

namespace Perioscan::Test {

namespace {

std::atomic<std::int32_t> candidateToPick{0};

class PickingWindows final : public CComObjectRoot<IImportWindows> {
public:
    HRESULT ShowFilterManager(HWND, IUnknownCollection*) override { return E_NOTIMPL; }
    HRESULT ChooseRecord(HWND, IIORecordset*, std::int32_t* index) override
    {
        *index = candidateToPick;
        return S_OK;
    }
    HRESULT ChooseSource(HWND, IUnknownCollection*, std::string*, GUID*) override { return E_NOTIMPL; }
    HRESULT ConfirmImport(HWND, IIORecordset*, const std::string&) override { return E_NOTIMPL; }
};

class CancelledChooser final : public CComObjectRoot<IFolderChooser> {
public:
    HRESULT SetDatabase(IUserTable*) override { return S_OK; }
    HRESULT SetSelectedFolder(ILIFolder*) override { return S_OK; }
    HRESULT GetSelectedFolder(ILIFolder** folder) override
    {
        *folder = nullptr;
        return S_FALSE;
    }
    HRESULT SetOptions(std::int32_t) override { return S_OK; }
    HRESULT SetMode(std::int32_t) override { return S_OK; }
    HRESULT SetCallback(ISelectLIFolderCB*) override { return S_OK; }
    HRESULT ShowDialog(HWND) override { return S_FALSE; }
};

class RecordUpdateTest : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        CClassRegistry::Instance().RegisterCreatableClass<PickingWindows>(CLSID_ImportWindows);
        CClassRegistry::Instance().RegisterCreatableClass<CancelledChooser>(CLSID_FolderChooser);
    }
    void TearDown() override
    {
        CClassRegistry::Instance().RevokeClassObject(CLSID_ImportWindows);
        CClassRegistry::Instance().RevokeClassObject(CLSID_FolderChooser);
        SearchFixture::TearDown();
    }

    // A stored record and a record-update task for it.
    std::pair<CComPtr<ILIRecord>, CComPtr<IPluginTask>> RecordToUpdate(const std::string& liidText = {})
    {
        CComPtr<ILIRecord> record;
        Folder(2)->NewRecord(&record);
        record->PutField(Variant("Title"), Variant("标题2"));
        record->PutField(Variant(std::int32_t{59}), Variant("<b>标题2</b>"));
        EXPECT_EQ(record->Save(), S_OK);
        Variant liid;
        record->GetField(Variant(std::int32_t{0}), &liid);
        const CComPtr<IPluginTask> task = SearchTask();
        task->PutValue(std::string(TaskValue::kSearchType), Variant::Integer(VT_INT, kModeUpdateWithUser));
        task->PutValue(std::string(TaskValue::kDefaultTitle), Variant("标题2"));
        task->PutValue(std::string(TaskValue::kPdfUpdateId),
                       liidText.empty() ? Variant(std::to_string(liid.IntValue())) : Variant(liidText));
        return {record, task};
    }

    // The titles of what the task hands its caller as its findings.
    static std::vector<std::string> Findings(IPluginTask* task)
    {
        CComPtr<IIORecordset> found;
        EXPECT_EQ(task->GetResultRecords(-1, &found), S_OK);
        std::vector<std::string> titles;
        std::int32_t count = 0;
        if (found)
            found->get_Count(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IUnknown> item;
            found->get_Item(i, &item);
            const CComQIPtr<IIORecord> record(item.Get());
            std::int32_t fields = 0;
            if (record)
                record->GetFieldCount(&fields);
            for (std::int32_t f = 0; f < fields; ++f) {
                std::string name;
                Variant value;
                record->GetFieldName(f, &name);
                record->GetFieldValue(f, &value);
                if (name == "Title" && value.Type() == VT_BSTR)
                    titles.push_back(value.StringValue());
            }
        }
        return titles;
    }

    static std::string Text(ILIRecord* record, const Variant& field)
    {
        record->Refresh();
        Variant value;
        record->GetField(field, &value);
        return value.Type() == VT_BSTR ? value.StringValue() : std::string();
    }
};

} // namespace

TEST_F(RecordUpdateTest, OnlyTheChosenCandidateGoesBackToTheCaller)
{
    // The caller (the literature list) merges the task's findings into its
    // record: the plug-in hands back the user's choice alone and stores
    // nothing itself, so the choice is what the record keeps.
    site->total = 3;
    for (const std::int32_t pick : {1, 2, 0}) {
        SCOPED_TRACE(pick);
        candidateToPick = pick;
        auto [record, task] = RecordToUpdate();
        const CComPtr<PerioscanSearch> search = NewSearch(task.Get(), kModeUpdateWithUser);
        ASSERT_EQ(search->UpdateRecords(), S_OK);
        EXPECT_FALSE(windows->waitBoxOpen);
        EXPECT_EQ(site->open, 0);
        EXPECT_TRUE(windows->messages.empty());
        EXPECT_EQ(Findings(task.Get()), std::vector<std::string>{"标题" + std::to_string(pick + 1)});
        EXPECT_EQ(Text(record.Get(), Variant(std::int32_t{59})), "<b>标题2</b>") << "the record is the caller's";
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM Literature WHERE Magazine IS NOT NULL AND Magazine<>''"), "0");
}

TEST_F(RecordUpdateTest, NothingGoesBackWithoutHitsOrWithoutAChoice)
{
    site->total = 0;
    auto [record, task] = RecordToUpdate();
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get(), kModeUpdateWithUser);
    ASSERT_EQ(search->UpdateRecords(), S_OK);
    EXPECT_EQ(windows->messages, std::vector<std::string>{"没有需要更新的内容。"});
    EXPECT_TRUE(Findings(task.Get()).empty());

    // The candidate list closed without a choice: none of the found
    // records may go back as if chosen.
    site->total = 3;
    candidateToPick = -1;
    auto [kept, unchosen] = RecordToUpdate();
    const CComPtr<PerioscanSearch> again = NewSearch(unchosen.Get(), kModeUpdateWithUser);
    ASSERT_EQ(again->UpdateRecords(), S_OK);
    EXPECT_TRUE(Findings(unchosen.Get()).empty());

    // A form the user cancels searches nothing.
    windows->updateFormAnswer = false;
    const int made = site->made;
    const CComPtr<PerioscanSearch> cancelled = NewSearch(task.Get(), kModeUpdateWithUser);
    ASSERT_EQ(cancelled->UpdateRecords(), S_OK);
    EXPECT_EQ(site->made, made);
}

// A site whose result pages never come: the user stops the wait, or the
// wait ends at its limit; either way the driver is closed and nothing is
// merged.
TEST_F(RecordUpdateTest, AStalledUpdateEndsByTheWaitBoxOrItsLimit)
{
    site->stall = true;
    for (const bool userStops : {true, false}) {
        SCOPED_TRACE(userStops ? "cancelled" : "limit");
        windows->cancelWaitBox = userStops;
        if (!userStops) {
            SearchWaits waits = GetSearchWaits();
            waits.searchLimit = std::chrono::milliseconds(300);
            SetSearchWaits(waits);
        }
        auto [record, task] = RecordToUpdate();
        const CComPtr<PerioscanSearch> search = NewSearch(task.Get(), kModeUpdateWithUser);
        ASSERT_EQ(search->UpdateRecords(), S_OK);
        EXPECT_EQ(site->open, 0);
        EXPECT_FALSE(windows->waitBoxOpen);
        EXPECT_EQ(Text(record.Get(), Variant(std::int32_t{59})), "<b>标题2</b>");
        // Stopped by the user: nothing to say; at the limit: the site
        // did not answer in time, never "nothing to update".
        EXPECT_TRUE(windows->messages.empty());
        EXPECT_EQ(windows->errors, userStops ? std::vector<std::string>{}
                                             : std::vector<std::string>{SiteFailureText(PeriodicalSiteAddress(),
                                                                                        kSiteTimeoutText)});
        windows->errors.clear();
    }
}

// The site fails (an error answer, a page that cannot be read): the user
// reads that failure, not that there was nothing to update, and a later
// update that works carries no trace of it.
TEST_F(RecordUpdateTest, AFailedSiteIsSaidAsItsFailure)
{
    site->total = 3;
    site->failure = "对不起，从期刊网站“127.0.0.1”下载失败：服务器内部错误。请重试。";
    auto [record, task] = RecordToUpdate();
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get(), kModeUpdateWithUser);
    ASSERT_EQ(search->UpdateRecords(), S_OK);
    EXPECT_TRUE(windows->messages.empty());
    EXPECT_EQ(windows->errors, std::vector<std::string>{site->failure});
    EXPECT_TRUE(Findings(task.Get()).empty());
    EXPECT_EQ(site->open, 0);

    site->failure.clear();
    windows->errors.clear();
    site->total = 0;
    ASSERT_EQ(search->UpdateRecords(), S_OK);
    EXPECT_TRUE(windows->errors.empty());
    EXPECT_EQ(windows->messages, std::vector<std::string>{"没有需要更新的内容。"});
}

TEST_F(RecordUpdateTest, ACancelledFolderChoiceChangesNothing)
{
    const std::int32_t folder = AddFolder(2, "原目标");
    const CComPtr<IPluginTask> task = SearchTask();
    ASSERT_EQ(task->SetTargetFolder(Folder(folder).Get()), S_OK);
    db->SetNamedValue("IMPORTPATH_PERIOSCANOL", std::to_string(folder));
    const CComPtr<PerioscanSearch> search = NewSearch(task.Get());
    EXPECT_EQ(search->ImportSelected(HWND(), "IMPORTPATH_PERIOSCANOL"), S_FALSE);
    CComPtr<ILIFolder> target;
    task->GetTargetFolder(&target);
    std::int32_t id = 0;
    ASSERT_TRUE(target);
    target->GetId(&id);
    EXPECT_EQ(id, folder);
    std::string kept;
    db->GetNamedValue("IMPORTPATH_PERIOSCANOL", &kept);
    EXPECT_EQ(kept, std::to_string(folder));
}

} // namespace Perioscan::Test
