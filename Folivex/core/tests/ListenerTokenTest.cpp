#include "Folivex/core/ListenerToken.h"

#include "Folivex/core/SysManager.h"

#include <gtest/gtest.h>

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
