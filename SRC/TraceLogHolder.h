#pragma once
// How the modules of one process find their one logger.
//
// Each module (the program, every plug-in and engine it loads) links its own
// copy of this code, so a plain static would give each module a logger and a
// file of its own. Instead the first module that logs creates a small shared
// memory object named after the process ("/folivex_tracelog_<pid>_<start>")
// with O_EXCL, so exactly one module wins, builds the logger there and
// publishes it; every other module maps the same object and uses that
// logger. The process start time is part of the name so that an object left
// behind by a crashed process can never be taken for ours when the pid is
// reused. The last module to let go destroys the logger and removes the name.
//
// A process that is killed or crashes never removes its name, so a module
// that builds a new logger first removes the objects of processes that are
// gone (RemoveOrphanedTraceLogObjects).
//
// The same object carries the process's exception handler, which the window
// layer installs once for all modules.

#include <string>

class CTraceLog;
class wxWindow;

// Removes the shared objects "/folivex_tracelog_<pid>_<start>" whose process
// is gone: no process of that pid, or one that started at another time.
void RemoveOrphanedTraceLogObjects();

using TraceExceptionHandlerFn = void (*)(const std::string& text, wxWindow* owner);

// One static object per module; its destructor (run when the module is
// unloaded or the process exits) gives up the module's share of the logger.
class CTraceLogHolder {
 public:
  constexpr CTraceLogHolder() = default;
  ~CTraceLogHolder();
  CTraceLogHolder(const CTraceLogHolder&) = delete;
  CTraceLogHolder& operator=(const CTraceLogHolder&) = delete;

  // The process's logger, found or created on first use. Null when the shared
  // object cannot be made (the next call tries again) and after this module
  // has let go: a record logged by a late static destructor would otherwise
  // build a second logger, and its new file would empty the first.
  static CTraceLog* GetLogger();

  // The handler installed for the whole process; null when none is.
  static TraceExceptionHandlerFn GetExceptionHandler();
  // Installs a handler for the whole process; false when the shared object
  // cannot be made.
  static bool SetExceptionHandler(TraceExceptionHandlerFn handler);
};
