#include "Platform/ResponsiveWait.h"

#include <chrono>
#include <exception>
#include <future>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

namespace Platform {

void RunKeepingWindowsResponsive(const std::function<void()>& work) {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  // A yield cannot nest: a wait begun by an event of another wait blocks.
  if (!wxThread::IsMain() || !loop || loop->IsYielding()) {
    work();
    return;
  }
  std::promise<void> answered;
  std::future<void> answer = answered.get_future();
  std::thread worker([&] {
    try {
      work();
      answered.set_value();
    } catch (...) {
      answered.set_exception(std::current_exception());
    }
    wxWakeUpIdle();
  });
  constexpr auto kLook = std::chrono::milliseconds(10);
  while (answer.wait_for(kLook) != std::future_status::ready) {
    loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
    // A yield that leaves out some events runs none of the program's own
    // queue (posted messages, calls after): they are run here.
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
  }
  worker.join();
  answer.get();
}

}  // namespace Platform
