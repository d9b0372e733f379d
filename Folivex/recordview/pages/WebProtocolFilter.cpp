#include "Folivex/recordview/pages/WebProtocolFilter.h"

#include <strings.h>

#include <cstring>
#include <map>

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include "Folivex/recordview/pages/GetIconDisposal.h"
#include "Folivex/recordview/pages/LiteratureDisposal.h"
#include "Folivex/recordview/pages/NetDisposal.h"
#include "Folivex/recordview/pages/ThumbnailImageDisposal.h"
#include "Folivex/recordview/pages/WebDisposal.h"
#include "Folivex/recordview/pages/XsltExternal.h"
#include "SRC/CatchSite.h"
#include "SRC/DHTMLCtrl.h"
#include "SRC/TraceLog.h"
#include "SRC/WebDownloads.h"
#include "SRC/WebPagePolicy.h"

namespace {

// Outside pages (saved web pages, feed items) and the program's own pages
// carry their policy as a response header, in force whatever the page's
// bytes begin with.
std::string PolicyFor(const std::string& path) {
  const std::string first = path.substr(0, path.find_first_of("/\\?", 1));
  auto is = [&first](const char* name) { return strncasecmp(first.c_str(), name, std::strlen(name)) == 0; };
  if (is("/NETID:")) return SavedPageContentPolicy(path);
  const bool outside = is("/Rss") && first.size() == 4;
  return (outside ? CWebPagePolicy::OutsidePages() : CWebPagePolicy::ProgramPages()).ContentSecurityPolicy();
}

void FinishWithError(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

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
  // Registered schemes and whether they answer now.
  std::map<std::string, bool> active;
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
  KeepDownloads(host.view);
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

SchemeHost& Host();

void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  const std::string scheme = static_cast<const char*>(data);
  // A view of web sites gets nothing of the program's pages, whatever its
  // page asks for (a picture, a frame, a fetch).
  if (ViewRefusesProgramScheme(webkit_uri_scheme_request_get_web_view(request))) {
    TRACE_LOG(TraceLevel::Warning, "refused %s to a web page", webkit_uri_scheme_request_get_uri(request));
    FinishWithError(request);
    return;
  }
  const auto it = Host().active.find(scheme);
  CComPtr<IStream> page;
  std::string mimeType;
  if (it == Host().active.end() || !it->second ||
      FAILED(StartDisposal(webkit_uri_scheme_request_get_uri(request), page, mimeType)) || !page) {
    FinishWithError(request);
    return;
  }
  std::string bytes;
  page->Seek(0, STREAM_SEEK_SET, nullptr);
  char block[16384];
  for (;;) {
    ULONG read = 0;
    if (FAILED(page->Read(block, sizeof block, &read)) || read == 0) break;
    bytes.append(block, read);
  }
  GBytes* body = g_bytes_new(bytes.data(), bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  g_bytes_unref(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_content_type(response, mimeType.empty() ? nullptr : mimeType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const gchar* path = webkit_uri_scheme_request_get_path(request);
  soup_message_headers_append(headers, "Content-Security-Policy", PolicyFor(path ? path : "").c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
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
  if (!host.active.contains(scheme)) {
    // WebKit keeps the name for as long as the process lives.
    auto* native = static_cast<WebKitWebView*>(host.view->GetNativeBackend());
    webkit_web_context_register_uri_scheme(webkit_web_view_get_context(native), scheme.c_str(), OnSchemeRequest,
                                           g_strdup(scheme.c_str()), g_free);
  }
  host.active[scheme] = true;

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
  const auto it = Host().active.find(scheme_);
  if (it != Host().active.end()) it->second = false;
  registered_ = false;
  return S_OK;
}
