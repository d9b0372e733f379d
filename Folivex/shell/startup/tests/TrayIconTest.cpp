/*
 * Checks which add, modify and delete requests CTrayIcon sends to a notification area, without
 * needing a desktop. A fake area copies each request into a vector owned by the test and gives a
 * fixed answer, so a test can compare what was sent with what the record then claims to show. The
 * vector must outlive the tray, because the fake holds only a reference to it. The tip's
 * shortening is also tested directly.
 */
#include "Folivex/shell/startup/TrayIcon.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Call {
  NotifyOperation operation;
  NotifyIconData data;
};

class FakeNotifyArea : public INotifyArea {
 public:
  explicit FakeNotifyArea(std::vector<Call>& calls, bool accept = true) : calls_(calls), accept_(accept) {}
  bool Notify(NotifyOperation operation, const NotifyIconData& data) override {
    calls_.push_back({operation, data});
    // A refused request has been recorded too, so the refusal test can count attempts.
    return accept_;
  }

 private:
  std::vector<Call>& calls_;
  bool accept_;
};

// Any icon will do: the record only passes it on.
const wxIcon* const kIcon = reinterpret_cast<const wxIcon*>(0x1000);
// Differs from kIcon so that Modify can be seen to carry the new icon. Neither address points at
// an object, so nothing may dereference them.
const wxIcon* const kOtherIcon = reinterpret_cast<const wxIcon*>(0x2000);

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(TrayIcon, AddsThenModifiesThenDeletes) {
  std::vector<Call> calls;
  CTrayIcon tray(std::make_unique<FakeNotifyArea>(calls));
  EXPECT_TRUE(tray.SetNotifyWindow(HWND(42), WM_USER + 257));

  ASSERT_TRUE(tray.SetIcon(kIcon, Repeat("后", 300).c_str()));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].operation, NotifyOperation::Add);
  EXPECT_EQ(calls[0].data.flags, NIF_ICON | NIF_TIP | NIF_MESSAGE);
  EXPECT_EQ(calls[0].data.id, 100u);
  EXPECT_EQ(calls[0].data.callbackMessage, WM_USER + 257);
  // The cut counts characters, not bytes: 300 three-byte characters become 127, which is 381
  // bytes.
  EXPECT_EQ(calls[0].data.tip, Repeat("后", 127));
  EXPECT_TRUE(tray.IsShown());

  ASSERT_TRUE(tray.SetIcon(kOtherIcon, nullptr));
  EXPECT_EQ(calls[1].operation, NotifyOperation::Modify);
  // A null tip drops NIF_TIP from the flags, while the window set earlier keeps NIF_MESSAGE in
  // them.
  EXPECT_EQ(calls[1].data.flags, NIF_ICON | NIF_MESSAGE);
  EXPECT_EQ(calls[1].data.icon, kOtherIcon);

  EXPECT_TRUE(tray.SetIcon(nullptr, nullptr));
  EXPECT_EQ(calls[2].operation, NotifyOperation::Delete);
  EXPECT_FALSE(tray.IsShown());
  // Nothing shows: nothing to delete, and still a success.
  EXPECT_TRUE(tray.SetIcon(nullptr, "x"));
  EXPECT_EQ(calls.size(), 3u);
}

TEST(TrayIcon, RemovingTwiceDeletesOnce) {
  std::vector<Call> calls;
  {
    CTrayIcon tray(std::make_unique<FakeNotifyArea>(calls));
    tray.SetIcon(kIcon, "Folivex后台任务");
    EXPECT_EQ(calls.back().data.flags, NIF_ICON | NIF_TIP);  // no window: no callback
    tray.Remove();
    tray.Remove();
  }
  // Counted after the block, so the destructor is covered too: one Add and one Delete in all.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].operation, NotifyOperation::Delete);
}

TEST(TrayIcon, RefusedIconCountsAsNotShown) {
  std::vector<Call> calls;
  CTrayIcon tray(std::make_unique<FakeNotifyArea>(calls, false));
  EXPECT_FALSE(tray.SetIcon(kIcon, "tip"));
  EXPECT_FALSE(tray.IsShown());
  // The next try adds again rather than modifying an icon that never came.
  tray.SetIcon(kIcon, "tip");
  EXPECT_EQ(calls.back().operation, NotifyOperation::Add);
  tray.Remove();
  EXPECT_EQ(calls.size(), 2u);
}

TEST(TrayIcon, TipIsCutByCharacters) {
  EXPECT_EQ(CutTrayTip(std::string(300, 'a')), std::string(127, 'a'));
  EXPECT_EQ(CutTrayTip("短"), "短");
  // 126 letters and two characters make 128, so only the last character goes and "文" stays whole.
  EXPECT_EQ(CutTrayTip(std::string(126, 'a') + "文字"), std::string(126, 'a') + "文");
}

}  // namespace
