#include "tests/support/WindowScreenshot.h"

#include "tests/support/EventWait.h"

#include "tests/support/TempProgramFolder.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/imagpng.h>
#include <wx/webview.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

// Last: X11's macros (None, Status) clash with the toolkit's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace Folivex::Test {
namespace {

// Web views draw through WebKit's own compositor, whose output the window's
// X surface does not hold: the visible part of each shown page is taken from
// WebKit and laid over the window's pixels in its place.
void PaintWebViews(wxWindow* window, wxWindow* shot, GdkPixbuf* pixels) {
  for (wxWindow* child : window->GetChildren()) {
    if (!child->IsShownOnScreen()) continue;
    auto* view = dynamic_cast<wxWebView*>(child);
    if (!view) {
      PaintWebViews(child, shot, pixels);
      continue;
    }
    struct Snapshot {
      bool done = false;
      cairo_surface_t* surface = nullptr;
    } snapshot;
    webkit_web_view_get_snapshot(
        static_cast<WebKitWebView*>(view->GetNativeBackend()), WEBKIT_SNAPSHOT_REGION_VISIBLE,
        WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* s = static_cast<Snapshot*>(data);
          s->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          s->done = true;
        },
        &snapshot);
    const auto limit = std::chrono::steady_clock::now() + WaitDeadline();
    while (!snapshot.done && std::chrono::steady_clock::now() < limit) wxTheApp->Yield(true);
    if (!snapshot.surface) continue;
    const int width = cairo_image_surface_get_width(snapshot.surface);
    const int height = cairo_image_surface_get_height(snapshot.surface);
    if (GdkPixbuf* page = gdk_pixbuf_get_from_surface(snapshot.surface, 0, 0, width, height)) {
      const wxPoint at = view->GetScreenPosition() - shot->GetScreenPosition();
      const int x = std::max(at.x, 0);
      const int y = std::max(at.y, 0);
      const int w = std::min({width - (x - at.x), gdk_pixbuf_get_width(pixels) - x});
      const int h = std::min({height - (y - at.y), gdk_pixbuf_get_height(pixels) - y});
      if (w > 0 && h > 0)
        gdk_pixbuf_composite(page, pixels, x, y, w, h, at.x, at.y, 1, 1, GDK_INTERP_NEAREST, 255);
      g_object_unref(page);
    }
    cairo_surface_destroy(snapshot.surface);
  }
}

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
  GdkPixbuf* pixels = gdk_pixbuf_get_from_window(surface, offset.x, offset.y, size.x, size.y);
  if (pixels) PaintWebViews(window, window, pixels);
  return pixels;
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

namespace {

std::filesystem::path ScreenshotPath(const std::string& name) {
  const std::filesystem::path folder = BuildProgramFolder().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  return folder / name;
}

}  // namespace

std::filesystem::path SaveWindowScreenshot(wxWindow* window, const std::string& name) {
  GdkPixbuf* pixels = ReadPixels(window);
  if (!pixels) return {};
  const std::filesystem::path path = ScreenshotPath(name);
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixels, path.c_str(), "png", &error, nullptr);
  if (error) g_error_free(error);
  g_object_unref(pixels);
  return saved ? path : std::filesystem::path();
}

wxImage CaptureScreenArea(const wxRect& rect) {
  wxImage image(rect.width, rect.height);
  Display* display = gdk_x11_get_default_xdisplay();
  if (!display || rect.IsEmpty()) return image;
  // The server reads only what lies on the screen (a maximised window's
  // frame reaches past it); the rest of the picture stays black.
  const int screen = DefaultScreen(display);
  const wxRect shown = rect.Intersect(wxRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)));
  if (shown.IsEmpty()) return image;
  XSync(display, False);
  XImage* shot = XGetImage(display, DefaultRootWindow(display), shown.x, shown.y, static_cast<unsigned>(shown.width),
                           static_cast<unsigned>(shown.height), AllPlanes, ZPixmap);
  if (!shot) return image;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      image.SetRGB(shown.x - rect.x + x, shown.y - rect.y + y, (pixel & shot->red_mask) >> 16,
                   (pixel & shot->green_mask) >> 8, pixel & shot->blue_mask);
    }
  XDestroyImage(shot);
  return image;
}

std::filesystem::path SaveScreenArea(const wxRect& rect, const std::string& name) {
  // Not every test program starts the toolkit's picture handlers.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const std::filesystem::path path = ScreenshotPath(name);
  return CaptureScreenArea(rect).SaveFile(wxString(path.string()), wxBITMAP_TYPE_PNG) ? path : std::filesystem::path();
}

wxColour MostCommonColour(const wxImage& image, const wxRect& rect) {
  if (!image.IsOk()) return {};
  const wxRect area = rect.Intersect(wxRect(image.GetSize()));
  std::unordered_map<std::uint32_t, int> counts;
  std::uint32_t common = 0;
  int most = 0;
  for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
    for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
      const std::uint32_t colour = (std::uint32_t{image.GetRed(x, y)} << 16) |
                                   (std::uint32_t{image.GetGreen(x, y)} << 8) | image.GetBlue(x, y);
      if (const int count = ++counts[colour]; count > most) {
        most = count;
        common = colour;
      }
    }
  if (most == 0) return {};
  return wxColour((common >> 16) & 0xFF, (common >> 8) & 0xFF, common & 0xFF);
}

int InkPixels(const wxImage& image, const wxRect& rect, const wxColour& background) {
  if (!image.IsOk() || !background.IsOk()) return 0;
  const wxRect area = rect.Intersect(wxRect(image.GetSize()));
  int ink = 0;
  // Apart by more than the shades a smooth fill or a gradient's neighbours
  // differ by; anti-aliased strokes count with their darker half.
  for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
    for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
      if (std::abs(image.GetRed(x, y) - background.Red()) + std::abs(image.GetGreen(x, y) - background.Green()) +
              std::abs(image.GetBlue(x, y) - background.Blue()) >
          60)
        ++ink;
  return ink;
}

int InkPixels(const wxImage& image, const wxRect& rect) { return InkPixels(image, rect, MostCommonColour(image, rect)); }

int InkPixels(const wxImage& image) { return image.IsOk() ? InkPixels(image, wxRect(image.GetSize())) : 0; }

}  // namespace Folivex::Test
