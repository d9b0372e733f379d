#include "Folivex/recordview/pages/WebProtocolFilter.h"

#include <map>
#include <vector>

#include <gdk/gdk.h>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/mstream.h>
#include <wx/webview.h>

#include "Folivex/recordview/pages/GetIconDisposal.h"
#include "Folivex/recordview/pages/LiteratureDisposal.h"
#include "Folivex/recordview/pages/ThumbnailImageDisposal.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/XsltExternal.h"
#include "SRC/CatchSite.h"

namespace {

class SchemeHandler : public wxWebViewHandler {
 public:
  explicit SchemeHandler(const wxString& scheme) : wxWebViewHandler(scheme) {}

  void SetActive(bool active) { active_ = active; }

  wxFSFile* GetFile(const wxString& uri) override {
    if (!active_) return nullptr;
    CComPtr<IStream> page;
    std::string mimeType;
    if (FAILED(StartDisposal(uri.utf8_string(), page, mimeType)) || !page) return nullptr;
    wxMemoryOutputStream bytes;
    page->Seek(0, STREAM_SEEK_SET, nullptr);
    char block[16384];
    for (;;) {
      ULONG read = 0;
      if (FAILED(page->Read(block, sizeof block, &read)) || read == 0) break;
      bytes.Write(block, read);
    }
    return new wxFSFile(new wxMemoryInputStream(bytes), uri, wxString::FromUTF8(mimeType), wxString(),
                        wxDateTime::Now());
  }

 private:
  bool active_ = true;
};

// The hidden window of that view lives as long as the process; it must not
// keep the program running once the user has closed the main window.
class SchemeHostFrame : public wxFrame {
 public:
  SchemeHostFrame() : wxFrame(nullptr, wxID_ANY, "folivex pages") {}
  bool ShouldPreventAppExit() const override { return false; }
};

// The hidden view that owns the schemes, made once per process.
struct SchemeHost {
  wxFrame* frame = nullptr;
  wxWebView* view = nullptr;
  // Owned by the view's handler list as well; never freed before it.
  std::map<std::string, SchemeHandler*> handlers;
  std::vector<wxSharedPtr<wxWebViewHandler>> owned;
};

SchemeHost& Host() {
  static SchemeHost host;
  return host;
}

bool MakeHost() {
  SchemeHost& host = Host();
  if (host.view) return true;
  if (!wxTheApp) return false;
  host.frame = new SchemeHostFrame();
  host.view = wxWebView::New(host.frame, wxID_ANY);
  if (!host.view) {
    host.frame->Destroy();
    host.frame = nullptr;
    return false;
  }
  // The toolkit deletes the frame with the other windows at the very end.
  host.frame->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == Host().frame) {
      Host().frame = nullptr;
      Host().view = nullptr;
    }
    event.Skip();
  });
  return true;
}

int ScreenPixelsPerInch() {
  GdkScreen* screen = gdk_screen_get_default();
  const double resolution = screen ? gdk_screen_get_resolution(screen) : -1;
  return resolution > 0 ? static_cast<int>(resolution + 0.5) : 96;
}

}  // namespace

CWebProtocolFilter::~CWebProtocolFilter() { Unregister(); }

HRESULT CWebProtocolFilter::Register(const std::string& scheme) {
  if (scheme.empty()) return E_INVALIDARG;
  if (registered_) Unregister();
  if (!MakeHost()) return E_FAIL;
  SchemeHost& host = Host();
  auto it = host.handlers.find(scheme);
  if (it == host.handlers.end()) {
    auto* handler = new SchemeHandler(wxString::FromUTF8(scheme));
    host.owned.emplace_back(handler);
    host.view->RegisterHandler(host.owned.back());
    it = host.handlers.emplace(scheme, handler).first;
  }
  it->second->SetActive(true);

  SetDisposalCreator("Literature", MakeDisposal<CLiteratureDisposal>);
  SetDisposalCreator("GetIcon", MakeDisposal<CGetIconDisposal>);
  SetDisposalCreator("ThumbnailImage", MakeDisposal<CThumbnailImageDisposal>);
  CXsltExternal::SetScreenPixelsPerInch(ScreenPixelsPerInch());
  SetDisposalFailureHandler([](const std::string& text) {
    if (wxTheApp) wxTheApp->CallAfter([text] { TraceExceptionHandler(text, nullptr); });
  });
  scheme_ = scheme;
  registered_ = true;
  return S_OK;
}

HRESULT CWebProtocolFilter::Unregister() {
  if (!registered_) return S_OK;
  const auto it = Host().handlers.find(scheme_);
  if (it != Host().handlers.end()) it->second->SetActive(false);
  registered_ = false;
  return S_OK;
}
