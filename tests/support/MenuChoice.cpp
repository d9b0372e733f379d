/*
 * Finds the open popup menu through GTK's current grab and reads or activates its items. Each
 * function looks the menu up afresh, so no widget pointer is kept between calls. MenuChoice builds
 * on them with a repeating timer, which needs an event loop running while the menu is up.
 */
#include "tests/support/MenuChoice.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace Folivex::Test {

namespace {

GtkWidget* OpenMenu() {
  GtkWidget* grab = gtk_grab_get_current();
  // Another kind of widget can hold the grab, such as a modal dialog; that counts as no menu.
  return grab && GTK_IS_MENU(grab) ? grab : nullptr;
}

}  // namespace

std::vector<std::string> OpenMenuLabels() {
  std::vector<std::string> labels;
  GtkWidget* menu = OpenMenu();
  if (!menu) return labels;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* entry = items; entry; entry = entry->next)
    if (GTK_IS_MENU_ITEM(entry->data))
      if (const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(entry->data))) labels.emplace_back(label);
  // Frees the list alone; the items still belong to the menu.
  g_list_free(items);
  return labels;
}

bool ChooseOpenMenuEntry(const std::string& start) {
  GtkWidget* menu = OpenMenu();
  if (!menu) return false;
  GtkWidget* chosen = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* entry = items; entry && !chosen; entry = entry->next) {
    const char* label = GTK_IS_MENU_ITEM(entry->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(entry->data)) : nullptr;
    if (label && std::string(label).starts_with(start)) chosen = GTK_WIDGET(entry->data);
  }
  g_list_free(items);
  // TRUE has the menu closed as well. Afterwards `chosen` is just compared with null, since the
  // command may have destroyed the item.
  if (chosen) gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), chosen, TRUE);
  return chosen != nullptr;
}

void CloseOpenMenu() {
  if (GtkWidget* menu = OpenMenu()) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
}

// An empty `start` matches any label, but an empty list matches nothing.
bool HasMenuEntry(const std::vector<std::string>& labels, const std::string& start) {
  return std::any_of(labels.begin(), labels.end(), [&](const std::string& label) { return label.starts_with(start); });
}

MenuChoice::MenuChoice(std::string text) : text_(std::move(text)) {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    // Counted before the choice: the chosen command may hold the event loop
    // in a dialog of its own while the test already asks how many.
    if (!HasMenuEntry(OpenMenuLabels(), text_)) return;
    ++chosen_;
    ChooseOpenMenuEntry(text_);
  });
  timer_.Start(50);
}

}  // namespace Folivex::Test
