#pragma once
// The desktop's notification area behind CTrayIcon: one taskbar icon whose
// mouse actions are posted to the record's window as its callback message.
// Without a notification area (no tray on the desktop) every request is
// refused, and the record shows no icon.

#include <memory>

#include "Folivex/shell/startup/TrayIcon.h"

std::unique_ptr<INotifyArea> CreateTaskBarNotifyArea();
