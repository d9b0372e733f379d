/*
 * Copies a picture into a native surface and hands that to GDK as the window's repeating
 * background pattern.
 */
#include "Folivex/ui/WindowBackdrop.h"

#include <gtk/gtk.h>

#include <wx/image.h>
#include <wx/toplevel.h>

bool SetBackdropPicture(wxTopLevelWindow* window, const wxImage& picture) {
  GtkWidget* widget = window ? window->GetHandle() : nullptr;
  if (!widget || !picture.IsOk()) return false;
  // The GdkWindow exists only once the widget is realized, and this is called before the window is
  // shown.
  gtk_widget_realize(widget);
  GdkWindow* native = gtk_widget_get_window(widget);
  if (!native) return false;
  const int width = picture.GetWidth();
  const int height = picture.GetHeight();
  cairo_surface_t* surface = gdk_window_create_similar_surface(native, CAIRO_CONTENT_COLOR, width, height);
  // The pixbuf borrows the image's own bytes, tightly packed RGB: a row of 100 pixels takes 300
  // bytes. It is released below, while `picture` is still alive.
  GdkPixbuf* pixels = gdk_pixbuf_new_from_data(picture.GetData(), GDK_COLORSPACE_RGB, FALSE, 8, width, height,
                                                width * 3, nullptr, nullptr);
  cairo_t* drawing = cairo_create(surface);
  gdk_cairo_set_source_pixbuf(drawing, pixels, 0, 0);
  cairo_paint(drawing);
  cairo_destroy(drawing);
  g_object_unref(pixels);
  // On X11 a repeated pattern of a server-side surface becomes the window's
  // background pixmap, which the server paints on every exposure itself.
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_pattern(native, pattern);
  G_GNUC_END_IGNORE_DEPRECATIONS
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(surface);
  return true;
}
