// The search form embedded in a page and as the record-update form: the
// term list from "PluginConfig.xml", settings shown and applied, the
// checks of the search button, the history button and the failures of the
// configuration.

#include "Perioscan/NSearchSetting.h"
#include "Perioscan/PerioscanSearchDlg.h"
#include "Perioscan/TermList.h"
#include "Perioscan/XInfoTip.h"
#include "Perioscan/YearComBoBox.h"
#include "Perioscan/tests/WindowFixture.h"
#include "tests/support/EventWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/listctrl.h>

namespace Perioscan::Test {

namespace {

// Stands in for the host and notes each request to run a search, so a test can tell whether a
// button asked for one and how often. The tests hold it by a detached reference, which they give
// back with Release after Unadvise.
struct Sink final : CComObjectRoot<_IOnlineSearchEvents> {
    HRESULT DoSearch(std::int32_t code, std::int32_t param) override
    {
        calls.push_back({code, param});
        return S_OK;
    }
    HRESULT DoFinish(std::int32_t, IUnknown*) override { return S_OK; }
    std::vector<std::pair<std::int32_t, std::int32_t>> calls;
};

// Five fields for the database PSO_MZ, tied to it by the id of the field list. The fixed number
// and order let a test say exactly which row each field lands in.
constexpr const char* kFiveFields = R"(<Config><PluginConfig><NetSearch><NetDB id="PERIOSCAN" name="期刊">
  <DBList><DB id="PSO_MZ" name="中文" favor="true"/></DBList>
  <FieldList id="PSO_MZ"><Field id="T" name="题名"/><Field id="K" name="关键词"/><Field id="J" name="刊名"/>
    <Field id="A" name="作者"/><Field id="S" name="机构"/></FieldList>
</NetDB></NetSearch></PluginConfig></Config>)";

} // namespace

// Puts the search form into the host window and works it through its named controls. Form makes
// the search and its window, Column reads what the term grid shows, and Setting reads what the
// task holds. Comparing the last two tells a value merely typed in from one the search button has
// applied.
class SearchDlgTest : public WindowFixture {
protected:
    // The embedded form of a new search over `task`; null when it was not
    // made.
    CPerioscanSearchDlg* Form(IPluginTask* task)
    {
        // Replaces the search of an earlier call, so a test may build the form several times under
        // different configurations.
        search = WindowSearch(task);
        HWND window;
        if (search->CreateSearchWindow(host->Handle(), VARIANT_FALSE, VARIANT_FALSE, &window) != S_OK)
            return nullptr;
        return Named<CPerioscanSearchDlg>("CPerioscanSearchDlg");
    }
    wxGrid* Terms() const { return Named<wxGrid>("5007"); }
    // Goes through the rows from top to bottom and keeps empty cells, so comparing the result also
    // checks the number of rows.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> cells;
        for (int row = 0; row < Terms()->GetNumberRows(); ++row)
            cells.push_back(Terms()->GetCellValue(row, column).utf8_string());
        return cells;
    }
    // Reads the setting stored in the task and not the grid, so typed terms show up here once they
    // have been applied.
    SearchSettingData Setting(IPluginTask* task) const { return ReadSettingData(SearchSettingOf(task).Get()); }

    // Held by the fixture because the form goes on using the search after Form has returned.
    CComPtr<PerioscanSearch> search;
};

TEST_F(SearchDlgTest, TheShippedConfigurationGivesOneRowPerFieldAndTheYearRange)
{
    const CComPtr<IPluginTask> task = SearchTask("");
    ASSERT_NE(Form(task.Get()), nullptr);
    EXPECT_EQ(Column(CTermRecord::kField), (std::vector<std::string>{"题名", "关键词", "刊名", "作者", "机构", "文摘"}));
    // The first row has nothing before it to be joined to, so its logic cell is empty and locked;
    // the rows after it start with 与.
    EXPECT_EQ(Column(CTermRecord::kLogic), (std::vector<std::string>{"", "与", "与", "与", "与", "与"}));
    EXPECT_TRUE(Terms()->IsReadOnly(0, CTermRecord::kLogic));
    EXPECT_FALSE(Terms()->IsReadOnly(1, CTermRecord::kLogic));
    // The row height follows the display's scale, so the expected value is converted and not given
    // in raw pixels.
    EXPECT_EQ(Terms()->GetRowSize(0), Terms()->FromDIP(26));
    auto* begin = Named<CYearComBoBox>("5019");
    auto* end = Named<CYearComBoBox>("5020");
    ASSERT_TRUE(begin && end);
    // The two boxes run in opposite directions: the begin box starts with 1989 and the end box
    // with the current year. The count includes both ends, so in 2020 it would be 2020 - 1989 + 1
    // = 32.
    EXPECT_EQ(begin->GetString(0), "1989");
    EXPECT_EQ(end->GetString(0), wxString::Format("%d", CurrentYear()));
    EXPECT_EQ(begin->GetCount(), static_cast<unsigned>(CurrentYear() - 1989 + 1));
    EXPECT_EQ(begin->GetYear(), 1989);
    EXPECT_EQ(end->GetYear(), CurrentYear());
    EXPECT_EQ(Named<wxWindow>("2"), nullptr) << "the embedded form has no close button";
}

