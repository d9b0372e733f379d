// The citation manager's chooser and manager, and the export dialog, under
// the display.

#include "FolIO/citation/CitationStyle.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/tests/ExportTestFixture.h"
#include "FolIO/import/RalFormat.h"
#include "FolIO/import/RisReader.h"
#include "FolIO/ui/SearchHistoryDlg.h"
#include "FolIO/ui/tests/DialogTestSupport.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace {

using namespace FolIO;
using FolIO::Test::Press;
using FolIO::Test::WithDialogs;

// The id expected when the second listed format is chosen.
constexpr GUID kVancouver = GuidLiteral("{42A77700-8C0D-4793-BBA5-94AF3E92A003}");

// Selects an entry as a user would. SetSelection alone sends no event, so the dialog would not
// react to the new format; the event is therefore built and processed by hand. An unknown text
// fails the test and returns from this helper only.
void Choose(wxChoice& choice, const std::string& text)
{
    const int index = choice.FindString(wxString::FromUTF8(text));
    ASSERT_NE(index, wxNOT_FOUND) << text;
    choice.SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice.GetId());
    event.SetInt(index);
    event.SetEventObject(&choice);
    choice.GetEventHandler()->ProcessEvent(event);
}

class EngineDialogsTest : public Test::ExportFixture {};

TEST_F(EngineDialogsTest, ChooserGivesTheSelectedFormat)
{
    // Both start with values the test does not expect, so a call that never sets them cannot pass.
    GUID chosen = GUID_NULL;
    HRESULT hr = E_FAIL;
    std::vector<std::string> offered;
    WithDialogs([&] { hr = citManager->ChooseFormat(kChooseListedFormat, &chosen); },
                {[&](wxDialog& dialog) {
                    auto& list = FolIO::Test::Child<wxListBox>(dialog, "formats");
                    for (unsigned int i = 0; i < list.GetCount(); ++i)
                        offered.push_back(list.GetString(i).utf8_string());
                    // Index 1 is the second offered format, Vancouver, as the list compared below
                    // shows.
                    list.SetSelection(1);
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(offered, (std::vector<std::string>{"GB/T 7714-2015（顺序编码制）", "Vancouver"}));
    EXPECT_EQ(chosen, kVancouver);

    // `chosen` still holds Vancouver from the first call, so the GUID_NULL expected below shows
    // that a cancel clears the result.
    WithDialogs([&] { hr = citManager->ChooseFormat(kChooseAnyFormat, &chosen); },
                {[&](wxDialog& dialog) { Press(dialog, wxID_CANCEL); }});
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(chosen, GUID_NULL);
}

// Two rounds on the same files. The first swaps two marks and confirms: entry 0, the concise
// format, goes from off to on and entry 4, Vancouver, from on to off, and the style files must say
// the same. The second sets Vancouver again but cancels, so its file must still say off.
TEST_F(EngineDialogsTest, ManagerKeepsTheMarksTheUserSet)
{
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = citManager->ShowManager(kManagerEdit); },
                {[&](wxDialog& dialog) {
                    auto& list = FolIO::Test::Child<wxCheckListBox>(dialog, "formats");
                    ASSERT_EQ(list.GetString(0).utf8_string(), "简洁输出格式");
                    EXPECT_FALSE(list.IsChecked(0));
                    EXPECT_TRUE(list.IsChecked(4));
                    list.Check(0, true);
                    list.Check(4, false);
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(LoadCitationStyle(home.Path() / "CitFormats/Concise.xml").listed);
    EXPECT_FALSE(LoadCitationStyle(home.Path() / "CitFormats/Vancouver.xml").listed);

    WithDialogs([&] { hr = citManager->ShowManager(kManagerEdit); },
                {[&](wxDialog& dialog) {
                    FolIO::Test::Child<wxCheckListBox>(dialog, "formats").Check(4, true);
                    Press(dialog, wxID_CANCEL);
                }});
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_FALSE(LoadCitationStyle(home.Path() / "CitFormats/Vancouver.xml").listed) << "cancel keeps the files";
}

// Takes two records through the whole export: the provider names them, the dialog supplies format
// and path, and the written file is read back with the RIS reader to count the records and check
// the first title.
TEST_F(EngineDialogsTest, ExportDialogWritesTheChosenFormatToTheChosenFile)
{
    const std::int32_t first = Article(1, "first");
    const std::int32_t second = Article(1, "second");
    FolIO::Test::FakeProvider provider;
    provider.ids = std::to_string(first) + "," + std::to_string(second);
    // With ids 1 and 2 this gives "Count=2;\:1,2"; the count has to agree with the two ids.
    provider.extra = "Count=2;\\:" + provider.ids;
    provider.records = Records({first, second});
    const auto file = home.Path() / "导出.ris";

    // Each flag starts as the opposite of what is expected, so the checks fail if the step never
    // runs.
    bool filesOfferedForRis = true;
    bool filesOfferedForRal = false;
    std::string title;
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = exportManage->Export(&provider, db.Get()); },
                {[&](wxDialog& dialog) {
                    title = dialog.GetTitle().utf8_string();
                    auto& format = FolIO::Test::Child<wxChoice>(dialog, "format");
                    // RAL is chosen before RIS so that the check box is seen enabled and then
                    // disabled again, which shows that it follows each change of format.
                    Choose(format, "RAL格式");
                    filesOfferedForRal = FolIO::Test::Child<wxCheckBox>(dialog, "withFiles").IsEnabled();
                    Choose(format, "RIS格式");
                    filesOfferedForRis = FolIO::Test::Child<wxCheckBox>(dialog, "withFiles").IsEnabled();
                    FolIO::Test::Child<wxTextCtrl>(dialog, "path").SetValue(wxString::FromUTF8(file.string()));
                    Press(dialog, wxID_OK);
                }});
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(title, "导出题录");
    EXPECT_TRUE(filesOfferedForRal);
    EXPECT_FALSE(filesOfferedForRis);
    const ImportResult result = RisReader().ReadFile(file);
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].Get("Title"), "first");
}

