#pragma once
// A view's handle on its subscription to a database event of the system
// manager. Views keep one per event and remove it when they are destroyed or
// subscribe again, so no listener outlives its view. A token that outlives
// the manager (a window deleted after it at the program's end) removes
// nothing.

#include <memory>

namespace Acf {
class DelegateImplBase;
}

class CSysManager;

class ListenerToken {
 public:
  ListenerToken() = default;
  ListenerToken(CSysManager* manager, const Acf::DelegateImplBase* node, int kind);
  ListenerToken(const ListenerToken&) = delete;
  ListenerToken& operator=(const ListenerToken&) = delete;
  ListenerToken(ListenerToken&& other) noexcept { *this = static_cast<ListenerToken&&>(other); }
  ListenerToken& operator=(ListenerToken&& other) noexcept;
  ~ListenerToken() { Remove(); }

  // Takes the subscription out of the manager's list; a token without one
  // does nothing.
  void Remove();
  bool IsSet() const { return node_ != nullptr; }

 private:
  CSysManager* manager_ = nullptr;
  std::weak_ptr<const void> managerAlive_;
  const Acf::DelegateImplBase* node_ = nullptr;
  int kind_ = 0;
};
