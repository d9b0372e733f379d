#include "tests/support/MenuChoice.h"

#include <gtk/gtk.h>

namespace Folivex::Test {

MenuChoice::MenuChoice(std::string text) : text_(std::move(text)) {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    GtkWidget* grab = gtk_grab_get_current();
    if (!grab || !GTK_IS_MENU(grab)) return;
    GList* items = gtk_container_get_children(GTK_CONTAINER(grab));
    for (GList* entry = items; entry; entry = entry->next) {
      if (!GTK_IS_MENU_ITEM(entry->data)) continue;
      const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(entry->data));
      if (label && std::string(label).starts_with(text_)) {
        ++chosen_;
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(grab), GTK_WIDGET(entry->data), TRUE);
        break;
      }
    }
    g_list_free(items);
  });
  timer_.Start(50);
}

}  // namespace Folivex::Test