TEST_F(SearchDlgTest, ASettingWithThreeTermsFillsThreeOfFiveRowsWithTheirLogicWords)
{
    home.WriteFile("PluginConfig.xml", kFiveFields);
    const CComPtr<IPluginTask> task = SearchTask("");
    ASSERT_NE(Form(task.Get()), nullptr);
    // Left in the last row on purpose: the setting below has three terms, and showing it must also
    // empty the rows it does not reach.
    Terms()->SetCellValue(4, CTermRecord::kTerm, "旧词");
    SearchSettingData data = Setting(task.Get());
    // The terms name their fields in another order than the configuration (K, J, T against T, K,
    // J), so the rows must follow the setting.
    data.terms = {{"", "K", "肝癌"}, {"OR", "J", "中华"}, {"NOT", "T", "儿童"}};
    data.beginYear = 1995;
    // Lies outside the years the box offers. The form must still show it as it stands, which is
    // why the box's text is compared further down.
    data.endYear = 1800;
    WriteSettingData(SearchSettingOf(task.Get()).Get(), data);
    // The host hands the setting in again: the form shows it.
    search->putref_Setting(task.Get());
    EXPECT_EQ(Column(CTermRecord::kLogic), (std::vector<std::string>{"", "或", "非", "与", "与"}));
    // The setting's fields take the top rows in its own order, and the fields it does not use, 作者
    // and 机构, follow in the order of the configuration.
    EXPECT_EQ(Column(CTermRecord::kField), (std::vector<std::string>{"关键词", "刊名", "题名", "作者", "机构"}));
    EXPECT_EQ(Column(CTermRecord::kTerm), (std::vector<std::string>{"肝癌", "中华", "儿童", "", ""}));
    EXPECT_EQ(Named<CYearComBoBox>("5019")->GetYear(), 1995);
    EXPECT_EQ(Named<CYearComBoBox>("5020")->GetValue(), "1800");

    // Run again as shown: OR and NOT stay OR and NOT.
    Sink* sink = MakeComObject<Sink>().Detach();
    DWORD cookie = 0;
    search->Advise(sink, &cookie);
    Click(Named<wxWindow>("1"));
    // The grid shows the words 或 and 非 while the setting holds OR and NOT. Equal terms after the
    // click prove that the words are turned back into the same codes.
    EXPECT_EQ(Setting(task.Get()).terms, data.terms);
    ASSERT_EQ(sink->calls.size(), 1u);
    EXPECT_EQ(sink->calls[0], std::make_pair(65540, 0));
    search->Unadvise(cookie);
    sink->Release();

    // A setting of a database the configuration lacks changes nothing.
    data.subDbId = "PSO_GONE";
    // A term unlike those shown, so that taking over even part of this setting would be seen in
    // the column.
    data.terms = {{"", "T", "别的"}};
    WriteSettingData(SearchSettingOf(task.Get()).Get(), data);
    search->putref_Setting(task.Get());
    EXPECT_EQ(Column(CTermRecord::kTerm), (std::vector<std::string>{"肝癌", "中华", "儿童", "", ""}));
}

