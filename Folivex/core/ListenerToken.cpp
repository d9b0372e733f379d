/*
 * Ties one subscription to one owner: moving hands it over, and removal happens at most once.
 */
#include "Folivex/core/ListenerToken.h"

#include "Folivex/core/SysManager.h"

ListenerToken::ListenerToken(CSysManager* manager, const Acf::DelegateImplBase* node, int kind)
    : manager_(manager), managerAlive_(manager ? manager->Lifetime() : std::weak_ptr<const void>()), node_(node),
      kind_(kind) {}

ListenerToken& ListenerToken::operator=(ListenerToken&& other) noexcept {
  if (this != &other) {
    // The subscription held so far must go first, or nothing could remove it later.
    Remove();
    manager_ = other.manager_;
    managerAlive_ = std::move(other.managerAlive_);
    node_ = other.node_;
    kind_ = other.kind_;
    other.node_ = nullptr;
    other.kind_ = 0;
  }
  return *this;
}

void ListenerToken::Remove() {
  if (!node_) return;
  // The expired check comes before manager_ is used, since the raw pointer may dangle.
  if (manager_ && !managerAlive_.expired()) manager_->RemoveListener(kind_, node_);
  node_ = nullptr;
  kind_ = 0;
}
