#pragma once
// MenuIE: the capture commands behind the browser's context menu. The
// program creates it through the class registry by its ProgID, once per
// command, and hands it the page under the mouse. Nothing of it is reachable
// from a page's script: the menu entries are the program's own, and the
// page object is plain data the program read.
//
//   CComPtr<IMenuIE> menu;
//   if (FAILED(CreateInstance("FolIE.MenuIE", &menu))) Show("请重新安装FolivexIE插件！");
//   menu->SetHost(&host);
//   if (menu->SaveAllToDB(page.get()) == E_FAIL) Show("脚本运行错误：" + menu->ErrorText());

#include "Platform/ComBase.h"
#include "SRC/Download.h"

#include <functional>
#include <string>

class IHtmlPage;
struct ILIFolder;
class wxWindow;

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_MenuIE = GuidLiteral("{3B97CE4E-F3C2-4ED8-BC40-E049F1E77C0D}");
constexpr const char* kMenuIEProgId = "FolIE.MenuIE.2";
constexpr const char* kMenuIEVersionIndependentProgId = "FolIE.MenuIE";

// What the program lends a command for its windows: the owner of its
// dialogs, and the wait box under which the capture's fetching runs on a
// worker. Without a host the commands own no window and run the capture on
// the calling thread.
class ICaptureHost {
 public:
  virtual ~ICaptureHost() = default;
  virtual wxWindow* Owner() = 0;
  // Runs `work` on a worker behind the wait box with `text` and a stop
  // button, which sets the flag; the user-interface thread keeps serving
  // events. Returns the work's result.
  virtual bool RunWaiting(const std::string& text, const std::function<bool(const DownloadStopFlag& stop)>& work) = 0;
};

struct IMenuIE : IUnknown {
  static constexpr IID kIID = GuidLiteral("{18D607FC-E458-4B02-8B40-769DE588F295}");

  // The page (null: E_INVALIDARG). S_OK when done; S_FALSE when the user
  // cancelled the save dialog; E_FAIL with ErrorText set otherwise.
  virtual HRESULT SaveAll(const IHtmlPage* page) = 0;
  virtual HRESULT SaveSelect(const IHtmlPage* page) = 0;
  virtual HRESULT SaveAllToDB(const IHtmlPage* page) = 0;
  virtual HRESULT SaveSelectToDB(const IHtmlPage* page) = 0;
  virtual HRESULT SaveContent(const IHtmlPage* page) = 0;
  virtual HRESULT SaveAllContent(const IHtmlPage* page) = 0;

  virtual void SetHost(ICaptureHost* host) = 0;
  // The description of the last failure.
  virtual std::string ErrorText() = 0;
};
