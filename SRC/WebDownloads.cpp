#include "SRC/WebDownloads.h"

#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include "Platform/UserFolders.h"
#include "SRC/DownloadFileName.h"
#include "SRC/TraceLog.h"
#include "SRC/UrlForLog.h"

namespace {

// --- Navigations the user started -------------------------------------------

struct UserStart {
  std::string uri;
  // Its reply came, and it is a download.
  bool answered = false;
};

// Notes of navigations that never came to a reply (refused by a view's
// policy, redirected on, stopped) drop out after this many newer ones: a
// click starts one navigation and the redirects it leads to.
constexpr std::size_t kKeptStarts = 16;

std::deque<UserStart>& UserStarts() {
  static std::deque<UserStart> starts;
  return starts;
}

void NoteUserStart(std::string uri) {
  UserStarts().push_back({std::move(uri)});
  if (UserStarts().size() > kKeptStarts) UserStarts().pop_front();
}

// The reply to `uri` came: a download keeps its note for the download to
// take, a page ends it. Whether the user started it.
bool AnswerUserStart(const std::string& uri, bool download) {
  auto& starts = UserStarts();
  for (auto it = starts.begin(); it != starts.end(); ++it) {
    if (it->answered || it->uri != uri) continue;
    if (download)
      it->answered = true;
    else
      starts.erase(it);
    return true;
  }
  return false;
}

// A download of `uri` begins: true when the user started it (its reply,
// or the click on a link that downloads without one).
bool TakeUserStart(const std::string& uri) {
  auto& starts = UserStarts();
  for (auto it = starts.begin(); it != starts.end(); ++it) {
    if (it->uri != uri) continue;
    starts.erase(it);
    return true;
  }
  return false;
}

gboolean NoteNavigation(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count < 2) return TRUE;
  GObject* decision = G_OBJECT(g_value_get_object(&values[1]));
  if (decision && WEBKIT_IS_NAVIGATION_POLICY_DECISION(decision)) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (action && webkit_navigation_action_is_user_gesture(action))
      NoteUserStart(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  }
  return TRUE;  // stays for every later decision
}

// --- The views ---------------------------------------------------------------

// The window of a native view under the rule, kept on the native view.
constexpr const char* kViewWindow = "folivex-download-window";

wxWindow* ViewWindow(WebKitWebView* view) {
  auto* window = view ? static_cast<wxWeakRef<wxWindow>*>(g_object_get_data(G_OBJECT(view), kViewWindow)) : nullptr;
  return window ? window->get() : nullptr;
}

std::string PageOf(WebKitWebView* view) {
  const gchar* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri ? uri : "";
}

// A box over the view's window, once the browser's signal has returned; over
// the program's main window when the view has gone meanwhile.
void Tell(wxWindow* view, const std::string& text, const char* caption, long icon) {
  wxWeakRef<wxWindow> owner(view);
  wxTheApp->CallAfter([owner, text, caption, icon] {
    wxWindow* over = owner ? wxGetTopLevelParent(owner.get()) : wxTheApp->GetTopWindow();
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK | icon, over);
  });
}

// A reply the browser would save as a file: the user's, or refused before
// the browser makes it a download.
gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* reply = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  const std::string uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(reply));
  SoupMessageHeaders* headers =
      webkit_uri_response_get_http_headers(webkit_response_policy_decision_get_response(reply));
  // The header as sent: the browser's own reading of it can abort (below).
  const char* header = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  const ContentDisposition disposition = ReadContentDisposition(header ? header : "");
  const bool user = AnswerUserStart(uri, disposition.attachment);
  if (!disposition.attachment) return FALSE;  // a page: the view's own decision
  if (!user) {
    webkit_policy_decision_ignore(decision);
    TRACE_LOG(TraceLevel::Warning, "refused download of %s in %s: no click of the user started it",
              UrlForLog(uri).c_str(), UrlForLog(PageOf(view)).c_str());
    return TRUE;
  }
  if (disposition.slashInName) {
    webkit_policy_decision_ignore(decision);
    TRACE_LOG(TraceLevel::Warning, "refused download of %s: its name holds a path", UrlForLog(uri).c_str());
    Tell(ViewWindow(view), "网站给出的文件名“" + disposition.filename + "”含有路径，无法下载。", "提示",
         wxICON_INFORMATION);
    return TRUE;
  }
  webkit_policy_decision_download(decision);
  return TRUE;
}

