#pragma once
// The page that hosts one plug-in window: the search form of a search page
// (with the tip page beside it), the form of an update-strategy page, or a
// result list. It owns the plug-in's search object and turns the plug-in's
// messages into the program's answers: the busy mark of its tab, the
// download-failed box, the folder an import goes to, and after an import the
// folder tree's refresh and the import notice.

#include <functional>
#include <string>

#include <wx/scrolwin.h>

#include "FolIO/plugin/IOnlineSearch.h"
#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"

class wxWindow;

class CPluginContainView : public wxScrolledWindow {
 public:
  CPluginContainView(wxWindow* parent, int mode);
  ~CPluginContainView() override;

  // Shows the import notice (472 with a count, 473 for nothing new) with
  // the link command; installed by the main frame, which owns the notices.
  using ImportNotice = std::function<void(int resource, int count, const std::string& link)>;
  static void SetImportNotice(ImportNotice notice);
  // The notice of an import that reported `count` new records (472, else
  // 473) with the link command; nothing while none is installed.
  static void ShowImportNotice(int count, const std::string& link);

  int GetMode() const { return m_nMode; }
  void SetMode(int mode) { m_nMode = mode; }
  IOnlineSearch* GetSearch() const { return search_.Get(); }
  // Takes the search object and the plug-in window it made in this view.
  void Attach(IOnlineSearch* search, HWND pluginWindow);
  // The tip page beside a search form (search pages only).
  void ShowTip(const std::string& path);
  // A note in place of a plug-in this installation lacks.
  void ShowMissingNote(const std::string& text);
  void CancelSearch();
  wxWindow* GetPluginWindow() const;
  wxWindow* GetTipView() const { return tipView_; }

  LRESULT OnPluginBusy(WPARAM wParam, LPARAM lParam);
  LRESULT OnPluginImported();
  LRESULT OnPluginQueryFolder(WPARAM wParam);
  LRESULT OnTaskStartedForward(WPARAM wParam, LPARAM lParam);

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSize(wxSizeEvent& event);
  void OnPluginPretranslate(wxKeyEvent& event);
  void ArrangePluginWindow();

  wxWindow* tipView_ = nullptr;
  int m_nMode;
  CComPtr<IOnlineSearch> search_;
  HWND pluginWindow_;
  Platform::MessageWindow messages_;
};
