// "更新列表" over the results of a real run: its rows, the details of a row
// with the literature type's captions, the ticks, what "更新数据库题录"
// stores (both ticks of a group in row order; nothing without a tick), and
// the buttons' place when the dialog grows.
#include "Folivex/services/update/DownloadRepeatResult.h"
#include "Folivex/services/update/tests/UpdateTestSupport.h"

#include "Folivex/core/OperateConfig.h"
#include "tests/support/ModalWatchdog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace UpdateTest {
namespace {

using Row = CDownloadRepeatResult::Row;
using Strings = std::vector<std::string>;
using Folivex::Test::OnModal;

// Prepares one run whose result list the tests use: the record `found` gets two candidates,
// `missing` none. The dialog takes the list by move, so a test builds one dialog from it and must
// call RunUpdate again for a second.
class DownloadRepeatResultTest : public UpdateFixture {
 protected:
  void SetUp() override {
    UpdateFixture::SetUp();
    // With "2," only CNKI is asked for the Chinese title; the Latin title of the second record
    // goes to PubMed, whatever this order says.
    ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder("2,"));
    SetMode("Cnki", "two");
    found = AddRecord("肺癌筛查", "旧杂志", "2010", "旧作者");
    missing = AddRecord("Rare disease");
    list = RunUpdate({found, missing});
    ASSERT_TRUE(list);
    // The finished list keeps its candidates; this affects only later runs, for which a test can
    // set its own mode.
    SetMode("Cnki", "none");
  }
  // Rows as "kind:col0|col2|col3|col4|col5|tick".
  static Strings Texts(const CDownloadRepeatResult& dialog) {
    // Kind 0 is a group's own record, 1 a candidate and 2 the line of a group without one. Column
    // 1 is left out of the text.
    Strings texts;
    for (const Row& row : dialog.Rows())
      texts.push_back(std::to_string(row.kind) + ":" + row.cells[0] + "|" + row.cells[2] + "|" + row.cells[3] + "|" +
                      row.cells[4] + "|" + row.cells[5] + (row.ticked ? "|x" : "|"));
    return texts;
  }
  std::string Snapshot() const {
    return Field("Title", found) + "/" + Field("Author", found) + "/" + Field("Magazine", found) + "/" +
           Field("PubYear", found);
  }
  // Shows the dialog modally; `act` runs inside it.
  int RunModal(const std::function<void(CDownloadRepeatResult&)>& act) {
    Folivex::Test::ModalWatchdog watchdog;
    // Has to exist before ShowModal, which blocks until the dialog ends. An act that leaves the
    // dialog open gets wxID_CANCEL, so wxID_OK from RunModal shows that the act itself closed it.
    OnModal<CDownloadRepeatResult> inside([&](CDownloadRepeatResult& dialog) {
      act(dialog);
      if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
    });
    CDownloadRepeatResult dialog(nullptr, std::move(list));
    return dialog.ShowModal();
  }

  std::uint32_t found = 0;
  std::uint32_t missing = 0;
  std::unique_ptr<UpdateResultList> list;
};

TEST_F(DownloadRepeatResultTest, GroupsCandidatesAndNoneFoundRows) {
  CDownloadRepeatResult dialog(nullptr, std::move(list));
  EXPECT_EQ(dialog.GetTitle().utf8_string(), "更新列表");
  // Rows 0 and 3 head the groups, 1 and 2 are the candidates of the first, and 4 stands for none
  // found; other tests rely on these indexes. Row 1 starts ticked, row 2 does not.
  EXPECT_EQ(Texts(dialog), (Strings{
                               "0:第1组|肺癌筛查|旧杂志|2010|旧作者|",
                               "1:|Cnki:肺癌筛查|Cnki杂志|2021|Cnki作者|x",
                               "1:|Cnki二:肺癌筛查|||第二作者|",
                               "0:第2组|Rare disease|杂志|2019|作者|",
                               "2:|没有检索到题录信息||||",
                           }));
  wxListCtrl* rows = dialog.List();
  ASSERT_EQ(rows->GetColumnCount(), 6);
  const Strings captions{"", "", "标题", "刊名", "出版年", "作者"};
  for (int c = 0; c < 6; ++c) {
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    rows->GetColumn(c, column);
    EXPECT_EQ(column.GetText().utf8_string(), captions[static_cast<std::size_t>(c)]);
  }
  EXPECT_EQ(rows->GetItemCount(), 5);
  EXPECT_TRUE(rows->IsItemChecked(1));
  // Only candidates take a tick.
  dialog.SetTicked(0, true);
  dialog.SetTicked(4, true);
  dialog.SetTicked(2, true);
  EXPECT_FALSE(dialog.Rows()[0].ticked);
  EXPECT_FALSE(dialog.Rows()[4].ticked);
  EXPECT_TRUE(dialog.Rows()[2].ticked);
  dialog.OnClearSelection();
  for (const Row& row : dialog.Rows()) EXPECT_FALSE(row.ticked);
}

