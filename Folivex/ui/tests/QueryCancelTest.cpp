// The cancel of a statement on a worker's connection: it stops a statement
// that never ends, also when it came before the statement started, and work
// that had not attached yet does not start.
#include "Folivex/ui/QueryCancel.h"

#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "FolIO/tests/SqlFixtures.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/WaitDeadline.h"

namespace {

constexpr const char* kEndless = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT count(*) FROM n";

class QueryCancelTest : public testing::Test {
 protected:
  void SetUp() override {
    FolIO::Test::MakeDatabaseFromSql(home_.Path() / "cancel.db", "CREATE TABLE Item(Name TEXT);");
    db_ = FolIO::Test::OpenSqlDatabase(home_.Path() / "cancel.db");
  }

  Folivex::Test::TempProgramFolder home_;
  CComPtr<ISqlDatabase> db_;
};

TEST_F(QueryCancelTest, StopsAStatementWhetherItRanAlreadyOrNot) {
  for (const bool cancelFirst : {true, false}) {
    CQueryCancel cancel;
    std::promise<void> attached;
    auto reading = std::async(std::launch::async, [&] {
      CQueryCancel::Attached reader(cancel, db_.Get());
      attached.set_value();
      // Cancelled before it started, the statement still ends.
      if (cancelFirst) {
        EXPECT_TRUE(Folivex::Test::PollUntil([&] { return cancel.Cancelled(); }));
      }
      std::string value;
      return db_->ExecuteScalar(kEndless, &value);
    });
    attached.get_future().wait();
    // Nothing outside the connection tells that the statement runs: the
    // pause lets it start. A reader slower than the pause meets the cancel
    // first, the round before's case, so a loaded machine can only make this
    // round repeat that one, never fail it.
    if (!cancelFirst) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel.Cancel();
    EXPECT_EQ(reading.get(), E_ABORT) << cancelFirst;
    EXPECT_TRUE(cancel.Cancelled());
  }
  std::string value;
  EXPECT_EQ(db_->ExecuteScalar("SELECT 1", &value), S_OK) << "the connection works on";
}

TEST_F(QueryCancelTest, WorkThatHadNotAttachedDoesNotStart) {
  CQueryCancel cancel;
  cancel.Cancel();
  EXPECT_THROW(CQueryCancel::Attached(cancel, db_.Get()), QueryCancelled);
  EXPECT_THROW(cancel.ThrowIfCancelled(), QueryCancelled);
}

}  // namespace
