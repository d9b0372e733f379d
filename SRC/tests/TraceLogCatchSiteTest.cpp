// Catch sites: the failure texts, the record each caught failure leaves in
// the process's log, and whether the handler is asked to show it.

#include "SRC/CatchSite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "SRC/tests/TraceLogTestModule.h"
#include "SRC/tests/TraceLogTestSupport.h"

namespace {

// One call of FakeHandler, kept so that a test can compare text and owner after the site has
// returned.
struct Shown {
  std::string text;
  wxWindow* owner;
};
// Global because the handler is installed as a plain function pointer and cannot capture a
// fixture. It is emptied in SetUp and again before each table case, so a size of 1 means one call
// since then.
std::vector<Shown> gShown;

void FakeHandler(const std::string& text, wxWindow* owner) { gShown.push_back({text, owner}); }

class CatchSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gShown.clear();
    ASSERT_TRUE(SetTraceExceptionHandler(&FakeHandler));
  }
  // The handler is shared by the whole process, so it is taken out again and does not outlive the
  // test that installed it.
  void TearDown() override { SetTraceExceptionHandler(nullptr); }

  // The records of the process's log whose message begins with `message`.
  static std::vector<std::string> RecordsOf(const std::string& message) {
    // Reads the whole log file afresh at each call, so records left by earlier cases and tests are
    // found too. Callers either compare with an earlier count or use a message of their own.
    std::vector<std::string> found;
    for (const std::string& record :
         TraceLogTest::SplitRecords(TraceLogTest::ReadLog(TraceLogTest::LogFilePath(getpid())))) {
      // A prefix match, so `message` can be the bare failure text or can run on through the clause
      // suffix and the line feed.
      if (record.starts_with(message)) found.push_back(record);
    }
    return found;
  }

  // Any address serves: the site only passes the owner on.
  wxWindow* const window_ = reinterpret_cast<wxWindow*>(&gShown);
};

TEST(FailureTexts, StandardAndComErrors) {
  EXPECT_EQ(FormatStdExceptionMessage(std::runtime_error("磁盘已满")), "Exception:磁盘已满");
  EXPECT_EQ(FormatComErrorText(CComError(E_FAIL, "No database is open")),
            "Exception[0x80004005]:No database is open");
  // Without a description the system text of the code stands after it.
  EXPECT_EQ(FormatComErrorText(CComError(E_INVALIDARG)), "Exception[0x80070057]:The parameter is incorrect.");

  // 255 characters at most, never a broken character.
  const std::string text = FormatStdExceptionMessage(std::runtime_error(std::string(300, 'x')));
  // The prefix counts towards the limit: 10 characters of "Exception:" and 245 letters make 255.
  EXPECT_EQ(text, "Exception:" + std::string(245, 'x'));
  const std::string chinese = FormatStdExceptionMessage(std::runtime_error(std::string(300, 'x') + "错"));
  EXPECT_EQ(chinese.size(), 255u);
}

struct SiteCase {
  const char* label;
  std::function<int()> body;
  bool logOnly;
  int expectedResult;
  std::string expectedText;  // empty: nothing caught
  // The number logged after the text as "[Exception:N]": in these cases 5 for a standard exception
  // and 7 for a CComError. It is not read where nothing is caught.
  int expectedClause;
};

TEST_F(CatchSiteTest, LogsEachFailureOnceAndShowsItUnlessTheSiteOnlyLogs) {
  const SiteCase cases[] = {
      {"standard exception", [] () -> int { throw std::runtime_error("std failure A"); }, false, -1,
       "Exception:std failure A", 5},
      {"COM error with description", [] () -> int { throw CComError(E_FAIL, "com failure B"); }, false, -1,
       "Exception[0x80004005]:com failure B", 7},
      {"COM error without description", [] () -> int { throw CComError(E_POINTER); }, false, -1,
       "Exception[0x80004003]:Invalid pointer", 7},
      {"a site that only logs", [] () -> int { throw std::logic_error("config failure C"); }, true, -1,
       "Exception:config failure C", 5},
      {"no failure", [] { return 42; }, false, 42, "", 0},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.label);
    gShown.clear();
    // Counted before the site runs, since the log may already hold records with this text; the
    // check below asks for exactly one more.
    const std::size_t recordsBefore = c.expectedText.empty() ? 0 : RecordsOf(c.expectedText).size();
    // Both statements have to share a line: siteLine is compared with the number in the record's
    // FileLine, which is that of the CATCH_SITE call.
    CatchSite site = CATCH_SITE(window_); const int siteLine = __LINE__;
    site.logOnly = c.logOnly;
    // -1 is the result the site gives when the body throws; a body that returns passes its own
    // value through, as 42 does.
    EXPECT_EQ(CatchAtSite(site, c.body, -1), c.expectedResult);

    if (c.expectedText.empty()) {
      EXPECT_TRUE(gShown.empty());
      continue;
    }
    // The log's first line carries the clause number, as in "Exception:std failure
    // A[Exception:5]", while the text handed to the handler further down has no such suffix.
    const auto records = RecordsOf(c.expectedText + "[Exception:" + std::to_string(c.expectedClause) + "]\n");
    ASSERT_EQ(records.size(), recordsBefore + 1);
    EXPECT_EQ(TraceLogTest::DetailValue(records.back(), "Level"), "Exception");
    EXPECT_TRUE(TraceLogTest::DetailValue(records.back(), "FileLine")
                    .ends_with("TraceLogCatchSiteTest.cpp(" + std::to_string(siteLine) + ")"));
    if (c.logOnly) {
      EXPECT_TRUE(gShown.empty());
    } else {
      ASSERT_EQ(gShown.size(), 1u);
      EXPECT_EQ(gShown[0].text, c.expectedText);
      EXPECT_EQ(gShown[0].owner, window_);
    }
  }
}

TEST_F(CatchSiteTest, VoidBodiesAndTheDefaultHandler) {
  bool ran = false;
  CatchAtSite(CATCH_SITE(nullptr), [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(gShown.empty());

  CatchAtSite(CATCH_SITE(nullptr), [] { throw std::runtime_error("void failure D"); });
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0].owner, nullptr);

  // Without an installed handler a failure is logged and nothing else.
  SetTraceExceptionHandler(nullptr);
  // Failure D is still in the list and would make the emptiness check below fail.
  gShown.clear();
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [] { throw std::runtime_error("void failure E"); });
  CatchAtSite(CATCH_SITE(window_), [] { throw std::runtime_error("void failure F"); });
  EXPECT_TRUE(gShown.empty());
  EXPECT_EQ(RecordsOf("Exception:void failure F[Exception:5]\n").size(), 1u);
}

TEST_F(CatchSiteTest, AHandlerInstalledByOneModuleServesEveryModule) {
  // The module throws and catches on its own side, whereas the handler was installed from the
  // program in SetUp. The entry in gShown therefore shows that both use the same handler; false is
  // the site's fallback result.
  EXPECT_FALSE(TraceLogTestModuleFailAtSite("module failure G"));
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0].text, "Exception:module failure G");
  const auto records = RecordsOf("Exception:module failure G[Exception:5]\n");
  ASSERT_EQ(records.size(), 1u);
  // CATCH_SITE is expanded in the module's source, so the record names that file and not this one.
  EXPECT_TRUE(TraceLogTest::DetailValue(records[0], "FileLine").find("TraceLogTestModule.cpp(") != std::string::npos);
}

}  // namespace
