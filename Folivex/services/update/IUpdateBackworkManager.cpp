/*
 * Keeps one replaceable maker function for the whole program and builds update managers through
 * it; without a maker the result is null.
 */
#include "Folivex/services/update/IUpdateBackworkManager.h"

#include <utility>

namespace {

// Created on first use, so a maker can be set even during static initialisation.
UpdateBackworkManagerMaker& Maker() {
  static UpdateBackworkManagerMaker maker;
  return maker;
}

}  // namespace

void SetUpdateBackworkManagerMaker(UpdateBackworkManagerMaker maker) { Maker() = std::move(maker); }

bool HasUpdateBackworkManagerMaker() { return static_cast<bool>(Maker()); }

std::unique_ptr<IUpdateBackworkManager> MakeUpdateBackworkManager(HWND mainWindow) {
  return Maker() ? Maker()(mainWindow) : nullptr;
}
