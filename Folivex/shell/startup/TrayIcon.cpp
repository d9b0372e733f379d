/*
 * Turns a window's wishes into add, modify and delete requests to the notification area.
 * data_.icon doubles as the record of whether an icon shows, so it is cleared after a delete and
 * after a refused request, and the next SetIcon then adds. SetNotifyWindow only stores its values;
 * the next request carries them.
 */
#include "Folivex/shell/startup/TrayIcon.h"

CTrayIcon::CTrayIcon(std::unique_ptr<INotifyArea> area) : area_(std::move(area)) {}

CTrayIcon::~CTrayIcon() { Remove(); }

bool CTrayIcon::SetNotifyWindow(HWND window, UINT callbackMessage) {
  data_.window = window;
  data_.callbackMessage = callbackMessage;
  return true;
}

// Asks for callbacks only when both a window and a message are set.
std::uint32_t CTrayIcon::MessageFlag() const {
  return data_.callbackMessage != 0 && data_.window ? NIF_MESSAGE : 0;
}

bool CTrayIcon::SetIcon(const wxIcon* icon, const char* tip) {
  const std::uint32_t tipFlag = tip ? NIF_TIP : 0;
  if (tip) data_.tip = CutTrayTip(tip);
  if (!icon) {
    if (!IsShown()) return true;
    data_.flags = tipFlag | MessageFlag();
    const bool done = area_->Notify(NotifyOperation::Delete, data_);
    data_.icon = nullptr;
    return done;
  }
  const NotifyOperation operation = IsShown() ? NotifyOperation::Modify : NotifyOperation::Add;
  data_.icon = icon;
  data_.flags = NIF_ICON | tipFlag | MessageFlag();
  if (!area_->Notify(operation, data_)) {
    data_.icon = nullptr;
    return false;
  }
  return true;
}

void CTrayIcon::Remove() {
  if (!IsShown()) return;
  data_.flags = MessageFlag();
  area_->Notify(NotifyOperation::Delete, data_);
  data_.icon = nullptr;
}

std::string CutTrayTip(std::string_view tip) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < tip.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) belong to the character before: 130 characters of three
    // bytes are cut at byte 381.
    if ((static_cast<unsigned char>(tip[i]) & 0xC0) == 0x80) continue;
    if (++characters > CTrayIcon::kTipLength) return std::string(tip.substr(0, i));
  }
  return std::string(tip);
}