TEST_F(SearchDlgTest, ADatabaseWithoutItsOwnFieldListUsesTheGeneralOne)
{
    // The field list carries no id and so belongs to no single database. The form must fall back
    // on it for PSO_MZ, giving two rows.
    home.WriteFile("PluginConfig.xml", R"(<Config><PluginConfig><NetSearch><NetDB id="PERIOSCAN" name="期刊">
      <DBList><DB id="PSO_MZ" name="中文"/></DBList>
      <FieldList><Field id="T" name="题名"/><Field id="U" name="任意字段"/></FieldList>
    </NetDB></NetSearch></PluginConfig></Config>)");
    const CComPtr<IPluginTask> task = SearchTask("");
    ASSERT_NE(Form(task.Get()), nullptr);
    EXPECT_EQ(Column(CTermRecord::kField), (std::vector<std::string>{"题名", "任意字段"}));
}

TEST_F(SearchDlgTest, TheSearchButtonAppliesTermsAndOrderedYearsOrRefusesBlankTerms)
{
    const CComPtr<IPluginTask> task = SearchTask("");
    ASSERT_NE(Form(task.Get()), nullptr);
    Sink* sink = MakeComObject<Sink>().Detach();
    DWORD cookie = 0;
    search->Advise(sink, &cookie);

    // Blanks and tabs alone do not count as a term, so the form must behave as if the grid were
    // empty: one message, and no request to the host.
    Terms()->SetCellValue(0, CTermRecord::kTerm, "  \t");
    Terms()->SetCellValue(2, CTermRecord::kTerm, " ");
    EXPECT_EQ(MessagesDuring([&] { Click(Named<wxWindow>("1")); }),
              std::vector<std::string>{"检查输入|请在列表中输入检索条件。"});
    EXPECT_TRUE(sink->calls.empty());

    // Terms that look like script or markup are terms like any other.
    Terms()->SetCellValue(0, CTermRecord::kTerm, " 肝\"癌</script> ");
    Terms()->SetCellValue(1, CTermRecord::kLogic, "或");
    Terms()->SetCellValue(1, CTermRecord::kTerm, "a\\b");
    // The years are entered the wrong way round; the setting must get them in order, 2005 to 2010.
    Named<CYearComBoBox>("5019")->SetYear(2010);
    Named<CYearComBoBox>("5020")->SetYear(2005);
    EXPECT_TRUE(MessagesDuring([&] { Click(Named<wxWindow>("1")); }).empty());
    const SearchSettingData applied = Setting(task.Get());
    // Two terms and not three: the single blank typed into row 2 earlier is dropped. The first
    // term has no logic code, and 或 in the second becomes OR.
    EXPECT_EQ(applied.terms, (std::vector<SearchTerm>{{"", "T", "肝\"癌</script>"}, {"OR", "K", "a\\b"}}));
    EXPECT_EQ(applied.beginYear, 2005);
    EXPECT_EQ(applied.endYear, 2010);
    EXPECT_EQ(applied.subDbId, "PSO_MZ");
    EXPECT_FALSE(applied.expression.empty());
    EXPECT_EQ(sink->calls.size(), 1u);

    // A letter after the digits reads as -1: the search starts at 1989.
    Named<CYearComBoBox>("5019")->SetValue("2010a");
    Click(Named<wxWindow>("1"));
    EXPECT_EQ(Setting(task.Get()).beginYear, 1989);
    // The end year is 2005 again, which shows that the earlier click put the years in order in the
    // setting and left the boxes as typed.
    EXPECT_EQ(Setting(task.Get()).endYear, 2005);

    Click(Named<wxWindow>("5006"));
    // The button empties the terms but keeps the six rows.
    EXPECT_EQ(Column(CTermRecord::kTerm), std::vector<std::string>(6, ""));
    search->Unadvise(cookie);
    sink->Release();
}

