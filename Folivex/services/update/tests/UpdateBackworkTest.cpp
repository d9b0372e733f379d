// The record update's runs, through the engine's import manager and the test
// search plug-ins under the four ids: which plug-ins a record goes to, in
// which order, where it stops, and what a failing, silent or held plug-in,
// a record added twice and a stop in the middle of a call leave.
#include "Folivex/services/update/tests/UpdateTestSupport.h"

#include "Folivex/core/OperateConfig.h"
#include "SRC/BackgroundTasks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace UpdateTest {
namespace {

using Strings = std::vector<std::string>;

TEST(UpdatePluginLists, TheOrderSettingPicksTheChinesePlugins) {
  using namespace UpdatePlugins;
  const Strings fallback{kCnki, kWanfang, kPerioscan};
  const struct {
    const char* order;
    Strings expected;
  } cases[] = {
      {"", fallback},
      {",,", fallback},
      {"9,", fallback},
      {"9,x,2", {kCnki}},
      {"2,3,3,9,", {kCnki, kWanfang, kWanfang}},
      {"4,2,", {kPerioscan, kCnki}},
      {"3", {kWanfang}},
  };
  for (const auto& c : cases) EXPECT_EQ(ChineseList(c.order), c.expected) << '"' << c.order << '"';
}

TEST(UpdatePluginLists, ACharacterAboveLatinOneMakesATitleChinese) {
  using UpdatePlugins::NeedsChineseList;
  EXPECT_FALSE(NeedsChineseList("Lung cancer in smokers"));
  EXPECT_FALSE(NeedsChineseList("Caf\xC3\xA9 and \xC3\xBF"));  // é and ÿ: still Latin-1
  EXPECT_TRUE(NeedsChineseList("Lung cancer\xEF\xBC\x8C smokers"));  // one full-width comma
  EXPECT_TRUE(NeedsChineseList("\xC4\x80"));  // U+0100
  EXPECT_TRUE(NeedsChineseList("肺癌"));
  EXPECT_FALSE(NeedsChineseList(""));
}

class UpdateRunTest : public UpdateFixture {};

TEST_F(UpdateRunTest, ChineseTitlesGoToTheConfiguredPluginsAndStopAtTheFirstCandidate) {
  ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder("3,4,2,"));
  SetMode("Wanfang", "none");
  SetMode("Perioscan", "found");
  SetMode("Cnki", "found");
  SetMode("PubMed", "found");
  const std::uint32_t chinese = AddRecord("肺癌的研究", "中华医学杂志", "2018", "王五");
  const std::uint32_t latin = AddRecord("Lung cancer", "Lancet", "2017", "Smith J");
  const std::uint32_t comma = AddRecord("Lung cancer\xEF\xBC\x8C smokers");

  const auto list = RunUpdate({chinese});
  ASSERT_TRUE(list);
  EXPECT_EQ(Calls(), (Strings{"Wanfang|肺癌的研究", "Perioscan|肺癌的研究"}));
  EXPECT_EQ(Summary(*list), Strings{"肺癌的研究|Perioscan:肺癌的研究"});
  const UpdateBackworkItem& item = *list->Pairs().front().second;
  EXPECT_EQ(item.GetStatus(), UpdateBackworkItem::kDone);
  EXPECT_EQ(item.Magazine(), "中华医学杂志");
  EXPECT_EQ(item.Year(), "2018");
  EXPECT_EQ(item.Author(), "王五");
  // What each plug-in was given: VT_INT 4, VT_I2 0, VT_UI4 id, three texts.
  ASSERT_FALSE(Values().empty());
  EXPECT_EQ(Values().front(), "__Search_Type__=22:4;__Preview_For_Update__=2:0;__PDF_UPDATE_ID__=19:" +
                                  std::to_string(chinese) +
                                  ";__DefField_Title__=8:肺癌的研究;__DefField_Magazine__=8:中华医学杂志;"
                                  "__DefField_PubYear__=8:2018;");

