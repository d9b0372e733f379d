#pragma once
// CPageKeyboard: the keyboard of a browser view. The toolkit gives a focus
// meant for the view to the scrolled frame around the browser, which passes
// no key on, so the page got nothing typed after a SetFocus. Here such a
// focus goes on to the browser itself, and the toolkit still counts the view
// as the window with the keyboard (its focus events and FindFocus) while the
// browser has it, also after a click into the page.
//
// The keys may be held: while a page loads, keys aimed at the browser would
// go to the page that is leaving or to none. Held keys are kept, presses and
// releases in the order typed, and given to the browser when released, after
// any key the browser got before; a failed load releases them too.
//
//   keyboard.Hold();        // the new page is asked for
//   ...                     // its script has put the caret where it belongs
//   keyboard.Release();     // the keys typed meanwhile arrive there
// User-interface thread only.

#include <vector>

class wxWebView;
typedef union _GdkEvent GdkEvent;

class CPageKeyboard {
 public:
  explicit CPageKeyboard(wxWebView* view);
  ~CPageKeyboard();
  CPageKeyboard(const CPageKeyboard&) = delete;
  CPageKeyboard& operator=(const CPageKeyboard&) = delete;

  void Hold() { holding_ = true; }
  void Release();
  bool IsHolding() const { return holding_; }

 private:
  // The toolkit's focus arrived at the frame around the browser.
  void OnFrameFocusIn();
  void OnBrowserFocus(bool in);
  // True when the key was kept.
  bool OnKey(GdkEvent* event);

  wxWebView* view_;
  bool holding_ = false;
  std::vector<GdkEvent*> held_;
};
