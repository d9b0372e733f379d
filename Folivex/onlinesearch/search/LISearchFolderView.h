#pragma once
// The search tree (window 15), the left-hand navigation of the search page:
// the online sites, the browser sites and the auto-update branches. Picking
// a node shows its page in the online-search page (window 34); the tree is
// the listener of the plug-in forms' events and passes their searches on.
//
// The auto-update tasks build on this tree: their part fills in the hooks
// (selection of codes 50 and above, the right click, the first expansion
// of "文献自动更新", the database switch and "DoFinish"); until then those do
// nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IOnlineSearch.h"
#include "Folivex/core/ListenerToken.h"
#include "Platform/ComPtr.h"
#include "Platform/MessageWindow.h"

class CLISearchMainWnd;

class CLISearchFolderView : public wxTreeCtrl {
 public:
  CLISearchFolderView(wxWindow* parent, wxWindowID id);
  ~CLISearchFolderView() override;

  // Node code and task id of the auto-update nodes; an item not in the map
  // reads as 0, 0.
  struct TaskNode {
    int code = 0;
    std::int32_t taskId = 0;
  };
  using TaskNodeMap = std::map<void*, TaskNode>;
  const TaskNodeMap& GetTaskNodeMap() const { return taskNodes_; }
  TaskNodeMap& GetTaskNodeMap() { return taskNodes_; }

  struct AutoUpdateHooks {
    std::function<void(const wxTreeItemId& item, int code)> selected;   // codes 50 and above
    std::function<void(const wxTreeItemId& item, const wxPoint& at)> rightClick;  // codes 50 and above
    std::function<void(const wxTreeItemId& item)> expanding;            // auto-update nodes
    std::function<void(IUserTable* database)> databaseOpened;          // before the pages reset
    std::function<void(std::int32_t kind, IUnknown* task)> doFinish;
    // WM_COMMAND (1 when carried out) and WM_UPDATE_COMMAND_UI (0 for a
    // command not theirs) of the ribbon's auto-update commands.
    std::function<LRESULT(int command)> command;
    std::function<LRESULT(int command)> commandState;
  };
  void SetAutoUpdateHooks(AutoUpdateHooks hooks) { hooks_ = std::move(hooks); }

  static int CodeOf(const wxTreeCtrl& tree, const wxTreeItemId& item);
  // A node at the end of `parent` carrying `code`.
  wxTreeItemId AppendCodedItem(const wxTreeItemId& parent, const wxString& text, int image, int code);
  int CodeOf(const wxTreeItemId& item) const { return CodeOf(*this, item); }
  // The first item, depth-first in pre-order from `start` (the top-level
  // item when not ok), whose code is `code`.
  wxTreeItemId FindItemByData(int code, wxTreeItemId start = wxTreeItemId()) const;
  // The screen rectangle of the browser PubMed node's label; an empty one at
  // the tree's client origin when it has none.
  wxRect GetBrowserPubMedRect() const;

  void AttachSearchWindow(CLISearchMainWnd* window);
  CLISearchMainWnd* GetSearchWindow() const { return searchWindow_; }
  void OnDoSearch(std::int32_t code, std::int32_t param);
  void OnDoFinish(std::int32_t kind, IUnknown* task);
  void OnDatabaseOpened(IUserTable* database);

 private:
  class EventSink;

  void OnCreate();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnNMClick(wxMouseEvent& event);
  void OnNMRClick(wxTreeEvent& event);
  void OnTvnSelChanged(wxTreeEvent& event);
  void OnTvnItemexpanded(wxTreeEvent& event);
  void OnTvnItemexpanding(wxTreeEvent& event);
  void OnDestroy(wxWindowDestroyEvent& event);
  void UnadviseAll();

  std::unique_ptr<wxImageList> images_;
  TaskNodeMap taskNodes_;
  CLISearchMainWnd* searchWindow_ = nullptr;
  std::array<std::pair<CComPtr<IOnlineSearch>, DWORD>, 8> sources_{};
  CComPtr<EventSink> sink_;
  AutoUpdateHooks hooks_;
  ListenerToken databaseToken_;
  Platform::MessageWindow messages_;
};
