#include "Folivex/ui/CaptureMenu.h"

#include "FolIE/LivePage.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/MessageBoxLogic.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistrationFile.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComPtr.h"
#include "SRC/ParseURL.h"

#include <webkit2/webkit2.h>

#include <wx/webview.h>
#include <wx/weakref.h>

#include <atomic>

namespace {

// GTK marks an access key with "_" where the captions have "&".
std::string MenuLabel(const char* caption) {
  std::string label;
  for (const char* c = caption; *c; ++c) label += *c == '&' ? '_' : *c;
  return label;
}

}  // namespace

// One entry of one menu: the view's menu object stays as long as its owner.
struct CCaptureMenu::Choice {
  wxWeakRef<wxWindow> owner;
  CCaptureMenu* menu;
  std::size_t index;
};

const std::array<CCaptureMenu::Entry, 4> CCaptureMenu::kEntries = {{
    {"网摘格式保存全部网页 到Folivex(&M)", &IMenuIE::SaveAllToDB, false},
    {"网摘格式保存选中内容 到Folivex(&S)", &IMenuIE::SaveSelectToDB, true},
    {"题录格式保存选中内容 到Folivex(&I)", &IMenuIE::SaveContent, true},
    {"题录格式保存全部网页 到Folivex(&A)", &IMenuIE::SaveAllContent, false},
}};

CCaptureMenu::CCaptureMenu(wxWebView* view, wxWindow* owner) : view_(view), owner_(owner) {
  handler_ = g_signal_connect(view_->GetNativeBackend(), "context-menu", G_CALLBACK(&CCaptureMenu::OnContextMenu), this);
}

void CCaptureMenu::OnChosen(GSimpleAction*, GVariant*, gpointer data) {
  auto* chosen = static_cast<Choice*>(data);
  // After the menu is gone, on the user-interface thread.
  if (wxWindow* owner = chosen->owner.get())
    owner->CallAfter([menu = chosen->menu, index = chosen->index] { menu->Run(index); });
}

void CCaptureMenu::FreeChoice(gpointer data, GClosure*) { delete static_cast<Choice*>(data); }

gboolean CCaptureMenu::OnContextMenu(WebKitWebView* web, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                     gpointer self) {
  auto* capture = static_cast<CCaptureMenu*>(self);
  const char* uri = webkit_web_view_get_uri(web);
  if (!Offered(uri ? uri : "")) return FALSE;
  webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    GSimpleAction* action = g_simple_action_new(("capture" + std::to_string(i)).c_str(), nullptr);
    g_signal_connect_data(action, "activate", G_CALLBACK(&CCaptureMenu::OnChosen),
                          new Choice{capture->owner_, capture, i}, &CCaptureMenu::FreeChoice, GConnectFlags{});
    webkit_context_menu_append(
        menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action), MenuLabel(kEntries[i].caption).c_str(), nullptr));
    g_object_unref(action);
  }
  return FALSE;
}

CCaptureMenu::~CCaptureMenu() {
  if (handler_ && view_) g_signal_handler_disconnect(view_->GetNativeBackend(), handler_);
}

bool CCaptureMenu::Offered(const std::string& url) {
  return IsWebAddress(url) && FindClassEntryByProgId(kMenuIEVersionIndependentProgId).has_value();
}

bool CCaptureMenu::RunWaiting(const std::string& text,
                              const std::function<bool(const DownloadStopFlag& stop)>& work) {
  const DownloadStopFlag stop = std::make_shared<std::atomic<bool>>(false);
  CWaitBox wait(owner_, true, 2000);
  wait.SetText(text);
  wait.SetCancel([stop] { stop->store(true); });
  const bool done = wait.Run([&] { return work(stop); });
  wait.Close();
  return done && !stop->load();
}

void CCaptureMenu::Run(std::size_t index) {
  if (index >= kEntries.size()) return;
  CComPtr<IMenuIE> menu;
  if (FAILED(CreateInstance(kMenuIEProgId, &menu)) || !menu) {
    ShowMessageBox("", kReinstallText, "", owner_, kCaptionMessage, MB_OK | MB_ICONERROR);
    return;
  }
  std::string error;
  const auto page = CLivePage::Read(view_, error, kEntries[index].selection);
  if (!page) {
    ShowMessageBox("", kScriptErrorText + error, "", owner_, kCaptionMessage, MB_OK | MB_ICONERROR);
    return;
  }
  menu->SetHost(this);
  const HRESULT hr = ((*menu).*kEntries[index].command)(page.get());
  menu->SetHost(nullptr);
  if (hr == E_FAIL && !menu->ErrorText().empty())
    ShowMessageBox("", kScriptErrorText + menu->ErrorText(), "", owner_, kCaptionMessage, MB_OK | MB_ICONERROR);
}
