#include "Folivex/core/TipFlags.h"

#include "Platform/UserFolders.h"
#include "SRC/XmlDocument.h"

#include <string>

void MarkTipClicked(std::string_view tipName) {
  // The name goes into the path's attribute test: one that could end the test
  // early names no tip of ours.
  if (tipName.find_first_of("']") != std::string_view::npos) return;

  std::string group = "TAB_LI";
  if (tipName == "Browse")
    group = "TAB_SEARCH";
  else if (tipName == "Dir")
    group = "BROWSER";

  CXmlDocument doc;
  if (!doc.Load(Platform::SettingsPath("userconfig.xml"))) return;
  CElement item = doc.SelectElement("TipWnd/" + group + "/Item[name='" + std::string(tipName) + "']");
  if (item.IsNull() || item.GetAttribute("Clicked") != "FALSE") return;
  item.SetAttribute("Clicked", "TRUE");
  doc.Save();
}