// --- Downloads ---------------------------------------------------------------

struct Job {
  WebKitDownload* download = nullptr;  // a reference of its own
  wxWeakRef<wxWindow> view;
  std::string uri;
  std::string name;  // as proposed
  std::string path;  // as chosen
  // Cancelled by the user's answer in the chooser, said by nobody.
  bool answered = false;
  bool failed = false;
};

// Jobs by number: a chooser's nested loop may see its job end meanwhile.
std::map<int, std::unique_ptr<Job>>& Jobs() {
  static std::map<int, std::unique_ptr<Job>> jobs;
  return jobs;
}

Job* FindJob(int id) {
  const auto it = Jobs().find(id);
  return it == Jobs().end() ? nullptr : it->second.get();
}

// One chooser at a time: the next download asks when the last one is
// answered.
std::deque<int>& Waiting() {
  static std::deque<int> waiting;
  return waiting;
}
bool asking = false;

// Where the user saves it; false when the user cancels or the job ended
// meanwhile.
bool ChooseTarget(int id) {
  Job* job = FindJob(id);
  if (!job) return false;
  std::filesystem::path folder = DownloadsFolder();
  std::string name = job->name;
  for (;;) {
    wxWindow* owner = job->view ? wxGetTopLevelParent(job->view.get()) : wxTheApp->GetTopWindow();
    wxFileDialog chooser(owner, wxString::FromUTF8("另存为"), wxString::FromUTF8(folder.string()),
                         wxString::FromUTF8(name), wxString::FromUTF8("所有文件(*.*)|*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    const bool chosen = chooser.ShowModal() == wxID_OK;
    job = FindJob(id);
    if (!job) return false;
    if (!chosen) {
      job->answered = true;
      TRACE_LOG(TraceLevel::Info, "download of %s not saved: the user cancelled", UrlForLog(job->uri).c_str());
      webkit_download_cancel(job->download);
      return false;
    }
    const std::filesystem::path path(chooser.GetPath().utf8_string());
    const std::string refusal = DownloadNameRefusal(path.filename().string());
    if (refusal.empty()) {
      job->path = path.string();
      return true;
    }
    wxMessageBox(wxString::FromUTF8(refusal), wxString::FromUTF8("提示"), wxOK | wxICON_INFORMATION, owner);
    job = FindJob(id);
    if (!job) return false;
    folder = path.parent_path();
    name = CleanDownloadName(path.filename().string());
  }
}

void AskNext() {
  if (asking || Waiting().empty()) return;
  asking = true;
  const int id = Waiting().front();
  Waiting().pop_front();
  wxTheApp->CallAfter([id] {
    if (ChooseTarget(id)) {
      Job* job = FindJob(id);
      // The chooser asked before it let a file be replaced.
      webkit_download_set_allow_overwrite(job->download, TRUE);
      gchar* uri = g_filename_to_uri(job->path.c_str(), nullptr, nullptr);
      webkit_download_set_destination(job->download, uri);
      g_free(uri);
    }
    asking = false;
    AskNext();
  });
}

gboolean OnDecideDestination(WebKitDownload*, gchar* suggested, gpointer data) {
  const int id = GPOINTER_TO_INT(data);
  if (Job* job = FindJob(id)) job->name = CleanDownloadName(suggested ? suggested : "");
  Waiting().push_back(id);
  AskNext();
  return TRUE;  // the destination comes later, or the download is cancelled
}

std::string FailureCause(const GError* error) {
  if (error && error->domain == WEBKIT_DOWNLOAD_ERROR && error->code == WEBKIT_DOWNLOAD_ERROR_DESTINATION)
    return "无法写入所选的文件";
  if (error && error->domain == WEBKIT_DOWNLOAD_ERROR && error->code == WEBKIT_DOWNLOAD_ERROR_NETWORK)
    return "网络错误，文件没有下载完";
  return "下载中断";
}

void OnFailed(WebKitDownload*, GError* error, gpointer data) {
  Job* job = FindJob(GPOINTER_TO_INT(data));
  if (!job) return;
  job->failed = true;
  if (job->answered) return;
  const bool cancelled =
      error && error->domain == WEBKIT_DOWNLOAD_ERROR && error->code == WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER;
  TRACE_LOG(TraceLevel::Warning, "download of %s failed: %s", UrlForLog(job->uri).c_str(), error ? error->message : "");
  const std::string name = job->path.empty() ? job->name : std::filesystem::path(job->path).filename().string();
  if (cancelled)
    Tell(job->view.get(), "下载“" + name + "”已取消。", "提示", wxICON_INFORMATION);
  else
    Tell(job->view.get(), "下载“" + name + "”失败：" + FailureCause(error) + "。", "错误", wxICON_ERROR);
}

void OnFinished(WebKitDownload* download, gpointer data) {
  const int id = GPOINTER_TO_INT(data);
  if (Job* job = FindJob(id); job && !job->failed)
    TRACE_LOG(TraceLevel::Info, "saved download of %s as %s", UrlForLog(job->uri).c_str(), job->path.c_str());
  g_signal_handlers_disconnect_by_data(download, data);
  g_object_unref(download);
  Jobs().erase(id);
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  const std::string uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  wxWindow* window = ViewWindow(view);
  if (!window || !TakeUserStart(uri)) {
    webkit_download_cancel(download);
    TRACE_LOG(TraceLevel::Warning, "refused download of %s in %s: no click of the user started it",
              UrlForLog(uri).c_str(), UrlForLog(PageOf(view)).c_str());
    return;
  }
  static int lastId = 0;
  const int id = ++lastId;
  auto job = std::make_unique<Job>();
  job->download = WEBKIT_DOWNLOAD(g_object_ref(download));
  job->view = window;
  job->uri = uri;
  // Until the site's own name comes.
  job->name = CleanDownloadName(uri.substr(0, uri.find_first_of("?#")));
  Jobs()[id] = std::move(job);
  gpointer data = GINT_TO_POINTER(id);
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), data);
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), data);
  g_signal_connect(download, "finished", G_CALLBACK(OnFinished), data);
}

}  // namespace

void KeepDownloads(wxWebView* view) {
  auto* native = view ? static_cast<WebKitWebView*>(view->GetNativeBackend()) : nullptr;
  if (!native) return;
  // Once for the process, after a view exists: the signal is the view
  // class's, made with its first view.
  static const bool watching = [native] {
    g_signal_add_emission_hook(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), 0, NoteNavigation, nullptr,
                               nullptr);
    g_signal_connect(webkit_web_view_get_context(native), "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    return true;
  }();
  (void)watching;
  g_object_set_data_full(G_OBJECT(native), kViewWindow, new wxWeakRef<wxWindow>(view),
                         [](gpointer window) { delete static_cast<wxWeakRef<wxWindow>*>(window); });
  g_signal_connect(native, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
}

std::filesystem::path DownloadsFolder() {
  std::error_code error;
  if (const gchar* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
      desktop && std::filesystem::is_directory(desktop, error))
    return desktop;
  const std::filesystem::path home = Platform::HomeFolder();
  if (std::filesystem::is_directory(home / "Downloads", error)) return home / "Downloads";
  return home;
}