TEST_F(EngineDialogsTest, CancelledExportWritesNothing)
{
    FolIO::Test::FakeProvider provider;
    provider.ids = std::to_string(Article(1, "x"));
    // The export type decides the title: here it names search results, while the test above, which
    // leaves the type alone, gets the plain "导出题录".
    provider.exportType = kExportFromStrategy;
    std::string title;
    HRESULT hr = E_FAIL;
    WithDialogs([&] { hr = exportManage->Export(&provider, db.Get()); },
                {[&](wxDialog& dialog) {
                    title = dialog.GetTitle().utf8_string();
                    Press(dialog, wxID_CANCEL);
                }});
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(title, "导出检索结果中的题录");
}

// Every caption and every cell of the history's short columns is whole:
// "检索时间" holds a date with its time.
TEST_F(EngineDialogsTest, SearchHistoryColumnsHoldTheirCaptionsAndCells)
{
    const std::vector<std::string> columns{"检索策略", "检索结果", "检索时间", "备注"};
    const std::vector<std::vector<std::string>> rows{
        {"Title = 'x'", "12条", "2026-12-17 04:30:00", ""},
        {"Author = 'y'", "123456条", "2026-12-16 23:59:59", "一个较长的备注文字"}};
    // The dialog is only built, never shown, since the constructor already sets the column widths;
    // no steps or timers are needed.
    SearchHistoryDlg dialog(nullptr, columns, rows);
    wxListCtrl* list = dialog.List();
    // Column 0 is left out because it has a fixed width and is not fitted to its text.
    for (int c = 1; c < list->GetColumnCount(); ++c) {
        int widest = list->GetTextExtent(wxString::FromUTF8(columns[static_cast<std::size_t>(c)])).x;
        for (const auto& row : rows)
            widest = std::max(widest, list->GetTextExtent(wxString::FromUTF8(row[static_cast<std::size_t>(c)])).x);
        // The dialog adds 20 scaled pixels to the widest text; asking for 12 leaves some slack. A
        // text of 130 pixels needs at least 142 here and gets 150 at 100% scaling.
        EXPECT_GE(list->GetColumnWidth(c), widest + 12) << columns[static_cast<std::size_t>(c)];
    }
}

} // namespace
