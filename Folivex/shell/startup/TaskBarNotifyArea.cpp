#include "Folivex/shell/startup/TaskBarNotifyArea.h"

#include <wx/bmpbndl.h>
#include <wx/icon.h>
#include <wx/taskbar.h>

namespace {

class CTaskBarNotifyArea : public INotifyArea {
 public:
  ~CTaskBarNotifyArea() override {
    if (icon_) icon_->Destroy();
  }

  bool Notify(NotifyOperation operation, const NotifyIconData& data) override {
    if (!wxTaskBarIcon::IsAvailable()) return false;
    data_ = data;
    if (operation == NotifyOperation::Delete) return !icon_ || icon_->RemoveIcon();
    if (!icon_) CreateIcon();
    if (data.flags & NIF_TIP) tip_ = wxString::FromUTF8(data.tip.c_str());
    return data.icon && icon_->SetIcon(*data.icon, tip_);
  }

 private:
  void CreateIcon() {
    icon_ = new wxTaskBarIcon();
    // The toolkit reports a click on the icon as the icon's activation, a
    // left-down alone; no left-up ever follows. The owner hears the whole
    // click, down and up: a window brought back on the up (the task tip
    // minimised there) came back never.
    icon_->Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) {
      Report(WM_LBUTTONDOWN);
      Report(WM_LBUTTONUP);
    });
    BindAction(wxEVT_TASKBAR_LEFT_DCLICK, WM_LBUTTONDBLCLK);
    BindAction(wxEVT_TASKBAR_RIGHT_DOWN, WM_RBUTTONDOWN);
    BindAction(wxEVT_TASKBAR_RIGHT_UP, WM_RBUTTONUP);
  }

  void BindAction(const wxEventTypeTag<wxTaskBarIconEvent>& action, LPARAM mouseMessage) {
    icon_->Bind(action, [this, mouseMessage](wxTaskBarIconEvent&) { Report(mouseMessage); });
  }

  void Report(LPARAM mouseMessage) const {
    if (data_.flags & NIF_MESSAGE) PostMessage(data_.window, data_.callbackMessage, data_.id, mouseMessage);
  }

  wxTaskBarIcon* icon_ = nullptr;
  NotifyIconData data_;
  wxString tip_;
};

}  // namespace

std::unique_ptr<INotifyArea> CreateTaskBarNotifyArea() { return std::make_unique<CTaskBarNotifyArea>(); }
