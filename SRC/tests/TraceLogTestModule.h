#pragma once
// A second module of the test process, with its own copy of the logger code.

#include <string>

extern "C" {
void TraceLogTestModuleLog(const char* message);
// The logger this module found, and the address of this module's copy of
// the lookup: different from the program's copy, or the test would prove
// nothing.
void* TraceLogTestModuleLogger();
void* TraceLogTestModuleLookupFunction();
// Runs a body that throws std::runtime_error(what) at a catch site of this
// module; returns the site's result (false).
bool TraceLogTestModuleFailAtSite(const char* what);
}