TEST_F(SearchDlgTest, AConfigurationThatCannotBeReadOrHasNoDatabaseIsReported)
{
    const CComPtr<IPluginTask> task = SearchTask("");
    // The file is removed after the task is made but before the form, so it is the form that has
    // to report the failure.
    std::filesystem::remove(home.Path() / "PluginConfig.xml");
    // The inner check runs while messages are being collected: the form must both return nothing
    // and say why, with an empty caption before the bar.
    EXPECT_EQ(MessagesDuring([&] { EXPECT_EQ(Form(task.Get()), nullptr); }),
              std::vector<std::string>{"|加载配置文件失败！"});
    // A failed form must not leave a half-made window behind: the frame keeps its one child and
    // the host has none.
    EXPECT_TRUE(frame->GetChildren().size() == 1 && host->GetChildren().empty());
    // The file exists but breaks off in the middle of a tag; the user gets the same message as for
    // a missing file.
    home.WriteFile("PluginConfig.xml", "<Config><PluginConfig><NetSearch><NetDB id=");
    EXPECT_EQ(MessagesDuring([&] { EXPECT_EQ(Form(task.Get()), nullptr); }),
              std::vector<std::string>{"|加载配置文件失败！"});

    // Well-formed XML without a database is not a load failure. The form appears, and the
    // complaint comes when a search is tried.
    home.WriteFile("PluginConfig.xml", "<Config><AllTypes/></Config>");
    ASSERT_NE(Form(task.Get()), nullptr);
    EXPECT_EQ(MessagesDuring([&] { Click(Named<wxWindow>("1")); }),
              std::vector<std::string>{"检查输入|请选择数据库。"});

    // Hidden or update-strategy forms are not made here.
    const CComPtr<PerioscanSearch> other = WindowSearch(task.Get());
    HWND window;
    // The first flag asks for a hidden form and the second for the update strategy; either one
    // alone is enough for a refusal.
    EXPECT_EQ(other->CreateSearchWindow(host->Handle(), VARIANT_TRUE, VARIANT_FALSE, &window), E_FAIL);
    EXPECT_EQ(other->CreateSearchWindow(host->Handle(), VARIANT_FALSE, VARIANT_TRUE, &window), E_FAIL);
    other->Destroy();
}

TEST_F(SearchDlgTest, TheHistoryButtonBringsBackAnEarlierSearchWithoutRunningIt)
{
    // Runs first because its search is what leaves an entry in the history; the form under test
    // belongs to a second search.
    const CComPtr<PerioscanSearch> results = SearchWithResults(25);
    // The count's setting went into the history.
    const CComPtr<IPluginTask> task = SearchTask("");
    SearchSettingData data = Setting(task.Get());
    ASSERT_NE(Form(task.Get()), nullptr);
    // The new form starts out empty, so the term found in it later can have come from the history
    // alone.
    EXPECT_EQ(Column(CTermRecord::kTerm)[0], "");
    Sink* sink = MakeComObject<Sink>().Detach();
    DWORD cookie = 0;
    search->Advise(sink, &cookie);
    int shown = 0;
    // The hook must exist before the click on the history button, since the modal list holds that
    // click until it is closed.
    Folivex::Test::OnModal<wxDialog> pick([&](wxDialog& list) {
        ++shown;
        wxListCtrl* found = nullptr;
        // The list control is found by its type among the dialog's direct children.
        for (wxWindow* child : list.GetChildren())
            if (auto* candidate = dynamic_cast<wxListCtrl*>(child))
                found = candidate;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetItemCount(), 1);
        found->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // The event is sent to the button in code and handled before the call returns, so the
        // dialog takes its normal way out through OK with the selected entry.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(list.FindWindow(wxID_OK));
        list.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
    });
    Click(Named<wxWindow>("5013"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Column(CTermRecord::kTerm)[0], "癌");
    // Choosing an entry fills the form and stops there; the user still has to press search.
    EXPECT_TRUE(sink->calls.empty());
    search->Unadvise(cookie);
    sink->Release();
    results->Destroy();
}

TEST_F(SearchDlgTest, TheTipHidesOnAMousePressInTheForm)
{
    const CComPtr<IPluginTask> task = SearchTask("");
    CPerioscanSearchDlg* form = Form(task.Get());
    ASSERT_NE(form, nullptr);
    CXInfoTip* tip = form->InfoTip();
    EXPECT_EQ(tip->Delay(), 5000);
    tip->ShowTip("提示", form->ClientToScreen(wxPoint(100, 100)));
    EXPECT_TRUE(tip->IsShown());
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(Terms());
    // A grid draws its cells in a child window of its own, and mouse presses over the cells arrive
    // there and not at the form.
    Terms()->GetGridWindow()->ProcessWindowEvent(press);
    wxMouseEvent pressOnForm(wxEVT_RIGHT_DOWN);
    tip->ShowTip("提示", form->ClientToScreen(wxPoint(100, 100)));
    // The right button on the form itself must hide the tip as well, so the tip is shown again
    // just before.
    form->ProcessWindowEvent(pressOnForm);
    EXPECT_FALSE(tip->IsShown());
    // Its timer hides it too.
    tip->SetDelay(50);
    tip->ShowTip("提示", form->ClientToScreen(wxPoint(100, 100)));
    EXPECT_TRUE(Folivex::Test::WaitFor([&] { return !tip->IsShown(); }, "the tip's timer to hide it"));
}

