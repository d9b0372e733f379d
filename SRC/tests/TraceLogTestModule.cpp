/*
 * Gives the tests C entry points that log, look up the logger and fail at a catch site from inside
 * another module, so that both sides can be compared.
 */
#include "SRC/tests/TraceLogTestModule.h"

#include <stdexcept>

#include "SRC/CatchSite.h"
#include "SRC/TraceLog.h"

extern "C" {

void TraceLogTestModuleLog(const char* message) { TRACE_LOG(TraceLevel::Info, "%s", message); }

void* TraceLogTestModuleLogger() { return CTraceLogHolder::GetLogger(); }

void* TraceLogTestModuleLookupFunction() { return reinterpret_cast<void*>(&CTraceLogHolder::GetLogger); }

bool TraceLogTestModuleFailAtSite(const char* what) {
  return CatchAtSite(CATCH_SITE(nullptr), [&]() -> bool { throw std::runtime_error(what); }, false);
}
}
