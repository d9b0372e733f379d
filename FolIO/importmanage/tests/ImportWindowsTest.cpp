// The import manager's windows under the display: the filter manager, the
// general import's choice of a file, the choice of a record.

#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/importmanage/tests/ImportFixture.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/ui/tests/DialogTestSupport.h"

#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <fstream>

namespace FolIO::Test {

namespace {

constexpr const char* kTwoRisRecords = "TY  - JOUR\nTI  - First title\nER  - \nTY  - JOUR\nTI  - Second title\nER  - \n";

std::vector<std::string> Column(wxListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (long row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).utf8_string());
    return texts;
}

void Select(wxListCtrl& list, long row)
{
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

} // namespace

TEST_F(ImportFixture, TheFilterManagerListsFiltersAndPlugins)
{
    InstallTestPlugins();
    HRESULT hr = E_FAIL;
    std::vector<std::string> names;
    std::vector<std::string> kinds;
    WithDialogs([&] { hr = manage->ShowFilterManager(HWND()); },
                {[&](wxDialog& dialog) {
                    auto& list = Child<wxListCtrl>(dialog, "plugins");
                    names = Column(list, 0);
                    kinds = Column(list, 1);
                    Press(dialog, wxID_CLOSE);
                }});
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(names.size(), kinds.size());
    const auto row = [&](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? std::string() : kinds[static_cast<std::size_t>(it - names.begin())];
    };
    EXPECT_EQ(row("RIS格式题录"), "导入过滤器");
    EXPECT_EQ(row("测试检索插件"), "检索插件");
}

TEST_F(ImportFixture, TheGeneralImportAsksForTheFileFirst)
{
    const std::filesystem::path file = home.Path() / "chosen.ris";
    std::ofstream(file) << kTwoRisRecords;

    CComPtr<IPluginTask> cancelled = Task(Variant());
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = cancelled->RunWithWindow(kAllRecords, HWND(), 0); },
                {[&](wxDialog& dialog) { Press(dialog, wxID_CANCEL); }});
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_TRUE(Titles(2).empty());

    CComPtr<IPluginTask> task = Task(Variant());
    WithDialogs([&] { hr = task->RunWithWindow(kAllRecords, HWND(), 0); },
                {[&](wxDialog& dialog) {
                    Child<wxTextCtrl>(dialog, "path").SetValue(wxString::FromUTF8(file.string()));
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Titles(2), (std::vector<std::string>{"First title", "Second title"}));
}

TEST_F(ImportFixture, PreviewRecordsKeepsTheChosenIndex)
{
    CComPtr<IPluginTask> task = TextTask(kRisFilterId.data(), kTwoRisRecords);
    CComPtr<IIORecordset> records;
    ASSERT_EQ(task->GetResultRecords(kAllRecords, &records), S_OK);
    const std::string selected(TaskValue::kPreviewSelected);

    HRESULT hr = E_FAIL;
    std::vector<std::string> titles;
    WithDialogs([&] { hr = task->PreviewRecords(kAllRecords, records, 0); },
                {[&](wxDialog& dialog) {
                    auto& list = Child<wxListCtrl>(dialog, "records");
                    titles = Column(list, 0);
                    Select(list, 1);
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(titles, (std::vector<std::string>{"First title", "Second title"}));
    Variant chosen;
    task->GetValue(selected, &chosen);
    EXPECT_EQ(chosen, Variant(1));

    WithDialogs([&] { hr = task->PreviewRecords(kAllRecords, records, 0); },
                {[&](wxDialog& dialog) { Press(dialog, wxID_CANCEL); }});
    EXPECT_EQ(hr, S_FALSE);
    task->GetValue(selected, &chosen);
    EXPECT_TRUE(chosen.IsEmpty());
}

} // namespace FolIO::Test
