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

constexpr const char* kEndlessRows = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT x FROM n";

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
    std::promise<void> running;
    auto reading = std::async(std::launch::async, [&] {
      CQueryCancel::Attached reader(cancel, db_.Get());
      attached.set_value();
      // Cancelled before it started, the statement still ends.
      if (cancelFirst) {
        EXPECT_TRUE(Folivex::Test::PollUntil([&] { return cancel.Cancelled(); }));
      }
      // The endless statement gives a row at each step: its first row says
      // that it runs, and it goes on until stopped.
      struct Rows {
        std::promise<void>& running;
        bool told = false;
      } rows{running};
      return db_->ExecuteForEach(
          kEndlessRows,
          [](void* context, int, const char* const*, const int*) {
            auto* seen = static_cast<Rows*>(context);
            if (!seen->told) {
              seen->told = true;
              seen->running.set_value();
            }
            return 1;
          },
          &rows);
    });
    attached.get_future().wait();
    // Once it runs, the cancel has to stop a statement under way.
    if (!cancelFirst) {
      EXPECT_EQ(running.get_future().wait_for(Folivex::Test::WaitDeadline()), std::future_status::ready)
          << "the statement gave no row";
    }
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