TEST_F(DownloadRepeatResultTest, DetailsUseTheTypesCaptions) {
  CDownloadRepeatResult dialog(nullptr, std::move(list));
  dialog.ShowDetails(1);
  EXPECT_EQ(dialog.Detail()->GetValue().utf8_string(),
            "【标题】Cnki:肺癌筛查\n【作者】Cnki作者\n【期刊名称】Cnki杂志\n【出版年】2021\n")
      << "no Type line; captions of the current type";
  dialog.ShowDetails(0);
  const std::string group = dialog.Detail()->GetValue().utf8_string();
  // Searching backwards from position 0 matches only at the start, so further fields may follow
  // title and author.
  EXPECT_EQ(group.rfind("【标题】肺癌筛查\n【作者】旧作者\n", 0), 0u) << group;
  EXPECT_EQ(group.find("文献类型"), std::string::npos);
  dialog.ShowDetails(4);
  EXPECT_EQ(dialog.Detail()->GetValue(), wxString());
}

TEST_F(DownloadRepeatResultTest, TwoTicksInOneGroupApplyBothInRowOrder) {
  const int answer = RunModal([](CDownloadRepeatResult& dialog) {
    // Row 1 is already ticked, so this makes two. Row 1 replaces 旧杂志 and 2010; row 2, whose
    // journal and year are empty, then changes only title and author.
    dialog.SetTicked(2, true);
    dialog.OnUpdateRecords();
  });
  EXPECT_EQ(answer, wxID_OK);
  // The second candidate came last: its title and author; the first one's
  // journal and year stay.
  EXPECT_EQ(Snapshot(), "Cnki二:肺癌筛查/第二作者/Cnki杂志/2021");
  EXPECT_EQ(Field("Title", missing), "Rare disease");
}

TEST_F(DownloadRepeatResultTest, NoTickSavesNothingAndCloses) {
  const std::string before = Snapshot();
  const int answer = RunModal([](CDownloadRepeatResult& dialog) {
    dialog.OnClearSelection();
    dialog.OnUpdateRecords();
  });
  EXPECT_EQ(answer, wxID_OK);
  EXPECT_EQ(Snapshot(), before);

  // 关闭 changes nothing either, with the first candidate ticked.
  SetMode("Cnki", "found");
  // RunModal has moved the first list into its dialog, so the second half needs the list of a new
  // run.
  list = RunUpdate({found});
  ASSERT_TRUE(list);
  const int closed = RunModal([](CDownloadRepeatResult& dialog) {
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(dialog.FindWindow(wxID_CANCEL));
    // The event starts at the button and, being a command event, can travel up to the dialog as a
    // real click would.
    dialog.FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(click);
  });
  EXPECT_EQ(closed, wxID_CANCEL);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(DownloadRepeatResultTest, TheButtonsKeepTheirDistanceToTheCorner) {
  CDownloadRepeatResult dialog(nullptr, std::move(list));
  dialog.Show();
  const auto distances = [&] {
    Strings out;
    const wxSize client = dialog.GetClientSize();
    for (const int id : {CDownloadRepeatResult::kClearId, static_cast<int>(wxID_OK), static_cast<int>(wxID_CANCEL)}) {
      // GetRight and GetBottom name the last pixel inside the button, so each distance is one more
      // than the gap; only equality before and after counts.
      const wxRect rect = dialog.FindWindow(id)->GetRect();
      out.push_back(std::to_string(client.x - rect.GetRight()) + "," + std::to_string(client.y - rect.GetBottom()));
    }
    return out;
  };
  dialog.Layout();
  const Strings before = distances();
  const int listWidth = dialog.List()->GetSize().x;
  const int detailHeight = dialog.Detail()->GetSize().y;
  dialog.SetSize(dialog.GetSize() + wxSize(200, 150));
  dialog.Layout();
  EXPECT_EQ(distances(), before);
  // The list takes all of the added width and the detail text all of the added height, 200 and 150
  // pixels.
  EXPECT_EQ(dialog.List()->GetSize().x, listWidth + 200);
  EXPECT_EQ(dialog.Detail()->GetSize().y, detailHeight + 150);
  SaveScreenshot(&dialog, "update-result-list.png");
  dialog.Hide();
}

}  // namespace
}  // namespace UpdateTest
