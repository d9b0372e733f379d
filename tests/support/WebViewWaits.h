#pragma once
// Waits on what a web view's page does, seen through script round trips:
// `evaluate` runs a script in the page as the program would and answers
// its result as text, dispatching events meanwhile (EvaluateInView of
// tests/support/WebViewScript.h, or the control's own runner). Includes
// GoogleTest: include X11's headers after it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/support/EventWait.h"

namespace Folivex::Test {

using PageEvaluator = std::function<std::string(const std::string& script)>;

namespace WebViewWaitDetail {

inline ::testing::AssertionResult WaitForMark(const PageEvaluator& evaluate, const std::string& mark,
                                              const std::string& setter, const std::string& what) {
  const std::string set = "window." + mark + " = false; " + setter + "; 1";
  const std::string ask = "String(window." + mark + ")";
  evaluate(set);
  const auto ran = WaitFor(
      [&] {
        const std::string seen = evaluate(ask);
        // A document that took the last one's place (a page's own move)
        // has its own timers.
        if (seen == "undefined") evaluate(set);
        return seen == "true";
      },
      what, [&] { return "the mark " + evaluate(ask); });
  if (!ran) return ran;
  return DispatchQueued();
}

}  // namespace WebViewWaitDetail

// A timer of the page set now to run after `delay` has run, and with it the
// page's timers due before (a report scheduled after a change, a form's
// submission, a refresh without delay, a watch's quiet time that began
// before); what they sent the program on the way has been dispatched.
inline ::testing::AssertionResult WaitForPageTimers(const PageEvaluator& evaluate,
                                                    std::chrono::milliseconds delay = {}) {
  return WebViewWaitDetail::WaitForMark(evaluate, "__folivexTimerMark",
                                        "setTimeout(function () { window.__folivexTimerMark = true; }, " +
                                            std::to_string(delay.count()) + ")",
                                        "the page's timers due within " + std::to_string(delay.count()) + " ms");
}

}  // namespace Folivex::Test