TEST_F(SearchDlgTest, TheRecordUpdateFormEndsWithOkOnSearchAndClosesOnlyInAnUpdate)
{
    const CComPtr<IPluginTask> task = SearchTask("");
    const CComPtr<PerioscanSearch> update = WindowSearch(task.Get());
    update->SetMode(kModeWithUser);
    int step = 0;
    // One hook serves both runs of the form below, and the step number tells them apart: the first
    // run searches, the second closes.
    Folivex::Test::OnModal<wxDialog> user([&](wxDialog& dialog) {
        ++step;
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8("Perioscan文献检索"));
        if (step == 2) {
            Click(wxWindow::FindWindowByName("2", &dialog));
            return;
        }
        auto* grid = dynamic_cast<wxGrid*>(wxWindow::FindWindowByName("5007", &dialog));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(dynamic_cast<wxButton*>(wxWindow::FindWindowByName("1", &dialog))->GetLabel(),
                  wxString::FromUTF8("检索(&O)"));
        // Not an update with the user: close does nothing.
        Click(wxWindow::FindWindowByName("2", &dialog));
        // The dialog is still modal after the click on close, so in this mode the form can go on
        // to the search.
        EXPECT_TRUE(dialog.IsModal());
        grid->SetCellValue(0, CTermRecord::kTerm, "肝癌");
        // Search ends the dialog with OK after writing the term into the task's setting, which is
        // read back once RunUpdateForm has returned.
        Click(wxWindow::FindWindowByName("1", &dialog));
    });
    EXPECT_EQ(CPerioscanSearchDlg::RunUpdateForm(frame, *update), wxID_OK);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(Setting(task.Get()).terms, (std::vector<SearchTerm>{{"", "T", "肝癌"}}));

    // In this mode the same close button does end the form, and the caller sees it as a cancel.
    update->SetMode(kModeUpdateWithUser);
    EXPECT_EQ(CPerioscanSearchDlg::RunUpdateForm(frame, *update), wxID_CANCEL);
    EXPECT_EQ(step, 2);
    update->Destroy();
}

TEST_F(SearchDlgTest, ScreenshotOfTheFormUnderAWindowManager)
{
    Folivex::Test::WindowManager manager;
    ASSERT_TRUE(manager.IsRunning()) << manager.Error();
    const CComPtr<IPluginTask> task = SearchTask("");
    ASSERT_NE(Form(task.Get()), nullptr);
    wxGrid* grid = Terms();
    // Row 1 serves as the blank cell to compare with, so the grid needs at least two rows.
    ASSERT_GT(grid->GetNumberRows(), 1);
    grid->SetCellValue(0, CTermRecord::kTerm, "肝癌");
    // The typed term is drawn in its cell; the empty cell under it stays
    // blank.
    const auto strokes = [&](int row) {
        wxRect cell = grid->CellToRect(row, CTermRecord::kTerm);
        // CellToRect counts from the top of the whole grid. The scroll offset is taken off first,
        // then the result is moved from the cell window to the screen.
        cell.SetPosition(grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition())));
        // Cuts off the edge of the cell so that grid lines are not counted as strokes; the blank
        // cell has to come out at exactly 0.
        cell.Deflate(2);
        return Folivex::Test::InkPixels(ShownOnScreen(cell));
    };
    // A loaded display shows the form's frames as they come (the window
    // manager's framing, the grid's repaint): the screen is read until it
    // shows the form as drawn.
    EXPECT_TRUE(Folivex::Test::WaitFor([&] { return strokes(0) > 20 && strokes(1) == 0; },
                                       "the typed term drawn in its cell, the cell below blank", [&] {
                                           return std::to_string(strokes(0)) + " and " + std::to_string(strokes(1)) +
                                                  " pixels of strokes";
                                       }));
    EXPECT_TRUE(SaveScreenshot("perioscan-search-form.png"));
}

} // namespace Perioscan::Test
