#pragma once
// Live objects that a page address names. The record editor and the format
// preview put the record they show into their page's address; a page (or
// anything that can make the browser load an address) could write any
// number there, so the address carries a random token of this table, never
// an object's address. The view that shows an object registers it and
// revokes it when it moves on; a revoked or made-up token finds nothing.
//
//   const std::uint32_t token = CLiveObjectTable::Instance().Register(record);
//   ... CLiveObjectTable::Instance().Find(token) ...
//   CLiveObjectTable::Instance().Revoke(record);
//
// The table holds a reference to each object, so a token never outlives its
// object.

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "Platform/ComPtr.h"

class CLiveObjectTable {
 public:
  static CLiveObjectTable& Instance();

  // The object's token; the same object registered again keeps its token.
  // Never 0. A null object gets 0 and is not registered.
  std::uint32_t Register(IUnknown* object);
  void Revoke(IUnknown* object);
  // Null for 0, unknown and revoked tokens.
  CComPtr<IUnknown> Find(std::uint32_t token) const;

 private:
  mutable std::mutex lock_;
  std::unordered_map<std::uint32_t, CComPtr<IUnknown>> objects_;
};
