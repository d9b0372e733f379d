/*
 * Hands out random 32-bit tokens for COM objects and resolves them again. Register and Revoke
 * first reduce the pointer to the object's identity, then work under the lock that Find also
 * takes.
 */
#include "Folivex/recordview/pages/LiveObjectTable.h"

#include "SRC/RandomToken.h"

CLiveObjectTable& CLiveObjectTable::Instance() {
  static CLiveObjectTable table;
  return table;
}

namespace {

// Two interfaces of one object are one entry: compare the objects' IUnknown.
CComPtr<IUnknown> Identity(IUnknown* object) {
  CComPtr<IUnknown> identity;
  if (object) object->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(&identity));
  return identity;
}

}  // namespace

std::uint32_t CLiveObjectTable::Register(IUnknown* unknown) {
  const CComPtr<IUnknown> object = Identity(unknown);
  if (!object) return 0;
  std::lock_guard guard(lock_);
  for (const auto& [token, held] : objects_)
    if (held.Get() == object) return token;
  std::uint32_t token = 0;
  // Draws again on 0, the answer for a null object, and on a token in use, for which emplace would
  // not store the new object.
  do {
    token = RandomToken32();
  } while (token == 0 || objects_.contains(token));
  objects_.emplace(token, object);
  return token;
}

void CLiveObjectTable::Revoke(IUnknown* unknown) {
  const CComPtr<IUnknown> object = Identity(unknown);
  if (!object) return;
  std::lock_guard guard(lock_);
  std::erase_if(objects_, [&object](const auto& entry) { return entry.second.Get() == object.Get(); });
}

CComPtr<IUnknown> CLiveObjectTable::Find(std::uint32_t token) const {
  std::lock_guard guard(lock_);
  const auto it = objects_.find(token);
  // The returned pointer holds its own reference, so a Revoke right afterwards does not destroy
  // the object under the caller.
  return it == objects_.end() ? CComPtr<IUnknown>() : it->second;
}
