#include "Folivex/core/ListenerToken.h"

#include "Folivex/core/SysManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

struct View {
  int opened = 0;
  void OnOpened(IUserTable*) { ++opened; }
};

}  // namespace

TEST(ListenerToken, RemovesItsSubscriptionOnceAndOnDestruction) {
  CSysManager manager;
  View view;
  ListenerToken first(&manager, manager.AddListener(kDatabaseOpened, &view, &View::OnOpened), kDatabaseOpened);
  {
    ListenerToken second(&manager, manager.AddListener(kDatabaseOpened, &view, &View::OnOpened),
                         kDatabaseOpened);
    manager.ReplaceDatabase(nullptr);
    EXPECT_EQ(view.opened, 2);
  }
  // The second token went out of scope and took its subscription with it.
  manager.ReplaceDatabase(nullptr);
  EXPECT_EQ(view.opened, 3);

  first.Remove();
  EXPECT_FALSE(first.IsSet());
  first.Remove();  // a removed token does nothing
  manager.ReplaceDatabase(nullptr);
  EXPECT_EQ(view.opened, 3);
}

TEST(ListenerToken, MovedTokenOwnsTheSubscription) {
  CSysManager manager;
  View view;
  ListenerToken moved;
  {
    ListenerToken original(&manager, manager.AddListener(kDatabaseOpened, &view, &View::OnOpened),
                           kDatabaseOpened);
    moved = std::move(original);
  }
  manager.ReplaceDatabase(nullptr);
  EXPECT_EQ(view.opened, 1);
}

// A window whose deletion waits for the last events may go after the manager
// at the program's end: its token then has nothing to take out.
TEST(ListenerToken, ATokenOutlivingItsManagerLeavesItAlone) {
  View view;
  ListenerToken token;
  // The manager lives in memory of the test's own, which still reads as
  // garbage after it is gone.
  alignas(CSysManager) std::byte place[sizeof(CSysManager)];
  auto* manager = new (place) CSysManager;
  token = ListenerToken(manager, manager->AddListener(kDatabaseOpened, &view, &View::OnOpened), kDatabaseOpened);
  manager->~CSysManager();
  for (std::size_t i = 0; i < sizeof place; ++i) place[i] = static_cast<std::byte>(i * 37 + 11);
  token.Remove();
  EXPECT_FALSE(token.IsSet());
}
