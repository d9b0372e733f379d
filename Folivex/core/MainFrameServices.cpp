/*
 * Keeps a single unowned pointer that the setter replaces and the getter returns.
 */
#include "Folivex/core/MainFrameServices.h"

namespace {

IMainFrameServices* g_services = nullptr;

}  // namespace

IMainFrameServices* GetMainFrameServices() { return g_services; }

void SetMainFrameServices(IMainFrameServices* services) { g_services = services; }
