/*
 * Sets two environment defaults; the final 0 keeps existing values.
 */
#include "SRC/WebViewDrawing.h"

#include <cstdlib>

void ChooseWebViewDrawing() {
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  setenv("GTK_OVERLAY_SCROLLING", "0", 0);
}
