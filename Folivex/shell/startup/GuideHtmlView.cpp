#include "Folivex/shell/startup/GuideHtmlView.h"

#include <wx/filename.h>
#include <wx/filesys.h>

CGuideHtmlView::CGuideHtmlView(wxWindow* parent, std::function<void()> onCloseGuide)
    : CDHTMLCtrl(parent, kId), onCloseGuide_(std::move(onCloseGuide)) {
  SetKeepDefaultDownload(true);
  AddExternalMethod("closeguide", [this](const std::vector<std::string>&) {
    if (onCloseGuide_) onCloseGuide_();
  });
}

void CGuideHtmlView::Navigate(const std::filesystem::path& page) {
  const wxString folder =
      wxFileSystem::FileNameToURL(wxFileName::DirName(wxString::FromUTF8(page.parent_path().string())));
  SetPolicy(CWebPagePolicy::ProgramPages().AllowPlace(folder.utf8_string()));
  CDHTMLCtrl::Navigate(wxFileSystem::FileNameToURL(wxFileName(wxString::FromUTF8(page.string()))));
}
