/*
 * Keeps one set of window hooks for the program; setting it replaces all hooks together.
 */
#include "Folivex/services/AppealWindowHooks.h"

namespace {

AppealWindowHooks& Hooks() {
  static AppealWindowHooks hooks;
  return hooks;
}

}  // namespace

void SetAppealWindowHooks(AppealWindowHooks hooks) { Hooks() = std::move(hooks); }

const AppealWindowHooks& GetAppealWindowHooks() { return Hooks(); }
