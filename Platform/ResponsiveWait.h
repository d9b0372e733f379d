#pragma once
// A blocking call made from the user-interface thread that must not freeze
// the windows: a call to another process that may answer late or never.

#include <functional>

namespace Platform {

// Runs `work` to its end and lets any exception of it out here. On the
// user-interface thread inside a running event loop the work runs on a
// thread of its own while the loop goes on painting, running its timers and
// handling what other threads send and post; the user's input waits for the
// answer, so no command starts over the one that waits. Anywhere else, and
// inside a wait of this kind, the work runs at once on the caller's thread.
void RunKeepingWindowsResponsive(const std::function<void()>& work);

}  // namespace Platform
