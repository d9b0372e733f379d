#pragma once
// CCaptureMenu: the four capture entries of a browser view's context menu
// (the feed items' and the browser-search pages').
// It connects to the browser's own context-menu signal, which only a real
// right click raises, never page script, and while the capture library is
// registered ("IE插件" in the plug-in settings) appends the entries on web
// pages. Choosing one reads the shown page (CLivePage), creates MenuIE
// through the class registry and runs the entry's command; what fails is
// told in a message box.
//
//   captureMenu_ = std::make_unique<CCaptureMenu>(browser, this);

#include "FolIE/IMenuIE.h"

#include <array>
#include <string>

#include <webkit2/webkit2.h>

class wxWebView;
class wxWindow;

class CCaptureMenu : public ICaptureHost {
 public:
  struct Entry {
    const char* caption;  // with its access key, "&M"
    HRESULT (IMenuIE::*command)(const IHtmlPage*);
    bool selection;
  };
  static const std::array<Entry, 4> kEntries;
  static constexpr const char* kReinstallText = "请重新安装FolivexIE插件！";
  static constexpr const char* kScriptErrorText = "脚本运行错误：";

  CCaptureMenu(wxWebView* view, wxWindow* owner);
  ~CCaptureMenu() override;
  CCaptureMenu(const CCaptureMenu&) = delete;
  CCaptureMenu& operator=(const CCaptureMenu&) = delete;

  // Whether the entries go into the menu of a page at `url`.
  static bool Offered(const std::string& url);
  // Runs entry `index` on the shown page, as choosing it does.
  void Run(std::size_t index);

  wxWindow* Owner() override { return owner_; }
  bool RunWaiting(const std::string& text, const std::function<bool(const DownloadStopFlag& stop)>& work) override;

 private:
  struct Choice;
  static gboolean OnContextMenu(WebKitWebView* web, WebKitContextMenu* menu, GdkEvent* event,
                                WebKitHitTestResult* hit, gpointer self);
  static void OnChosen(GSimpleAction* action, GVariant* parameter, gpointer data);
  static void FreeChoice(gpointer data, GClosure* closure);

  wxWebView* view_;
  wxWindow* owner_;
  unsigned long handler_ = 0;
};
