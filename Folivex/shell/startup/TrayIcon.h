#pragma once
// The notification-area icon record of a window: one icon (id 100) with a tip
// and a callback message that reports mouse actions on the icon to the
// window as (icon id, mouse message). The record decides what to ask of the
// notification area (add, modify, delete) and keeps whether an icon shows;
// the area itself is an interface, so that the record works and is tested
// where there is no notification area at all.
//
//   CTrayIcon m_tray{CreateTaskBarNotifyArea()};
//   m_tray.SetNotifyWindow(m_messages.GetSafeHwnd(), WM_USER + 257);
//   m_tray.SetIcon(&m_icon, "Folivex后台任务");
//   ...
//   m_tray.Remove();

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/WindowMessages.h"

class wxIcon;

// What the record asks of the notification area.
enum class NotifyOperation { Add, Modify, Delete };

inline constexpr std::uint32_t NIF_MESSAGE = 0x1;
inline constexpr std::uint32_t NIF_ICON = 0x2;
inline constexpr std::uint32_t NIF_TIP = 0x4;

// Mouse messages in the callback's lParam.
inline constexpr LPARAM WM_LBUTTONDOWN = 0x0201;
inline constexpr LPARAM WM_LBUTTONUP = 0x0202;
inline constexpr LPARAM WM_LBUTTONDBLCLK = 0x0203;
inline constexpr LPARAM WM_RBUTTONDOWN = 0x0204;
inline constexpr LPARAM WM_RBUTTONUP = 0x0205;

struct NotifyIconData {
  HWND window;
  std::uint32_t id = 100;
  std::uint32_t flags = 0;
  UINT callbackMessage = 0;
  const wxIcon* icon = nullptr;
  std::string tip;  // at most kTipLength characters
};

class INotifyArea {
 public:
  virtual ~INotifyArea() = default;
  // False when the area refused.
  virtual bool Notify(NotifyOperation operation, const NotifyIconData& data) = 0;
};

class CTrayIcon {
 public:
  // The tip field holds 128 characters with its terminator.
  static constexpr std::size_t kTipLength = 127;

  explicit CTrayIcon(std::unique_ptr<INotifyArea> area);
  ~CTrayIcon();
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  bool SetNotifyWindow(HWND window, UINT callbackMessage);
  // With an icon: adds it when none shows, else changes it. With null: deletes
  // a shown icon; true when none shows. A null tip leaves the tip alone.
  bool SetIcon(const wxIcon* icon, const char* tip);
  // Deletes a shown icon; nothing when none shows.
  void Remove();
  bool IsShown() const { return data_.icon != nullptr; }

 private:
  std::uint32_t MessageFlag() const;

  std::unique_ptr<INotifyArea> area_;
  NotifyIconData data_;
};

// The first kTipLength characters of a tip, never splitting one.
std::string CutTrayTip(std::string_view tip);
