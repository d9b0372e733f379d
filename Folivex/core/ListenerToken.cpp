#include "Folivex/core/ListenerToken.h"

#include "Folivex/core/SysManager.h"

ListenerToken& ListenerToken::operator=(ListenerToken&& other) noexcept {
  if (this != &other) {
    Remove();
    manager_ = other.manager_;
    node_ = other.node_;
    kind_ = other.kind_;
    other.node_ = nullptr;
    other.kind_ = 0;
  }
  return *this;
}

void ListenerToken::Remove() {
  if (!node_) return;
  if (manager_) manager_->RemoveListener(kind_, node_);
  node_ = nullptr;
  kind_ = 0;
}
