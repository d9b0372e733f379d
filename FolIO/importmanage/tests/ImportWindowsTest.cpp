// The import manager's windows under the display: the filter manager, the
// general import's choice of a file, the choice of a record, the records of
// a handed-over text before they are stored.

#include "FolIO/ISqlDatabase.h"
#include "FolIO/import/ImportFilterIds.h"
#include "FolIO/importmanage/tests/ImportFixture.h"
#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/TaskValues.h"
#include "FolIO/ui/tests/DialogTestSupport.h"
#include "SRC/ErrorManager.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>

namespace FolIO::Test {

namespace {

// The titles differ so that tests can check the order of the records and which one was chosen.
constexpr const char* kTwoRisRecords = "TY  - JOUR\nTI  - First title\nER  - \nTY  - JOUR\nTI  - Second title\nER  - \n";

// Reads one column from top to bottom, so the result follows the order shown in the window. Texts
// are converted to UTF-8 to compare with the literals here.
std::vector<std::string> Column(wxListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (long row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).utf8_string());
    return texts;
}

void Select(wxListCtrl& list, long row)
{
    // The last argument is the mask: only the selected and focused bits change, and both are set.
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

} // namespace

TEST_F(ImportFixture, TheFilterManagerListsFiltersAndPlugins)
{
    // The libraries must be in the program folder before the window opens, or the plug-in's row
    // would be missing.
    InstallTestPlugins();
    HRESULT hr = E_FAIL;
    std::vector<std::string> names;
    std::vector<std::string> kinds;
    WithDialogs([&] { hr = manage->ShowFilterManager(HWND()); },
                {[&](wxDialog& dialog) {
                    auto& list = Child<wxListCtrl>(dialog, "plugins");
                    // The texts are copied out while the dialog is open, because its controls
                    // can't be relied on once it is closed.
                    names = Column(list, 0);
                    kinds = Column(list, 1);
                    Press(dialog, wxID_CLOSE);
                }});
    EXPECT_EQ(hr, S_OK);
    // The lookup below uses a position in `names` as an index into `kinds`, so unequal lengths
    // have to stop the test here.
    ASSERT_EQ(names.size(), kinds.size());
    const auto row = [&](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        // An unknown name gives an empty text, which fails the comparison instead of reading past
        // the end.
        return it == names.end() ? std::string() : kinds[static_cast<std::size_t>(it - names.begin())];
    };
    EXPECT_EQ(row("RIS格式题录"), "导入过滤器");
    EXPECT_EQ(row("测试检索插件"), "检索插件");
}

TEST_F(ImportFixture, TheGeneralImportAsksForTheFileFirst)
{
    const std::filesystem::path file = home.Path() / "chosen.ris";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before the import reads it.
    std::ofstream(file) << kTwoRisRecords;

    // An empty variant names no filter, so the filter has to be found from the chosen file.
    CComPtr<IPluginTask> cancelled = Task(Variant());
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = cancelled->RunWithWindow(kAllRecords, HWND(), 0); },
                {[&](wxDialog& dialog) { Press(dialog, wxID_CANCEL); }});
    // Cancelling is reported as S_FALSE, which is a success code; a caller that tests only for
    // failure would take it for a finished import.
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_TRUE(Titles(2).empty());

    CComPtr<IPluginTask> task = Task(Variant());
    WithDialogs([&] { hr = task->RunWithWindow(kAllRecords, HWND(), 0); },
                {[&](wxDialog& dialog) {
                    Child<wxTextCtrl>(dialog, "path").SetValue(wxString::FromUTF8(file.string()));
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    // No target folder was set on the task, and the records arrive in folder 2. Their LIIDs rise
    // in the order of the file.
    EXPECT_EQ(Titles(2), (std::vector<std::string>{"First title", "Second title"}));
}

TEST_F(ImportFixture, PreviewRecordsKeepsTheChosenIndex)
{
    // TextTask takes a C string, so the id constant must end with a null character; data() does
    // not add one.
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
                    // Rows count from 0, so this picks "Second title" and the task is expected to
                    // keep the index 1.
                    Select(list, 1);
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(titles, (std::vector<std::string>{"First title", "Second title"}));
    Variant chosen;
    task->GetValue(selected, &chosen);
    EXPECT_EQ(chosen, Variant(1));

    // The same task is used again on purpose of the check below: cancelling has to clear the 1
    // left by the first preview, or a caller would act on an old choice.
    WithDialogs([&] { hr = task->PreviewRecords(kAllRecords, records, 0); },
                {[&](wxDialog& dialog) { Press(dialog, wxID_CANCEL); }});
    EXPECT_EQ(hr, S_FALSE);
    task->GetValue(selected, &chosen);
    EXPECT_TRUE(chosen.IsEmpty());
}

// The capture's run form: the records read are shown with the target
// folder; "导入" stores them, "取消" stores nothing, and a record that
// cannot be stored leaves nothing of the others.
TEST_F(ImportFixture, AHandedOverTextShowsItsRecordsBeforeTheyAreStored)
{
    // Taken before any run, this text is the measure for both the cancelled and the failed import.
    const std::string before = Snapshot();
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = TextTask(kRisFilterId.data(), kTwoRisRecords)->RunWithWindow(kAllRecords, HWND(), kRunConfirmRecords); },
                {[&](wxDialog& dialog) { Press(dialog, wxID_CANCEL); }});
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(Snapshot(), before);

    CComPtr<IUnknown> connection;
    ASSERT_EQ(db->GetConnection(&connection), S_OK);
    // The trigger lets the first record in and fails on the second. SQLite's ABORT undoes only the
    // failing statement, so the first record disappears only if the import rolls back its own
    // work; the snapshot comparison below checks that.
    SqlConnection(connection).Execute("CREATE TRIGGER planted BEFORE INSERT ON Literature WHEN NEW.Title='Second title' "
                                      "BEGIN SELECT RAISE(ABORT,'planted failure'); END");
    WithDialogs([&] { hr = TextTask(kRisFilterId.data(), kTwoRisRecords)->RunWithWindow(kAllRecords, HWND(), kRunConfirmRecords); },
                {[&](wxDialog& dialog) { Press(dialog, wxID_OK); }});
    EXPECT_TRUE(FAILED(hr));
    const std::optional<ErrorInfo> info = TakeErrorInfo();
    ASSERT_TRUE(info);
    // The message has to say both that nothing was imported and what the database gave as the
    // cause.
    EXPECT_NE(info->description.find("没有导入任何题录"), std::string::npos) << info->description;
    EXPECT_NE(info->description.find("planted failure"), std::string::npos) << info->description;
    EXPECT_EQ(Snapshot(), before);
    // Without this the last import would fail on its second record as well.
    SqlConnection(connection).Execute("DROP TRIGGER planted");

    // The task is kept in a variable this time, because the imported count is read from it after
    // the run.
    CComPtr<IPluginTask> task = TextTask(kRisFilterId.data(), kTwoRisRecords);
    std::vector<std::string> shown;
    std::string told;
    WithDialogs([&] { hr = task->RunWithWindow(kAllRecords, HWND(), kRunConfirmRecords); },
                {[&](wxDialog& dialog) {
                    shown = Column(Child<wxListCtrl>(dialog, "records"), 0);
                    told = Child<wxStaticText>(dialog, "told").GetLabel().utf8_string();
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(shown, (std::vector<std::string>{"First title", "Second title"}));
    EXPECT_NE(told.find("2条题录"), std::string::npos) << told;
    std::string folderName;
    Folder(2)->GetName(&folderName);
    // The name is read from the database, so the check does not depend on what the template calls
    // folder 2.
    EXPECT_NE(told.find(folderName), std::string::npos) << told;
    EXPECT_EQ(Titles(2), (std::vector<std::string>{"First title", "Second title"}));
    std::int32_t imported = 0;
    task->GetImportedCount(&imported);
    EXPECT_EQ(imported, 2);

    // Text that holds no citation is refused before any window opens.
    WithDialogs([&] { hr = TextTask(kRisFilterId.data(), "no citations here")->RunWithWindow(kAllRecords, HWND(), kRunConfirmRecords); },
                {});
    EXPECT_TRUE(FAILED(hr));
}

} // namespace FolIO::Test
