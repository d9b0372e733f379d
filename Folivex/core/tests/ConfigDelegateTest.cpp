/*
 * Checks a list of subscribed member functions: the order of calls, removal by node, and changes
 * made while a call is running. Add returns the node that Remove later takes. The listeners of a
 * test write to one shared log, so its entries show the order across all of them. A hook in each
 * listener lets a test change the list from inside Invoke.
 */
#include "Folivex/core/Delegate.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Event = Acf::Delegate<void(int)>;

// A listener that records its calls in a shared log and may act on the
// delegate while it is being called.
struct Listener {
  Listener(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}

  std::string name;
  // Not owned: the log must outlive the listener.
  std::vector<std::string>* log;
  std::function<void()> during;

  void OnEvent(int value) {
    // The entry is written before the hook runs, so a listener that removes itself is still
    // logged. Name "A" with value 1 gives "A1".
    log->push_back(name + std::to_string(value));
    if (during) during();
  }
};

TEST(Delegate, CallsTheOldestSubscriberFirstWithTheSameArguments) {
  std::vector<std::string> log;
  Listener a{"A", &log}, b{"B", &log}, c{"C", &log};
  Event event;
  event.Add(&a, &Listener::OnEvent);
  event.Add(&b, &Listener::OnEvent);
  auto* nodeC = event.Add(&c, &Listener::OnEvent);
  event.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A1", "B1", "C1"}));

  log.clear();
  EXPECT_TRUE(event.Remove(nodeC));
  EXPECT_FALSE(event.Remove(nodeC)) << "already removed";
  event.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"A2", "B2"}));
}

TEST(Delegate, ChangesMadeByAListenerWhileItIsCalled) {
  struct Case {
    const char* label;
    // What listener A does to the list when it is called (B and C follow it).
    std::function<void(Event&, Acf::DelegateImplBase* a, Acf::DelegateImplBase* b, Listener& late)> during;
    // The first round shows the effect on the call in progress: a later listener that was removed
    // is skipped, an added one waits. The second round shows the list that remains.
    std::vector<std::string> firstRound;
    std::vector<std::string> secondRound;
  };
  const Case cases[] = {
      {"removes a later one", [](Event& e, auto*, auto* b, Listener&) { e.Remove(b); }, {"A1", "C1"}, {"A2", "C2"}},
      {"removes itself", [](Event& e, auto* a, auto*, Listener&) { e.Remove(a); }, {"A1", "B1", "C1"}, {"B2", "C2"}},
      {"adds one", [](Event& e, auto*, auto*, Listener& late) { e.Add(&late, &Listener::OnEvent); },
       {"A1", "B1", "C1"}, {"A2", "B2", "C2", "L2"}},
      {"clears the list", [](Event& e, auto*, auto*, Listener&) { e.Clear(); }, {"A1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> log;
    Listener a{"A", &log}, b{"B", &log}, cc{"C", &log}, late{"L", &log};
    Event event;
    auto* nodeA = event.Add(&a, &Listener::OnEvent);
    auto* nodeB = event.Add(&b, &Listener::OnEvent);
    event.Add(&cc, &Listener::OnEvent);
    // Keeps the change to the first round; otherwise the second one would change the list again
    // while it is being measured.
    bool done = false;
    // Set after the Add calls, because the nodes it passes on exist only from then.
    a.during = [&] {
      if (done) return;
      done = true;
      c.during(event, nodeA, nodeB, late);
    };
    event.Invoke(1);
    EXPECT_EQ(log, c.firstRound);
    log.clear();
    event.Invoke(2);
    EXPECT_EQ(log, c.secondRound);
  }
}

TEST(Delegate, AListenerRemovedAndDestroyedDuringACallIsNotTouched) {
  std::vector<std::string> log;
  Listener a{"A", &log};
  auto b = std::make_unique<Listener>("B", &log);
  Event event;
  event.Add(&a, &Listener::OnEvent);
  auto* nodeB = event.Add(b.get(), &Listener::OnEvent);
  a.during = [&] {
    // The node goes before the listener it refers to. Invoke is still running at this point and
    // must not go on to B.
    event.Remove(nodeB);
    b.reset();
  };
  event.Invoke(7);
  EXPECT_EQ(log, (std::vector<std::string>{"A7"}));
}

TEST(Delegate, RemoveOnlyFindsItsOwnNodes) {
  std::vector<std::string> log;
  Listener a{"A", &log};
  Event one, two;
  auto* node = one.Add(&a, &Listener::OnEvent);
  // The failed removal must also leave the node subscribed in its own list, which the single "A1"
  // shows.
  EXPECT_FALSE(two.Remove(node));
  two.Invoke(1);
  one.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A1"}));
}

}  // namespace