  const auto two = RunUpdate({latin, comma});
  ASSERT_TRUE(two);
  const Strings calls = Calls();
  ASSERT_EQ(calls.size(), 5u);
  // Two workers: the two records may be asked in either order.
  const Strings later(calls.begin() + 2, calls.end());
  EXPECT_NE(std::find(later.begin(), later.end(), "PubMed|Lung cancer"), later.end());
  EXPECT_NE(std::find(later.begin(), later.end(), "Wanfang|Lung cancer\xEF\xBC\x8C smokers"), later.end());
  EXPECT_NE(std::find(later.begin(), later.end(), "Perioscan|Lung cancer\xEF\xBC\x8C smokers"), later.end());
  EXPECT_EQ(Summary(*two), (Strings{"Lung cancer|PubMed:Lung cancer",
                                    "Lung cancer\xEF\xBC\x8C smokers|Perioscan:Lung cancer\xEF\xBC\x8C smokers"}));
}

TEST_F(UpdateRunTest, OrdersWithRepeatsOrNoKnownNumberAskInTheirOrder) {
  const std::uint32_t record = AddRecord("糖尿病");
  const struct {
    const char* order;
    Strings calls;
  } cases[] = {
      {"2,3,3,9,", {"Cnki|糖尿病", "Wanfang|糖尿病", "Wanfang|糖尿病"}},
      {"9,", {"Cnki|糖尿病", "Wanfang|糖尿病", "Perioscan|糖尿病"}},
  };
  std::size_t before = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder(c.order));
    const auto list = RunUpdate({record});
    ASSERT_TRUE(list);
    const Strings calls = Calls();
    EXPECT_EQ(Strings(calls.begin() + static_cast<long>(before), calls.end()), c.calls) << c.order;
    before = calls.size();
    EXPECT_EQ(Summary(*list), Strings{"糖尿病|-"}) << "nothing found: no candidate";
  }
}

TEST_F(UpdateRunTest, ASettingChangeTakesEffectOnTheNextRunAfterAReset) {
  ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder("2,"));
  const auto manager = MakeManager();
  EXPECT_EQ(manager->ChinesePlugins(), Strings{UpdatePlugins::kCnki});
  EXPECT_EQ(manager->EnglishPlugins(), Strings{UpdatePlugins::kPubMed});
  ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder("4,"));
  manager->RequestReset();
  EXPECT_EQ(manager->ChinesePlugins(), Strings{UpdatePlugins::kCnki}) << "not before the next run";
  manager->AddItems({AddRecord("哮喘")});
  EXPECT_EQ(manager->ChinesePlugins(), Strings{UpdatePlugins::kPerioscan});
  ASSERT_TRUE(WaitForResults());
  EXPECT_EQ(Calls(), Strings{"Perioscan|哮喘"});
}

TEST_F(UpdateRunTest, FailingAndEmptyPluginsLeaveTheRecordToTheNextOne) {
  ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder("2,3,4,"));
  const std::uint32_t record = AddRecord("高血压");
  const struct {
    const char* cnki;
    const char* wanfang;
    const char* perioscan;
    Strings calls;
    const char* summary;
  } cases[] = {
      {"fail", "found", "found", {"Cnki|高血压", "Wanfang|高血压"}, "高血压|Wanfang:高血压"},
      {"null", "fail", "found", {"Cnki|高血压", "Wanfang|高血压", "Perioscan|高血压"}, "高血压|Perioscan:高血压"},
      {"fail", "fail", "fail", {"Cnki|高血压", "Wanfang|高血压", "Perioscan|高血压"}, "高血压|-"},
      // A record without a title is still a candidate.
      {"none", "notitle", "found", {"Cnki|高血压", "Wanfang|高血压"}, "高血压|"},
  };
  std::size_t before = 0;
  for (const auto& c : cases) {
    SetMode("Cnki", c.cnki);
    SetMode("Wanfang", c.wanfang);
    SetMode("Perioscan", c.perioscan);
    const auto list = RunUpdate({record});
    ASSERT_TRUE(list);
    const Strings calls = Calls();
    EXPECT_EQ(Strings(calls.begin() + static_cast<long>(before), calls.end()), c.calls) << c.cnki << c.wanfang;
    before = calls.size();
    EXPECT_EQ(Summary(*list), Strings{c.summary}) << c.cnki << c.wanfang;
  }
}

