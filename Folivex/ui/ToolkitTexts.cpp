#include "Folivex/ui/ToolkitTexts.h"

#include <cstdlib>

#include <wx/translation.h>

void ChooseChineseMessageCatalogues() { setenv("LANGUAGE", "zh_CN:zh", 1); }

bool InstallChineseToolkitTexts() {
  wxTranslations* translations = wxTranslations::Get();
  if (!translations) {
    translations = new wxTranslations;
    wxTranslations::Set(translations);
  }
  translations->SetLanguage("zh_CN");
  return translations->AddStdCatalog();
}
