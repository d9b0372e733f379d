#include "SRC/WebPageOpen.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"

namespace {

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

}  // namespace

void SetWebPageOpener(std::function<bool(const std::string& address)> opener) { Opener() = std::move(opener); }

bool OpenWebPage(const std::string& address, wxWindow* owner) {
  bool opened = false;
  if (Opener()) {
    opened = Opener()(address);
  } else {
    // The toolkit reports its failure through its log; the user gets ours.
    wxLogNull quiet;
    opened = wxLaunchDefaultBrowser(wxString::FromUTF8(address));
  }
  if (opened) return true;
  TRACE_LOG(TraceLevel::Warning, "无法打开网页：%s", UrlForLog(address).c_str());
  wxMessageBox(wxString::FromUTF8("无法打开网页：" + address), wxString::FromUTF8("错误"), wxOK | wxICON_ERROR, owner);
  return false;
}
