#include "tests/support/WindowScreenshot.h"

#include "tests/support/TempProgramFolder.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <chrono>
#include <cstring>

namespace Folivex::Test {
namespace {

// The window's pixels from its top-level window's own X surface, so that
// nothing else on the screen can show in them; the caller owns the result.
GdkPixbuf* ReadPixels(wxWindow* window) {
  if (!window) return nullptr;
  wxWindow* top = wxGetTopLevelParent(window);
  if (!top) return nullptr;
  top->Raise();
  top->Refresh();
  // What is queued (layout, painting) runs first. GTK paints on its frame
  // clock, which no pending event announces: a window shown a moment ago
  // (an edit box) appears only at its next frame, so a few frames pass too.
  const auto frames = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while ((wxTheApp->Pending() || std::chrono::steady_clock::now() < frames) && std::chrono::steady_clock::now() < limit) {
    if (wxTheApp->Pending())
      wxTheApp->Dispatch();
    else
      wxTheApp->Yield(true);
    top->Update();
  }
  window->Update();
  GdkWindow* surface = gtk_widget_get_window(static_cast<GtkWidget*>(top->GetHandle()));
  if (!surface) return nullptr;
  gdk_display_sync(gdk_window_get_display(surface));
  // The window's place inside its top-level window.
  const wxPoint offset = window == top ? wxPoint() : window->GetScreenPosition() - top->GetScreenPosition();
  const wxSize size = window->GetSize();
  return gdk_pixbuf_get_from_window(surface, offset.x, offset.y, size.x, size.y);
}

}  // namespace

wxImage CaptureWindow(wxWindow* window) {
  GdkPixbuf* pixels = ReadPixels(window);
  if (!pixels) return {};
  const int width = gdk_pixbuf_get_width(pixels);
  const int height = gdk_pixbuf_get_height(pixels);
  const int channels = gdk_pixbuf_get_n_channels(pixels);
  const int stride = gdk_pixbuf_get_rowstride(pixels);
  const guchar* in = gdk_pixbuf_get_pixels(pixels);
  wxImage image(width, height, false);
  unsigned char* out = image.GetData();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::memcpy(out + (y * width + x) * 3, in + y * stride + x * channels, 3);
  g_object_unref(pixels);
  return image;
}

std::filesystem::path SaveWindowScreenshot(wxWindow* window, const std::string& name) {
  GdkPixbuf* pixels = ReadPixels(window);
  if (!pixels) return {};
  const std::filesystem::path folder = BuildProgramFolder().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixels, path.c_str(), "png", &error, nullptr);
  if (error) g_error_free(error);
  g_object_unref(pixels);
  return saved ? path : std::filesystem::path();
}

}  // namespace Folivex::Test