TEST_F(UpdateRunTest, ARecordThatIsGoneEndsWithoutAsking) {
  const std::uint32_t kept = AddRecord("乳腺癌");
  const auto list = RunUpdate({kept + 100, kept});
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Pairs().size(), 2u);
  EXPECT_EQ(list->Pairs()[0].second->GetStatus(), UpdateBackworkItem::kRecordGone);
  EXPECT_EQ(list->Pairs()[0].second->Results(), nullptr);
  EXPECT_EQ(Summary(*list), (Strings{"|-", "乳腺癌|-"}));
}

TEST_F(UpdateRunTest, ARecordAddedTwiceShowsOnceWithTheLaterItem) {
  ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder("2,3,"));
  const std::uint32_t record = AddRecord("冠心病");
  const std::uint32_t other = AddRecord("脑卒中");
  SetMode("Cnki", "hold");
  SetMode("Wanfang", "found");
  const auto manager = MakeManager();
  manager->AddItems({record});
  ASSERT_TRUE(WaitForCalls(1));  // the first item is inside the CNKI call
  manager->AddItems({other, record});
  EXPECT_TRUE(manager->HasUnfinishedItem());
  Release();
  const auto list = WaitForResults();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->Pairs().size(), 2u);
  EXPECT_EQ(list->Pairs()[0].first, record) << "in the order first added";
  EXPECT_EQ(Summary(*list), (Strings{"冠心病|Wanfang:冠心病", "脑卒中|Wanfang:脑卒中"}));
  // The cancelled earlier item asked no further plug-in.
  const Strings calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Cnki|冠心病"), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Wanfang|冠心病"), 1);

  // Twice in one call, before either ran: one row group.
  SetMode("Cnki", "none");
  manager->AddItems({other, other});
  const auto again = WaitForResults();
  ASSERT_TRUE(again);
  EXPECT_EQ(Summary(*again), Strings{"脑卒中|Wanfang:脑卒中"});
}

TEST_F(UpdateRunTest, ClearDuringAHeldPluginCallReturnsAndKeepsTheItemUntilItEnds) {
  ASSERT_TRUE(GetOperateConfig().SetSearchPluginOrder("2,3,"));
  const std::uint32_t first = AddRecord("慢性肾病");
  const std::uint32_t second = AddRecord("哮喘");
  const std::uint32_t third = AddRecord("肺炎");
  SetMode("Cnki", "hold");
  auto manager = MakeManager();
  manager->AddItems({first, second, third});
  ASSERT_TRUE(WaitForCalls(2));  // both workers are held
  manager->Clear();
  // The held calls end only when released: Clear did not wait for them.
  EXPECT_FALSE(std::filesystem::exists(home.Path() / "held.log")) << "Clear waited for the held plug-in calls";
  EXPECT_FALSE(manager->HasUnfinishedItem());
  Release();
  // The held items end on their own, ask nothing more and report nothing:
  // once both workers have taken items of the next run, they are over.
  ASSERT_TRUE(WaitForHoldsOver(2));
  std::filesystem::remove(home.Path() / "release");
  manager->AddItems({third, first});
  const auto cnki = [&] {
    const Strings calls = Calls();
    return std::ranges::count_if(calls, [](const std::string& call) { return call.starts_with("Cnki|"); });
  };
  ASSERT_TRUE(DispatchUntil([&] { return cnki() == 4; })) << ::testing::PrintToString(Calls());
  EXPECT_EQ(Calls().size(), 4u) << ::testing::PrintToString(Calls());
  EXPECT_TRUE(mainWindow->Of(WM_TASK_FINISHED).empty());

  // The manager works again afterwards: the next run reports alone.
  Release();
  const auto list = WaitForResults();
  ASSERT_TRUE(list);
  EXPECT_EQ(Summary(*list), (Strings{"肺炎|-", "慢性肾病|-"}));

  // A manager that goes while a call is held leaves the item to end alone.
  std::filesystem::remove(home.Path() / "release");
  const std::size_t asked = Calls().size();
  manager->AddItems({second});
  ASSERT_TRUE(WaitForCalls(asked + 1));
  manager.reset();
  Release();
  ASSERT_TRUE(WaitForHoldsOver(5));
  DispatchUntil([] { return true; });
  EXPECT_TRUE(mainWindow->Of(WM_TASK_FINISHED).empty());
}

}  // namespace
}  // namespace UpdateTest
