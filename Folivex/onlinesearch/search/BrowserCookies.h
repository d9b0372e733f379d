#pragma once
// The cookies a browser view holds for an address, as the request header
// the program sends there itself. They come from the view's own cookie
// store, so a post the program makes for a page carries the session the
// user has with that site, and nothing the site did not set for that
// address.

#include <string>

class wxWebView;

// "Cookie: a=1; b=2\r\n", or empty when the store has none for the address
// or does not answer within a few seconds. Waits for the store, dispatching
// events: never call it from inside a browser callback.
std::string CookieHeaderFor(wxWebView* view, const std::string& url);
