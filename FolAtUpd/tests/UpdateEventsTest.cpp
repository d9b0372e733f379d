// The manager's events: who hears them, in which order, and what a sink
// that leaves while it is called changes.

#include "FolAtUpd/tests/UpdateTestSupport.h"

namespace FolAtUpdTest {
namespace {

// Follows events from the manager to its sinks. Each test starts with an empty list and one
// manager, registers recording sinks through Advise, and then either fires events directly or
// causes them with AddDB and RemoveDB. A sink's onEvent hook runs in the middle of the delivery,
// which lets a test change the set of sinks or read the list file at that very moment.
class UpdateEventsTest : public UpdateServerFixture {
 protected:
  void SetUp() override {
    WriteAuCfgFile({});
    manager = NewManager();
  }
  CComPtr<CUpdateManager> manager;
};

TEST_F(UpdateEventsTest, NoSinkTwoSinksAndSinksThatLeave) {
  EXPECT_EQ(manager->Events().Fire_OnUpdateStart(), S_OK) << "nobody listens";

  const CComPtr<RecordingSink> first = MakeComObject<RecordingSink>();
  const CComPtr<RecordingSink> second = MakeComObject<RecordingSink>();
  const CComPtr<RecordingSink> third = MakeComObject<RecordingSink>();
  DWORD cookies[3] = {};
  ASSERT_EQ(manager->Advise(first, &cookies[0]), S_OK);
  ASSERT_EQ(manager->Advise(second, &cookies[1]), S_OK);
  ASSERT_EQ(manager->Advise(third, &cookies[2]), S_OK);
  // A null sink is refused and uses up no cookie: the next sink registered below gets 4, right
  // after the three handed out here.
  EXPECT_EQ(manager->Advise(nullptr, &cookies[0]), E_POINTER);

  std::vector<std::string> order;
  first->onEvent = [&](const std::string&) { order.push_back("first"); };
  // The second leaves while it hears its first event, and takes the third
  // with it: the third was not looked up yet.
  second->onEvent = [&](const std::string&) {
    order.push_back("second");
    EXPECT_EQ(manager->Unadvise(cookies[1]), S_OK);
    EXPECT_EQ(manager->Unadvise(cookies[2]), S_OK);
  };
  third->onEvent = [&](const std::string&) { order.push_back("third"); };

  // The text holds percent signs and a quote, so it would arrive changed if it were used as a
  // format string on its way to the sink.
  manager->Events().Fire_OnError("Exception[0x80004005]:100% \"%s\"");
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(first->heard, std::vector<std::string>{"OnError Exception[0x80004005]:100% \"%s\""});
  EXPECT_TRUE(third->heard.empty());

  // The recording sink writes the two null arguments as "-" and "0", which gives "TaskFinish - 0
  // 3".
  manager->Events().Fire_TaskFinish(nullptr, nullptr, 3);
  manager->Events().Fire_OnUpdateStop();
  EXPECT_EQ(first->heard, (std::vector<std::string>{"OnError Exception[0x80004005]:100% \"%s\"", "TaskFinish - 0 3",
                                                   "OnUpdateStop"}));
  EXPECT_EQ(second->heard.size(), 1u);
  EXPECT_EQ(manager->Unadvise(cookies[1]), E_INVALIDARG) << "gone already";
  EXPECT_EQ(manager->Unadvise(0), E_INVALIDARG);
  EXPECT_EQ(manager->Unadvise(99), E_INVALIDARG);

  // A new sink comes after the others and hears the next event.
  const CComPtr<RecordingSink> late = MakeComObject<RecordingSink>();
  DWORD lateCookie = 0;
  ASSERT_EQ(manager->Advise(late, &lateCookie), S_OK);
  // Cookies count upwards and those given back are not used again. Otherwise an old cookie of the
  // second or third sink could remove this one.
  EXPECT_EQ(lateCookie, 4u);
  manager->Events().Fire_OnUpdateStart();
  EXPECT_EQ(late->heard, std::vector<std::string>{"OnUpdateStart"});
}

TEST_F(UpdateEventsTest, AddAndRemoveAreHeardBeforeTheFileChanges) {
  const std::string a = MakeDatabase("a.fvd");
  const CComPtr<RecordingSink> sink = MakeComObject<RecordingSink>();
  std::vector<std::vector<std::string>> listedAtEvent;
  // Reads the list from disk while the event is being delivered, so every entry shows what the
  // file held at that moment.
  sink->onEvent = [&](const std::string&) { listedAtEvent.push_back(ListedPaths()); };
  DWORD cookie = 0;
  ASSERT_EQ(manager->Advise(sink, &cookie), S_OK);

  CComPtr<IUpdateDB> entry;
  ASSERT_EQ(manager->AddDB(a, &entry), S_OK);
  // The entry object itself names the database to remove, passed as a plain IUnknown.
  ASSERT_EQ(manager->RemoveDB(Variant(CComPtr<IUnknown>(entry.Get()))), S_OK);
  EXPECT_EQ(sink->heard, (std::vector<std::string>{"OnAddDB " + a, "OnRemoveDB " + a}));
  ASSERT_EQ(listedAtEvent.size(), 2u);
  EXPECT_TRUE(listedAtEvent[0].empty()) << "OnAddDB comes before the save";
  EXPECT_EQ(listedAtEvent[1], std::vector<std::string>{a}) << "OnRemoveDB comes before the save";
  EXPECT_TRUE(ListedPaths().empty());

  // A failed add is heard by nobody.
  EXPECT_EQ(manager->AddDB((home.Path() / "missing.fvd").string(), nullptr), E_FAIL);
  // Still the two events from before: the missing file is refused before anything is announced, so
  // no OnRemoveDB is needed to take an OnAddDB back.
  EXPECT_EQ(sink->heard.size(), 2u);
}

}  // namespace
}  // namespace FolAtUpdTest
