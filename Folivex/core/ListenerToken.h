#pragma once
// A view's handle on its subscription to a database event of the system
// manager. Views keep one per event and remove it when they are destroyed or
// subscribe again, so no listener outlives its view.

namespace Acf {
class DelegateImplBase;
}

class CSysManager;

class ListenerToken {
 public:
  ListenerToken() = default;
  ListenerToken(CSysManager* manager, const Acf::DelegateImplBase* node, int kind)
      : manager_(manager), node_(node), kind_(kind) {}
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
  const Acf::DelegateImplBase* node_ = nullptr;
  int kind_ = 0;
};
