// A search plug-in for the record update's tests, built once under each id
// the update asks (UPDATE_TEST_SITE names it: "PubMed", "Cnki", ...).
//
// The test steers it through the environment, read at each search:
// UPDATE_TEST_<SITE> says what the search gives back:
//   unset or "none"  an empty record set;
//   "found"          one record: Title "<SITE>:" and the title searched for,
//                    Author "<SITE>作者", Magazine "<SITE>杂志", PubYear 2021;
//   "two"            that record and a second, Title "<SITE>二:" and the
//                    title, Author "第二作者";
//   "null"           no record set at all;
//   "notitle"        one record with an Author and no Title;
//   "fail"           the search fails (E_FAIL);
//   "hold"           it waits until the file UPDATE_TEST_RELEASE names
//                    exists (at most the tests' wait deadline), then
//                    gives an empty set.
// UPDATE_TEST_LOG names a file that gets "<SITE>|<title>|<values>" for
// every search, where values are the record update's task values as
// "name=type:value;"; UPDATE_TEST_HELD one that gets "<SITE>|<title>"
// when a hold is over.

#include "FolIO/importmanage/testplugin/TestImportPlugin.h"
#include "tests/support/WaitDeadline.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

std::string Env(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

void Log(const std::string& line, const char* file = "UPDATE_TEST_LOG")
{
    static std::mutex lock;
    const std::string path = Env(file);
    if (path.empty())
        return;
    std::lock_guard guard(lock);
    std::ofstream(path, std::ios::app) << line << "\n";
}

class Plugin final : public TestImportPlugin {
public:
    HRESULT get_Name(std::string* name) override
    {
        *name = std::string("更新测试插件") + UPDATE_TEST_SITE;
        return S_OK;
    }
    HRESULT SetPath(std::int32_t, const char*) override { return S_OK; }
    HRESULT LoadPolicy(IStream*, IPluginTask*) override { return S_OK; }
    HRESULT SavePolicy(IStream*, IPluginTask*) override { return S_OK; }

    HRESULT SearchWithSetting(IPluginTask* task, std::int32_t) override
    {
        const std::string site = UPDATE_TEST_SITE;
        const std::string title = TextValue(task, TaskValue::kDefaultTitle);
        Log(site + "|" + title + "|" + UpdateValues(task));
        const std::string mode = Env("UPDATE_TEST_" + site);
        if (mode == "fail")
            return E_FAIL;
        if (mode == "null")
            return S_OK;
        if (mode == "hold") {
            const std::filesystem::path release = Env("UPDATE_TEST_RELEASE");
            Folivex::Test::PollUntil([&] { return std::filesystem::exists(release); });
            Log(site + "|" + title, "UPDATE_TEST_HELD");
        }
        auto records = MakeComObject<Recordset>();
        if (mode == "found" || mode == "two")
            records->Add(MakeRecord({{"Type", Variant(kJournalArticleText)},
                                     {"Title", Variant(site + ":" + title)},
                                     {"Author", Variant(site + "作者")},
                                     {"Magazine", Variant(site + "杂志")},
                                     {"PubYear", Variant("2021")}}));
        if (mode == "two")
            records->Add(MakeRecord({{"Title", Variant(site + "二:" + title)}, {"Author", Variant("第二作者")}}));
        if (mode == "notitle")
            records->Add(MakeRecord({{"Author", Variant(site + "作者")}}));
        return task->PutValue(std::string(TaskValue::kSelectedRecordset), Variant(CComPtr<IUnknown>(records.Get())));
    }
};

} // namespace

PLUGIN_EXPORT int GetPlugins(IPluginCollection** out)
{
    return GiveTestPlugin<Plugin>(out);
}
