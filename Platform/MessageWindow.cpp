#include "Platform/MessageWindow.h"

#include <map>

namespace Platform {
namespace {

// Windows live on the user-interface thread only, so this needs no lock.
std::map<const wxWindow*, MessageWindow*>& Attached() {
  static std::map<const wxWindow*, MessageWindow*> attached;
  return attached;
}

}  // namespace

MessageWindow::MessageWindow(wxWindow* window, Handler handler)
    : window_(window), handler_(std::move(handler)) {
  Attached()[window_] = this;
  window_->Bind(wxEVT_DESTROY, &MessageWindow::OnDestroy, this);
}

MessageWindow::MessageWindow(wxWindow* window, int number, Handler handler)
    : MessageWindow(window, std::move(handler)) {
  RegisterWindow(number, GetSafeHwnd());
}

MessageWindow::~MessageWindow() {
  if (window_) window_->Unbind(wxEVT_DESTROY, &MessageWindow::OnDestroy, this);
  Release();
}

HWND MessageWindow::FromWindow(const wxWindow* window) {
  auto it = Attached().find(window);
  return it == Attached().end() ? HWND() : it->second->GetSafeHwnd();
}

LRESULT MessageWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return handler_ ? handler_(message, wParam, lParam) : 0;
}

void MessageWindow::OnDestroy(wxWindowDestroyEvent& event) {
  event.Skip();
  // Children's destroy events do not travel up, but be sure it is ours.
  if (event.GetEventObject() == window_) Release();
}

void MessageWindow::Release() {
  Detach();
  if (!window_) return;
  auto it = Attached().find(window_);
  if (it != Attached().end() && it->second == this) Attached().erase(it);
  window_ = nullptr;
}

}  // namespace Platform
