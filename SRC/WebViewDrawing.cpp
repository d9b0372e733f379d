#include "SRC/WebViewDrawing.h"

#include <cstdlib>

void DrawWebPagesWithoutCompositing() { setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0); }
