#pragma once
// Acf::Delegate<void(Args...)>: a list of listeners, each an object and one
// of its member functions, called in the order in which they subscribed
// (the oldest first) with the same arguments.
//
// A listener may add or remove listeners, itself included, while it is being
// called: Invoke walks a snapshot of the list, skips a listener that was
// removed in the meantime, and calls one added in the meantime only from the
// next Invoke on. A removed node stays alive until the walk that holds it
// ends, so its handle is never used after it was freed.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Acf {

// The handle a subscriber keeps to unsubscribe.
class DelegateImplBase {
 public:
  virtual ~DelegateImplBase() = default;

 protected:
  bool removed_ = false;
  template <class>
  friend class Delegate;
};

template <class... Args>
class DelegateImpl final : public DelegateImplBase {
 public:
  explicit DelegateImpl(std::function<void(Args...)> call) : call_(std::move(call)) {}
  void Invoke(Args... args) const { call_(args...); }

 private:
  std::function<void(Args...)> call_;
};

template <class Signature>
class Delegate;

template <class... Args>
class Delegate<void(Args...)> {
 public:
  using Node = DelegateImpl<Args...>;

  Delegate() = default;
  Delegate(const Delegate&) = delete;
  Delegate& operator=(const Delegate&) = delete;
  ~Delegate() { Clear(); }

  template <class T>
  Node* Add(T* object, void (T::*method)(Args...)) {
    auto node = std::make_shared<Node>([object, method](Args... args) { (object->*method)(args...); });
    nodes_.push_back(node);
    return node.get();
  }

  // False when the node is not in this list (another list's, or removed).
  bool Remove(const DelegateImplBase* node) {
    const auto it = std::find_if(nodes_.begin(), nodes_.end(), [node](const auto& n) { return n.get() == node; });
    if (it == nodes_.end()) return false;
    (*it)->removed_ = true;
    nodes_.erase(it);
    return true;
  }

  void Invoke(Args... args) const {
    const std::vector<std::shared_ptr<Node>> snapshot = nodes_;
    for (const auto& node : snapshot)
      if (!node->removed_) node->Invoke(args...);
  }

  void Clear() {
    for (const auto& node : nodes_) node->removed_ = true;
    nodes_.clear();
  }

 private:
  std::vector<std::shared_ptr<Node>> nodes_;  // oldest first
};

}  // namespace Acf
