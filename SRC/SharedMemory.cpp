/*
 * Passes opening and closing on to the mapping member; `size` matters only when creating.
 */
#include "SRC/SharedMemory.h"

bool CSharedMemory::Open(bool create, std::size_t size) {
  if (mapping_.IsOpen()) return true;
  const std::string name = name_ + "__Mapping__";
  return create ? mapping_.Create(name, size) : mapping_.Open(name);
}

void CSharedMemory::Close() { mapping_.Close(); }
