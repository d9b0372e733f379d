#include "Folivex/shell/frame/MainFrameViewState.h"

#include <cstdlib>
#include <string>

#include "SRC/XmlDocument.h"

namespace MainFrameViewState {
namespace {

constexpr const char* kTabId = "TABRIBBONID";
constexpr const char* kQuickAccess = "SETUP/QuickAccessControl";
constexpr const char* kQuickAccessItem = "ControlID";
constexpr const char* kLiteratureShow = "LITERATURESHOW";

int ReadNumber(const CElement& element) { return std::atoi(element.GetText().c_str()); }

}  // namespace

Stored Load(const std::filesystem::path& file) {
  Stored stored;
  CXmlDocument document;
  if (!document.Load(file)) return stored;
  if (CElement tab = document.SelectElement(kTabId)) stored.tabId = ReadNumber(tab);
  if (CElement list = document.SelectElement(kQuickAccess)) {
    for (CElement item = list.GetFirstChild(); item; item = item.GetNextSibling())
      if (int id = ReadNumber(item); id != 0) stored.quickAccess.push_back(id);
  }
  return stored;
}

bool Save(const std::filesystem::path& file, int tabId, const std::vector<int>& quickAccess,
          bool literatureShowsSecondTab) {
  CXmlDocument document;
  if (!document.Load(file)) return false;
  if (CElement show = document.SelectElement(kLiteratureShow)) show.SetText(literatureShowsSecondTab ? "1" : "0");

  CElement tab = document.SelectElement(kTabId);
  if (!tab) tab = document.GetRoot().AddChild(kTabId);
  tab.SetText(std::to_string(tabId));

  if (CElement list = document.SelectElement(kQuickAccess)) {
    list.RemoveAllChildren();
    for (int id : quickAccess) list.AddChild(kQuickAccessItem).SetText(std::to_string(id));
  }
  return document.Save();
}

}  // namespace MainFrameViewState
