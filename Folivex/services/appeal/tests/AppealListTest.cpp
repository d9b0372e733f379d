// The request rows of a real database: what the state queries name, what
// the replies do to the rows, the command rules, and the filing of a
// fetched full text, also against the fake service.
#include "Folivex/services/appeal/AppealList.h"

#include <gtest/gtest.h>

#include "FolIO/ILIRecord.h"
#include "FolIO/tests/UserTableFixture.h"
#include "Folivex/services/appeal/AppealDeal.h"
#include "Folivex/services/appeal/tests/FakeAppealService.h"
#include "Platform/Variant.h"

namespace {

using Folivex::Test::FakeAppealService;

// Tests the request list on a real database supplied by the base fixture. Rows are first stored
// with AddRequest and then read into list_ with Load, after which queries, replies and fetched
// files are worked on by way of that list. StoredStates shows what reached the database, so a
// change made only in memory does not pass. The last test adds the fake service to follow a file
// from download to its place beside the record.
class AppealListTest : public FolIO::Test::UserTableFixture {
 protected:
  // A request row for a new record; its LIID.
  std::int32_t AddRequest(int state, int thid, const std::string& reftoken) {
    // The record is created first, so that the request row refers to a LIID that exists.
    const std::int32_t liid = NewRecord(2, "题录" + std::to_string(thid));
    CComPtr<IAppeal> appeal;
    // EXPECT and not ASSERT, since a gtest ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_EQ(db->NewAppeal(&appeal), S_OK);
    appeal->PutValue(1, Variant::Integer(VT_UI4, liid));
    appeal->PutValue(3, Variant(static_cast<std::int32_t>(state)));
    appeal->PutValue(4, Variant::Integer(VT_UI4, thid));
    appeal->PutValue(5, Variant(reftoken));
    EXPECT_EQ(appeal->Save(), S_OK);
    return liid;
  }
  std::vector<int> StoredStates() {
    // A second list is loaded on purpose: asking list_ would only show its own memory.
    CAppealList reread;
    reread.Load(db.Get());
    std::vector<int> states;
    for (const CReferRecord& row : reread.Rows()) states.push_back(row.state);
    return states;
  }
  CAppealList list_;
};

TEST_F(AppealListTest, StateQueriesNameWaitingAndTakenRowsFiftyAtATime) {
  // i % 2 gives states 0 and 1, sixty rows of each. The delivered and expired rows added next must
  // not appear in any query, so 120 of the 122 rows are named.
  for (int i = 0; i < 120; ++i) AddRequest(i % 2, 1000 + i, "t" + std::to_string(i));
  AddRequest(kAppealDelivered, 5000, "d");
  AddRequest(kAppealExpired, 5001, "e");
  list_.Load(db.Get());
  const std::vector<std::string> queries = list_.RefreshQueries();
  ASSERT_EQ(queries.size(), 3u);
  // n pairs of thid and reftoken are joined by 2n - 1 ampersands. For 50 pairs that is 99, and 99
  // / 2 + 1 gives 50 again in integer arithmetic.
  const auto pairs = [](const std::string& q) { return std::count(q.begin(), q.end(), '&') / 2 + 1; };
  EXPECT_EQ(pairs(queries[0]), 50);
  EXPECT_EQ(pairs(queries[1]), 50);
  EXPECT_EQ(pairs(queries[2]), 20);
  EXPECT_EQ(queries[0].substr(0, 21), "thid=1000&reftoken=t0");
}

TEST_F(AppealListTest, RepliesChangeOnlyWhatTheyShould) {
  const std::int32_t waiting = AddRequest(kAppealWaiting, 1, "Tok-A");
  const std::int32_t taken = AddRequest(kAppealTaken, 2, "b");
  const std::int32_t downloaded = AddRequest(kAppealDownloaded, 3, "c");
  const std::int32_t gone = AddRequest(kAppealWaiting, 4, "d");
  AddRequest(kAppealWaiting, 5, "e");
  list_.Load(db.Get());
  // Each reply holds thid, LIID, token and state. With a thid of 0 the row is looked up by its
  // LIID instead.
  const CAppealList::Applied applied = list_.Apply({
      {1, 0, "tok-a", kAppealDelivered},       // found by thid, token case ignored
      {0, taken, "", kAppealTaken},            // same state
      {0, downloaded, "", kAppealGone},        // a downloaded row stays
      {0, gone, "", kAppealGone},
      {0, 999999, "", kAppealDelivered},       // no such row
      {5, 0, "other", kAppealExpired},         // wrong token
  });
  EXPECT_TRUE(applied.delivered);
  // Only a real change is listed; the taken row, whose reply repeats its state, is left out.
  EXPECT_EQ(applied.changed, std::vector<std::int32_t>{waiting});
  ASSERT_EQ(applied.gone.size(), 1u);
  EXPECT_EQ(applied.gone[0].liid, gone);
  // The fourth row still reads kAppealWaiting: Apply only reports a vanished request, and removing
  // its row is a separate step for the caller.
  EXPECT_EQ(StoredStates(), (std::vector<int>{kAppealDelivered, kAppealTaken, kAppealDownloaded, kAppealWaiting,
                                              kAppealWaiting}));
  list_.DeleteRows(applied.gone);
  EXPECT_EQ(list_.FindRecordByLiid(gone), -1);
  EXPECT_EQ(StoredStates().size(), 4u);
}

TEST_F(AppealListTest, CommandRulesAndTheirTexts) {
  struct Case {
    std::vector<int> states;
    bool fetch, cancel, remove;
    std::optional<std::string> cancelRefusal, deleteRefusal;
  } cases[] = {
      {{}, false, false, false, "请选择需要取消求助的记录", "请选择需要删除的求助记录"},
      {{1}, false, false, false, "已经处理或完成的求助不能取消", "只有已过期或者已下载的求助记录才能删除"},
      {{0, 0}, false, true, false, std::nullopt, "只有已过期或者已下载的求助记录才能删除"},
      {{3, 10}, true, false, true, "已经处理或完成的求助不能取消", std::nullopt},
      {{2}, true, false, false, "已经处理或完成的求助不能取消", "只有已过期或者已下载的求助记录才能删除"},
      {{0, 3}, false, true, true, "已经处理或完成的求助不能取消", "只有已过期或者已下载的求助记录才能删除"},
  };
  // For a mixed selection the two kinds of rule differ. With states 0 and 3 both cancel and delete
  // are offered, since one row qualifies for each, yet both refusal texts are given, since the
  // other row does not. Fetching is offered only when every selected row allows it, and an empty
  // selection allows nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.states));
    EXPECT_EQ(CanFetchAppeals(c.states), c.fetch);
    EXPECT_EQ(CanCancelAppeals(c.states), c.cancel);
    EXPECT_EQ(CanDeleteAppeals(c.states), c.remove);
    EXPECT_EQ(CancelRefusal(c.states), c.cancelRefusal);
    EXPECT_EQ(DeleteRefusal(c.states), c.deleteRefusal);
  }
  // 77 is no known state; it falls back to the look of an expired request.
  EXPECT_STREQ(LookOfAppealState(77).tooltip, "已过期");
  EXPECT_EQ(LookOfAppealState(kAppealDownloaded).icon, 4);
}

