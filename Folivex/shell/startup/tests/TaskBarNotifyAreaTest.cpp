// The tray icon on the desktop's real notification area. A test display may
// have none (Xvfb has no tray): the record then refuses, and shows nothing.
#include "Folivex/shell/startup/TaskBarNotifyArea.h"

#include <wx/artprov.h>
#include <wx/taskbar.h>

#include <gtest/gtest.h>

namespace {

TEST(TaskBarNotifyArea, IconShowsWhereThereIsATray) {
  const wxIcon icon = wxArtProvider::GetIcon(wxART_INFORMATION);
  CTrayIcon tray(CreateTaskBarNotifyArea());
  const bool available = wxTaskBarIcon::IsAvailable();
  EXPECT_EQ(tray.SetIcon(&icon, "Folivex后台任务"), available);
  EXPECT_EQ(tray.IsShown(), available);
  tray.Remove();
  EXPECT_FALSE(tray.IsShown());
}

}  // namespace
