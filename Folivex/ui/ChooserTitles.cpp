#include "Folivex/ui/ChooserTitles.h"
#include "SRC/WxText.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

CChooserTitles& CChooserTitles::Instance() {
  static CChooserTitles hook;
  return hook;
}

CChooserTitles::CChooserTitles() { Register(); }

std::string CChooserTitles::DefaultTitle(bool save, bool folder) {
  if (folder) return "浏览文件夹";
  return save ? "另存为" : "打开";
}

int CChooserTitles::Enter(wxDialog* dialog) {
  // A chooser's title is the message it was made with.
  if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog)) {
    if (wxString(chooser->GetMessage()).Trim().empty())
      chooser->SetTitle(Text(DefaultTitle(chooser->HasFlag(wxFD_SAVE), false)));
  } else if (auto* folder = dynamic_cast<wxDirDialog*>(dialog)) {
    if (wxString(folder->GetMessage()).Trim().empty()) folder->SetTitle(Text(DefaultTitle(false, true)));
  }
  return wxID_NONE;
}
