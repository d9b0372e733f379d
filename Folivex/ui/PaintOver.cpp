#include "Folivex/ui/PaintOver.h"

#include <wx/window.h>
// The drawing context's header asks the build settings without including them.
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <gtk/gtk.h>

namespace {

using Drawing = std::function<void(wxDC&)>;

// Connected after the toolkit's own handler, so it draws on top of the
// window's painting, clipped to the part being painted.
gboolean OnDraw(GtkWidget*, cairo_t* cairo, gpointer data) {
  if (wxGraphicsContext* context = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cairo)) {
    wxGCDC dc(context);
    (*static_cast<Drawing*>(data))(dc);
  }
  return FALSE;
}

void FreeDrawing(gpointer data, GClosure*) { delete static_cast<Drawing*>(data); }

}  // namespace

void PaintOver(wxWindow* window, std::function<void(wxDC&)> draw) {
  if (!window || !window->m_wxwindow || !draw) return;
  g_signal_connect_data(window->m_wxwindow, "draw", G_CALLBACK(OnDraw), new Drawing(std::move(draw)), FreeDrawing,
                        G_CONNECT_AFTER);
}