TEST_F(AppealListTest, AFetchedFullTextIsFiledAndAFetchThatFailsHalfWayLeavesTheRestAsItWas) {
  FakeAppealService service;
  AppealSettings settings;
  settings.hostConfigured = true;
  // Only the download address is filled in; fetching a file needs neither the other addresses nor
  // a login.
  settings.backupUrl = service.BaseUrl() + FakeAppealService::kBackupPath + "?";
  const std::int32_t first = AddRequest(kAppealDelivered, 1, "a");
  const std::int32_t second = AddRequest(kAppealDelivered, 2, "b");
  const std::int32_t third = AddRequest(kAppealDelivered, 3, "c");
  list_.Load(db.Get());
  const std::filesystem::path temp = home.Path() / "fetch";
  CAppealDeal deal;

  AppealFileOutcome fetched = deal.GetBackFile(settings, MakeAppealQuery({{1, "a"}}), temp);
  ASSERT_TRUE(fetched.ok);
  // The 0 is the row's position in the loaded list, not its LIID or thid.
  EXPECT_TRUE(list_.StoreFullText(db.Get(), 0, fetched.file, fetched.extension));
  // The service fails on the second; the third's record was deleted meanwhile.
  service.SetCanned(FakeAppealService::kBackupPath, FakeAppealService::Canned::Of(500, "down"));
  EXPECT_FALSE(deal.GetBackFile(settings, MakeAppealQuery({{2, "b"}}), temp).ok);
  // Without this the third fetch would get the canned 500 as well and never reach the filing step.
  service.ClearCanned(FakeAppealService::kBackupPath);
  fetched = deal.GetBackFile(settings, MakeAppealQuery({{3, "c"}}), temp);
  ASSERT_TRUE(fetched.ok);
  ASSERT_EQ(db->DeleteRecords(std::to_string(third), 2, 1), S_OK);
  // The recycle bin is emptied too, so the record is really gone and not just marked as deleted.
  ASSERT_EQ(db->ClearRecycleBin(), S_OK);
  // list_ was loaded before the deletion and still has the row, so StoreFullText itself must
  // notice that the record is missing. The row then stays delivered.
  EXPECT_FALSE(list_.StoreFullText(db.Get(), 2, fetched.file, fetched.extension));

  EXPECT_EQ(StoredStates(), (std::vector<int>{kAppealDownloaded, kAppealDelivered, kAppealDelivered}));
  // Joins the title and the low four bits of Tag into one value, so a single query checks both.
  EXPECT_EQ(Scalar("SELECT Title||'|'||(Tag&15) FROM Adjunct WHERE LIID=" + std::to_string(first)), "全文文件|1");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM Adjunct WHERE LIID IN (" + std::to_string(second) + "," + std::to_string(third) + ")"), "0");
  // Covers both outcomes: the first file was filed and the third could not be, and neither remains
  // in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(temp)) << "fetched files never stay behind";
}

}  // namespace
