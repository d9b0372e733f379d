#pragma once
// The registration of the program's page scheme with the browser. WebKit
// takes a scheme once per process and sends its requests to the view it was
// registered on, so one hidden web view made at the first Register answers
// for every view of the process; it lives until the program's end (the
// application's exit), and Unregister only makes it answer nothing.
//
//   CWebProtocolFilter filter;           // the application's
//   filter.Register("folivex");          // start-up
//   ...
//   filter.Unregister();                 // exit
//
// Requests run inside WebKit's callback on the user-interface thread
// (StartDisposal): no dialog or nested event loop may run there; failures
// that escape a handler are shown after the callback has returned.

#include <string>

#include "Platform/ComBase.h"

class CWebProtocolFilter {
 public:
  CWebProtocolFilter() = default;
  ~CWebProtocolFilter();
  CWebProtocolFilter(const CWebProtocolFilter&) = delete;
  CWebProtocolFilter& operator=(const CWebProtocolFilter&) = delete;

  // Serves `scheme` from now on, installing the window-bound page handlers
  // (icons, thumbnails) and the screen resolution the style sheets use.
  // E_INVALIDARG for an empty scheme, E_FAIL when no web view can be made.
  HRESULT Register(const std::string& scheme);
  // The scheme's requests get no page from now on. S_OK also when not
  // registered.
  HRESULT Unregister();

  bool IsRegistered() const { return registered_; }

 private:
  std::string scheme_;
  bool registered_ = false;
};
