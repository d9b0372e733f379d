#include "Folivex/library/views/LibraryToolHooks.h"

#include <utility>

namespace {

LibraryToolHooks& Hooks() {
  static LibraryToolHooks hooks;
  return hooks;
}

}  // namespace

void SetLibraryToolHooks(LibraryToolHooks hooks) { Hooks() = std::move(hooks); }

const LibraryToolHooks& GetLibraryToolHooks() { return Hooks(); }
