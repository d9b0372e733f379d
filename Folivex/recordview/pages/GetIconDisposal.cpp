/*
 * Turns a file name into a PNG of its type's icon and serves it to a page. The name leads to a
 * content type, that to a themed icon, and the icon is loaded at the wanted size and encoded in
 * memory. A failure at any step gives an empty vector, which Process turns into false. The default
 * icon theme is GTK's, so GTK has to be initialised first.
 */
#include "Folivex/recordview/pages/GetIconDisposal.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "Platform/MemoryStream.h"

namespace {

// Releases the reference the function owns, so each early return below frees what was obtained up
// to there.
template <class T>
struct GObjectDeleter {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

}  // namespace

std::vector<std::uint8_t> FileTypeIconPng(const std::string& fileName, int size) {
  gboolean uncertain = FALSE;
  // No file data is passed, so the guess rests on the name alone. The returned string belongs to
  // the caller and is freed once the icon is made.
  gchar* contentType = g_content_type_guess(fileName.c_str(), nullptr, 0, &uncertain);
  GObjectPtr<GIcon> icon(contentType ? g_content_type_get_icon(contentType) : nullptr);
  g_free(contentType);
  if (!icon) return {};
  GObjectPtr<GtkIconInfo> info(
      gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icon.get(), size, GTK_ICON_LOOKUP_FORCE_SIZE));
  if (!info) return {};
  GObjectPtr<GdkPixbuf> picture(gtk_icon_info_load_icon(info.get(), nullptr));
  if (!picture) return {};
  // The copy is made before reset releases the original. FALSE means that no colour is turned
  // transparent, so a picture without alpha becomes fully opaque.
  if (!gdk_pixbuf_get_has_alpha(picture.get())) picture.reset(gdk_pixbuf_add_alpha(picture.get(), FALSE, 0, 0, 0));
  if (!picture) return {};

  gchar* png = nullptr;
  gsize length = 0;
  if (!gdk_pixbuf_save_to_buffer(picture.get(), &png, &length, "png", nullptr, nullptr)) return {};
  // GLib allocated the buffer, so it is copied and then freed with g_free.
  std::vector<std::uint8_t> bytes(png, png + length);
  g_free(png);
  return bytes;
}

bool CGetIconDisposal::Process(std::string& mimeType) {
  const std::string file = Request().GetParam("File");
  // A missing or non-numeric Type reads as 0 and so gives the large icon.
  const int size = Request().GetParamInt("Type", 0) == 1 ? kSmallIcon : kLargeIcon;
  std::vector<std::uint8_t> png = FileTypeIconPng(file, size);
  if (png.empty()) return false;
  m_response = CMemoryStream::Create(std::move(png)).Get();
  mimeType = "image/png";
  return true;
}
