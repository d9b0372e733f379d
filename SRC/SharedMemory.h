#pragma once
// CSharedMemory: a named shared memory that another program publishes and
// this one only opens: the word-processor add-in's channel "IFvCall4" is
// the one user. The object's name is followed by "__Mapping__", as the
// publisher names it.

#include <string>

#include "Platform/KernelObjects.h"

class CSharedMemory {
 public:
  explicit CSharedMemory(std::string name) : name_(std::move(name)) {}
  ~CSharedMemory() { Close(); }
  CSharedMemory(const CSharedMemory&) = delete;
  CSharedMemory& operator=(const CSharedMemory&) = delete;

  // Opens the mapping; does nothing when it is open already. `create` makes
  // a mapping of `size` bytes when none exists; the callers here only open.
  // False only when the mapping cannot be had.
  bool Open(bool create = false, std::size_t size = 1024);
  void Close();
  // The mapped bytes and their number; null while closed.
  const unsigned char* View() const { return mapping_.Data(); }
  unsigned char* MutableView() { return mapping_.Data(); }
  std::size_t Size() const { return mapping_.Size(); }

 private:
  std::string name_;
  Platform::CFileMapping mapping_;
};
