#pragma once
// The wait indicator for an operation that blocks its window: the wait
// cursor, the owner window disabled, and a small borderless box with one line
// of text and, in the threaded form, a progress bar that sweeps until the
// work says how far it is (SetProgress).
//
// Windows live on the user-interface thread only, so the long work moves
// instead: Run executes it on a worker while the user-interface thread keeps
// dispatching events (but runs no idle pass, which would read what the work
// holds), shows the box once the work has outlasted the delay, and returns
// the work's result. A work that throws ends the wait (Close) before Run
// rethrows its exception, so whatever tells the failure stands alone.
//
//   CWaitBox wait(GetMainWindow(), true, 1000);
//   wait.SetText("正在压缩数据库，请稍候……");
//   const bool done = wait.Run([&] { return database.Compact(); });
//   wait.Close();
//
// The immediate form makes its box at once, hidden, for callers that Show
// and Hide it themselves (Hide before a message box; a hidden box's bar does
// not sweep). Both forms stay in force until Close, which the destructor
// calls too. The work must not touch
// windows; SetText, Show and Hide may be called from it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <wx/weakref.h>
#include <wx/window.h>

class CWaitBox {
 public:
  // The text the box shows until SetText gives another.
  static constexpr const char* kDefaultText = "Wait...";
  static constexpr int kTextId = 1001;
  static constexpr int kProgressId = 1002;
  static constexpr int kCancelId = 1003;

  // Sets the wait cursor and disables the owner when it is enabled. The
  // threaded form counts its delay from here.
  CWaitBox(wxWindow* owner, bool threaded = true, int delay = 0);
  ~CWaitBox();
  CWaitBox(const CWaitBox&) = delete;
  CWaitBox& operator=(const CWaitBox&) = delete;

  // The box's line; kept until the box exists. An empty text only drops a
  // kept one.
  void SetText(const std::string& text);
  // Gives the threaded box a "取消" button that calls `cancel` on the
  // user-interface thread, once; the work is to notice and end soon. Set
  // before Run. An empty `cancel` takes the button back (disabled when the
  // box is up already), for a wait that goes on past what can be cancelled.
  void SetCancel(std::function<void()> cancel);
  // The bar shows `done` of `total` from here on instead of sweeping; kept
  // until the box exists. Callable from the work.
  void SetProgress(std::int64_t done, std::int64_t total);
  void Show();
  void Hide();
  // Ends everything: a box not shown yet never shows, the owner is enabled
  // and activated again, the window of the owner's that had the keyboard has
  // it again, the box goes and the cursor is the arrow again.
  void Close();

  template <typename Work>
  std::invoke_result_t<Work&> Run(Work&& work) {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
      RunOnWorker([&work] { work(); });
    } else {
      std::optional<Result> result;
      RunOnWorker([&work, &result] { result.emplace(work()); });
      return std::move(*result);
    }
  }

  // The box's window while it exists.
  wxWindow* GetBox() const;

 private:
  void RunOnWorker(const std::function<void()>& body);
  void CreateBox();
  // Brings the box up to what the callers asked for; user-interface thread.
  void ApplyRequests();
  void SetBusyCursor(bool busy);

  wxWeakRef<wxWindow> owner_;
  // The window that had the keyboard when the owner was disabled: the
  // toolkit takes the keyboard from a disabled window and does not give it
  // back.
  wxWeakRef<wxWindow> focus_;
  bool threaded_;
  bool ownerDisabled_ = false;
  bool busyCursor_ = false;
  bool closed_ = false;
  std::chrono::steady_clock::time_point showAt_;
  wxWeakRef<wxWindow> box_;
  // The text and the bar's value for a box that does not exist yet.
  std::string keptText_;
  std::optional<int> keptShare_;
  std::function<void()> cancel_;

  // Requests from any thread, applied on the user-interface thread.
  std::mutex mutex_;
  std::optional<std::string> textRequest_;
  std::optional<bool> showRequest_;
  // The bar's value in hundredths asked for by SetProgress.
  std::optional<int> shareRequest_;
  bool hidden_ = false;
};
