// The import task itself: target folder rules, saved tasks, modes, the
// search setting.

#include "FolIO/DatabaseFile.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/importmanage/TaskStream.h"
#include "FolIO/importmanage/tests/ImportFixture.h"
#include "FolIO/plugin/ISearchSetting.h"
#include "FolIO/plugin/IServiceProvider.h"
#include "FolIO/plugin/TaskValues.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"
#include "Platform/MemoryStream.h"

namespace FolIO::Test {

namespace {

// Gives the saved form of a task as bytes, so that tests can compare two saves, damage one, or
// load it again with Loaded.
std::vector<std::uint8_t> Saved(IPluginTask* task)
{
    auto stream = CMemoryStream::Create();
    EXPECT_EQ(task->SavePolicy(stream), S_OK);
    return stream->Bytes();
}

CComPtr<IPluginTask> Loaded(IImportManage* manage, IUserTable* db, const std::vector<std::uint8_t>& bytes)
{
    CComPtr<IPluginTask> task;
    // A saved task goes through the same CreateTask as a plug-in id: the variant holds a stream
    // object in place of a text.
    EXPECT_EQ(manage->CreateTask(Variant(CComPtr<IUnknown>(CMemoryStream::Create(bytes).Get())), db, &task), S_OK);
    return task;
}

// Gives 0 when the task has no target folder. The comparison is with S_OK, so a success code such
// as S_FALSE also counts as having none.
std::int32_t TargetId(IPluginTask* task)
{
    CComPtr<ILIFolder> folder;
    if (task->GetTargetFolder(&folder) != S_OK)
        return 0;
    std::int32_t id = 0;
    folder->GetId(&id);
    return id;
}

// A search setting as the host gives one to a task.
class NamedSetting final : public CComObjectRoot<ISearchSetting> {
public:
    // The name is the one thing this setting really keeps. Its Load and Save do nothing, so a name
    // that survives saving and loading must have been read through get_Name.
    explicit NamedSetting(std::string name) : name_(std::move(name)) {}
    HRESULT Load(IUnknown*) override { return S_OK; }
    HRESULT Save(IUnknown*) override { return S_OK; }
    HRESULT QueryFlag(std::int32_t, VARIANT_BOOL*) override { return S_OK; }
    HRESULT GetColumns(std::string*) override { return S_OK; }
    HRESULT GetColumnValue(const std::string&, Variant*) override { return S_OK; }
    HRESULT SetValue(const std::string&, const Variant*) override { return S_OK; }
    HRESULT Clone(ISearchSetting**) override { return E_NOTIMPL; }
    HRESULT get_Name(std::string* name) override
    {
        *name = name_;
        return S_OK;
    }
    HRESULT put_Name(const std::string& name) override
    {
        name_ = name;
        return S_OK;
    }
    HRESULT get_Remark(std::string*) override { return S_OK; }
    HRESULT put_Remark(const std::string&) override { return S_OK; }

private:
    std::string name_;
};

// Gives an empty text when the task holds no setting, so a lost setting shows up as a failed
// comparison of names.
std::string SettingName(IPluginTask* task)
{
    CComPtr<IUnknown> held;
    if (task->GetSearchSetting(&held) != S_OK)
        return {};
    std::string name;
    held.QueryInterface<ISearchSetting>()->get_Name(&name);
    return name;
}

} // namespace

// Each folder is offered to a new task that already has a valid target. This checks the answer and
// also that a refusal leaves the earlier target in place.
TEST_F(ImportFixture, TargetFolderRules)
{
    const std::int32_t user = AddFolder(1, "用户");
    const std::int32_t binned = AddFolder(user, "已删除");
    const std::int32_t inside = AddFolder(binned, "其中");
    // Deleting with VARIANT_TRUE leaves the folder in the database as a deleted one, so it and its
    // subfolder can still be fetched and offered below.
    ASSERT_EQ(Folder(binned)->Delete(VARIANT_TRUE), S_OK);
    const std::filesystem::path otherPath = home.Path() / "DB" / "other.fvd";
    CreateDatabaseFromTemplate((Folivex::Test::BuildProgramFolder() / "NewUserTab.fvt").string(), otherPath.string());
    CComPtr<IUserTable> other;
    ASSERT_EQ(CreateInstance(CLSID_UserTable, &other), S_OK);
    ASSERT_EQ(other->Open(otherPath.string(), ""), S_OK);
    CComPtr<ILIFolder> foreign;
    // Folder 2 is chosen because the same number is accepted from the task's own database. The
    // refusal therefore has to come from the folder's database and not from its id.
    ASSERT_EQ(other->GetFolder(2, &foreign), S_OK);

    const struct {
        const char* label;
        CComPtr<ILIFolder> folder;
        bool accepted;
    } cases[] = {
        {"root", Folder(kRootFolder), false},
        {"favourites", Folder(kFavouritesFolder), false},
        {"recycle bin", Folder(kRecycleBinFolder), false},
        {"deleted folder", Folder(binned), false},
        {"inside a deleted folder", Folder(inside), false},
        {"another database's folder", foreign, false},
        {"folder 2", Folder(2), true},
        {"an alert folder", Folder(kFirstAlertFolder), true},
        {"a user folder", Folder(user), true},
    };
    for (const auto& c : cases) {
        CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
        // Gives the task a known target first; without it a refused call could not be told from
        // one that cleared the folder.
        ASSERT_EQ(task->SetTargetFolder(Folder(user)), S_OK);
        const HRESULT hr = task->SetTargetFolder(c.folder);
        std::int32_t id = 0;
        c.folder->GetId(&id);
        if (c.accepted) {
            EXPECT_EQ(hr, S_OK) << c.label;
            EXPECT_EQ(TargetId(task), id) << c.label;
        } else {
            EXPECT_EQ(hr, E_INVALIDARG) << c.label;
            // A refusal must also leave an error description for the caller. Taking it here, in
            // each round, keeps it from being mistaken for that of the next case.
            EXPECT_TRUE(TakeErrorInfo()) << c.label;
            EXPECT_EQ(TargetId(task), user) << c.label;
        }
    }

    // A task that moves to another database leaves its folder behind.
    CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
    ASSERT_EQ(task->SetTargetFolder(Folder(user)), S_OK);
    ASSERT_EQ(task->SetDatabase(other), S_OK);
    // A folder id has meaning only within its own database, so keeping the old target could point
    // at an unrelated folder in the new one.
    EXPECT_EQ(TargetId(task), 0);
}

// The values cover several variant types: text, signed and unsigned integers, a 16-bit integer and
// a date. The object is added to see that it is left out.
TEST_F(ImportFixture, ASavedFilterTaskComesBackWhole)
{
    const std::int32_t folder = AddFolder(1, "备份");
    CComPtr<IPluginTask> task = Task(Variant(kRalFilterId.data()));
    ASSERT_EQ(task->SetMode(kTaskModeJournalArticles), S_OK);
    ASSERT_EQ(task->SetTargetFolder(Folder(folder)), S_OK);
    task->PutValue(std::string(TaskValue::kFileName), Variant("/tmp/备份.ral"));
    task->PutValue(std::string(TaskValue::kSourceType), Variant(0));
    task->PutValue(std::string(TaskValue::kUpdateId), Variant(std::uint32_t{7}));
    task->PutValue(std::string(TaskValue::kPreviewForUpdate), Variant::Integer(VT_I2, -1));
    // The fraction is the time of day, here a quarter of a day or 06:00, so a save that kept whole
    // days only would fail the comparison.
    task->PutValue("Begin", Variant::Date(45000.25));
    task->PutValue(std::string(TaskValue::kObject), Variant(CComPtr<IUnknown>(CMemoryStream::Create().Get())));
    const std::vector<std::uint8_t> bytes = Saved(task);

    CComPtr<IPluginTask> loaded = Loaded(manage, db, bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(TargetId(loaded), folder);
    CComPtr<IPlugin> filter;
    ASSERT_EQ(loaded->GetPlugin(&filter), S_OK);
    GUID id;
    filter->get_ID(&id);
    EXPECT_EQ(id, *TryParseGuid(kRalFilterId));
    for (const char* name : {"__FS_FileName", "__FS_Type", "__UP_UpdateID__", "__Preview_For_Update__", "Begin"}) {
        Variant original;
        Variant back;
        task->GetValue(name, &original);
        loaded->GetValue(name, &back);
        EXPECT_EQ(back, original) << name;
    }
    // Objects live in one process only and are not saved.
    Variant object;
    loaded->GetValue(std::string(TaskValue::kObject), &object);
    EXPECT_TRUE(object.IsEmpty());
    // Saving the loaded task again gives the same bytes: the mode came back too.
    EXPECT_EQ(Saved(loaded), bytes);
}

// The order matters: the task is saved while its folder exists, and the folder is removed before
// loading. Loading must still succeed and drop only the target.
TEST_F(ImportFixture, ASavedTaskWhoseFolderIsGoneHasNoTarget)
{
    const std::int32_t folder = AddFolder(1, "临时");
    CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
    ASSERT_EQ(task->SetTargetFolder(Folder(folder)), S_OK);
    const std::vector<std::uint8_t> bytes = Saved(task);
    // VARIANT_FALSE removes the folder for good, unlike the deletion with VARIANT_TRUE in
    // TargetFolderRules.
    ASSERT_EQ(Folder(folder)->Delete(VARIANT_FALSE), S_OK);

    CComPtr<IPluginTask> loaded = Loaded(manage, db, bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(TargetId(loaded), 0);
}

TEST_F(ImportFixture, AStreamThatHoldsNoSavedTaskIsRefused)
{
    CComPtr<IPluginTask> task = Task(Variant(kRisFilterId.data()));
    task->PutValue(std::string(TaskValue::kUpdateName), Variant("每周更新"));
    const std::vector<std::uint8_t> bytes = Saved(task);

    // The first cases are an empty stream, a text that is no task, and a real task that lacks its
    // last three bytes, so the end of the data is met at different points of reading.
    std::vector<std::vector<std::uint8_t>> damaged{
        {},
        {'h', 'e', 'l', 'l', 'o'},
        std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 3),
    };
    // Everything but the length stays as it was saved, so the refusal of this case depends on
    // checking the length against what the stream holds.
    std::vector<std::uint8_t> huge = bytes;
    huge[8] = 0xFF; // the id's length: far beyond the stream
    huge[9] = 0xFF;
    damaged.push_back(huge);
    for (const auto& content : damaged) {
        // A new pointer for each case, so that the check below shows that the failed call handed
        // out no half-loaded task.
        CComPtr<IPluginTask> loaded;
        EXPECT_EQ(manage->CreateTask(Variant(CComPtr<IUnknown>(CMemoryStream::Create(content).Get())), db, &loaded),
                  E_INVALIDARG)
            << content.size();
        EXPECT_FALSE(loaded);
        TakeErrorInfo();
    }
}

// A plug-in that is not installed is named as the user knows it, never by
// its number; a saved task by the name the user gave it.
TEST_F(ImportFixture, ATaskForAMissingPluginNamesItWithoutItsNumber)
{
    // Writes the stream directly through TaskStream, because CreateTask makes no task for a
    // plug-in that is not installed, and so there is none to save. An empty name adds no value at
    // all, which is how a task without a name is stored.
    const auto saved = [](const std::string& name) {
        SavedTask task;
        task.pluginId = kCnkiPluginId;
        task.mode = kTaskModeAutoUpdate;
        if (!name.empty())
            task.values.emplace(std::string(TaskValue::kUpdateName), Variant(name));
        auto stream = CMemoryStream::Create();
        TaskStream::Write(stream, task);
        // The reader gets a second stream made from the written bytes, so it does not depend on
        // where writing left the first one.
        return Variant(CComPtr<IUnknown>(CMemoryStream::Create(stream->Bytes()).Get()));
    };
    // The message has two independent parts: which task failed, said only for saved tasks, and
    // which plug-in is missing, said by name only when the id is a known one.
    const struct {
        const char* label;
        Variant what;
        const char* text;
    } cases[] = {
        {"CNKI手动更新", Variant(kCnkiPluginId.data()), "本机没有安装“CNKI检索”插件。"},
        {"a well-formed id no plug-in has", Variant("{0F0F0F0F-1111-2222-3333-444455556666}"),
         "本机没有安装这项工作所需的插件。"},
        {"a saved auto-update task", saved("每周更新"), "任务“每周更新”无法运行：本机没有安装“CNKI检索”插件。"},
        {"a saved task without a name", saved(""), "保存的任务无法运行：本机没有安装“CNKI检索”插件。"},
    };
    for (const auto& c : cases) {
        CComPtr<IPluginTask> task;
        EXPECT_EQ(manage->CreateTask(c.what, db, &task), CLASS_E_CLASSNOTAVAILABLE) << c.label;
        EXPECT_FALSE(task) << c.label;
        const std::optional<ErrorInfo> error = TakeErrorInfo();
        // Stops the test when no error was left, since the next line reads through the optional.
        // The full texts are compared, so an id slipping into a message would fail.
        ASSERT_TRUE(error) << c.label;
        EXPECT_EQ(error->description, c.text) << c.label;
    }
}

TEST_F(ImportFixture, APluginTaskSavesAndLoadsItsStrategyThroughThePlugin)
{
    InstallTestPlugins();
    const std::int32_t folder = AddFolder(1, "自动更新");
    CComPtr<IPluginTask> task = Task(Variant(kTestPluginId));
    ASSERT_EQ(task->SetMode(kTaskModeAutoUpdate), S_OK);
    ASSERT_EQ(task->SetTargetFolder(Folder(folder)), S_OK);
    // The temporary releases its reference at the end of this statement, so the setting lives on
    // only because the task holds a reference of its own.
    ASSERT_EQ(task->SetSearchSetting(MakeComObject<NamedSetting>("肝癌 AND 治疗").Get()), S_OK);
    const std::vector<std::uint8_t> bytes = Saved(task);

    CComPtr<IPluginTask> loaded = Loaded(manage, db, bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(SettingName(loaded), "肝癌 AND 治疗");
    EXPECT_EQ(TargetId(loaded), folder);
    // Equal bytes also cover the mode, which is not read back by itself.
    EXPECT_EQ(Saved(loaded), bytes);

    // The update server asks for the setting as a service of the task.
    const CComPtr<IServiceProvider> services = loaded.QueryInterface<IServiceProvider>();
    ASSERT_TRUE(services);
    CComPtr<ISearchSetting> setting;
    // The same id names both the service and the interface wanted from it. The call writes
    // straight into the smart pointer, which then owns the returned reference.
    ASSERT_EQ(services->QueryService(ISearchSetting::kIID, ISearchSetting::kIID, reinterpret_cast<void**>(&setting)),
              S_OK);
    std::string name;
    setting->get_Name(&name);
    EXPECT_EQ(name, "肝癌 AND 治疗");
}

TEST_F(ImportFixture, OnlyTheThreeTaskModesAreTaken)
{
    // A task made from an empty variant names no filter or plug-in, so the accepted modes do not
    // depend on one.
    CComPtr<IPluginTask> task = Task(Variant());
    for (const std::int32_t mode : {1, 2, 3})
        EXPECT_EQ(task->SetMode(mode), S_OK) << mode;
    // The values just outside the range on both sides, 0 and 4, and a negative one.
    for (const std::int32_t mode : {0, 4, -1})
        EXPECT_EQ(task->SetMode(mode), E_INVALIDARG) << mode;
    TakeErrorInfo();
}

} // namespace FolIO::Test
