#include "Folivex/ui/ToolbarItemRect.h"

#include <gtk/gtk.h>
#include <wx/toolbar.h>

wxRect ToolbarItemScreenRect(const wxToolBar* bar, int position) {
  // A hidden bar keeps the allocation it last had: it points at nothing.
  if (position < 0 || !bar->IsShownOnScreen()) return wxRect();
  GtkToolbar* toolbar = const_cast<wxToolBar*>(bar)->GTKGetToolbar();
  GtkToolItem* item = gtk_toolbar_get_nth_item(toolbar, position);
  // A tool the bar had no room for is in its overflow menu: it keeps the
  // place it last had, over another tool.
  if (!item || !gtk_widget_get_child_visible(GTK_WIDGET(item))) return wxRect();
  GtkAllocation area;
  gtk_widget_get_allocation(GTK_WIDGET(item), &area);
  const wxPoint origin = bar->GetScreenPosition();
  return wxRect(origin.x + area.x, origin.y + area.y, area.width, area.height);
}
