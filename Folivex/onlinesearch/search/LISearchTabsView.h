#pragma once
// The tab views of the online-search page. CLISearchTabsView holds the
// plug-in pages: each tab has a state record (CLISearchTabState) for its
// close square, its busy animation and the new-tab mark, painted by
// CLISearchTabTheme in the colour theme. CLIBrowserTabsView keeps a
// new-tab tab last: new tabs go before it, and a click on it asks for a new
// browser tab instead of selecting it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "Folivex/onlinesearch/search/LISearchTabState.h"
#include "Platform/MessageWindow.h"

class CLISearchTabsView;

// A picture of the program folder's "image/search" folder; null when it is
// missing or cannot be decoded.
std::unique_ptr<wxImage> LoadResourceImage(const std::string& name);
// A fully transparent square picture: room where nothing is drawn.
wxImage BlankPicture(int size);

class CLISearchTabTheme : public wxAuiGenericTabArt {
 public:
  CLISearchTabTheme(const CLISearchTabsView* view, int theme);
  wxAuiTabArt* Clone() override;

  void DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override;
  void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
               wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;

  // The busy frame at the tab's left; moves the rectangle's left edge past it.
  void DrawTabStateIcon(wxDC& dc, wxRect& rect, const CLISearchTabItem& item) const;
  // The close square (its hover cell under the cursor) or the plus.
  void DrawTabButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, const CLISearchTabItem& item) const;
  // The title without its leading white space, centred on one line.
  void DrawTabTitle(wxDC& dc, const wxString& caption, wxRect rect, const CLISearchTabItem& item, bool active) const;

  // The hover square of a closable tab's close button.
  static wxRect CloseSquare(const wxRect& tab);
  static constexpr int kMargin = 6;

 private:
  const CLISearchTabsView* view_;
  int theme_;
};

class CLISearchTabsView : public wxAuiNotebook {
 public:
  CLISearchTabsView(wxWindow* parent, wxWindowID id);
  ~CLISearchTabsView() override;

  using ViewFactory = std::function<wxWindow*(wxWindow* parent)>;
  // Adds a tab whose view the factory makes as this view's child.
  virtual bool AddView(const std::string& label, const ViewFactory& make, bool closable, bool busy, int position,
                       int icon = -1);
  // Adds a tab for an existing child view. Position -1 appends; the icon
  // counts only for tabs that cannot be closed.
  virtual bool AddView(const std::string& label, wxWindow* view, bool closable, bool busy, int position,
                       int icon = -1);
  virtual void CloseTab(int index);
  // Cancels a plug-in page's search first; nothing for a bad index.
  virtual void DeleteView(int index, bool destroy);

  void SetTabBusy(wxWindow* view, bool busy);
  // Throws std::invalid_argument for a bad index.
  CLISearchTabItem& GetTabItem(int index);
  const CLISearchTabItem* ItemOfView(const wxWindow* view) const;
  // The view's tab index in the state records; -1 for another window.
  int IndexOfView(const wxWindow* view) const;
  wxWindow* GetView(int index) const;
  int GetTabCount() const { return static_cast<int>(views_.size()); }
  void HideTab(int index);
  void ShowTab(int index);

  const wxImage* Picture(int which) const { return pictures_[which].get(); }
  enum { kBusyPicture, kClosePicture, kPlusPicture };
  bool TimerRunning() const { return state_.TimerRunning(); }

 protected:
  bool InsertTab(const std::string& label, wxWindow* view, bool closable, bool busy, int position);
  // A left click on a tab header at `index` (-1: none) at `point`.
  virtual void OnTabClick(int index, const wxPoint& point);
  int TabAt(const wxPoint& point) const;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void BindTabControl();
  void OnTabDoubleClick();

  CLISearchTabState state_;
  std::vector<wxWindow*> views_;
  std::unique_ptr<wxImage> pictures_[3];
  wxTimer timer_;
  wxWindow* boundTabs_ = nullptr;
  struct Hidden {
    wxWindow* view = nullptr;
    wxString caption;
  } hidden_;
  Platform::MessageWindow messages_;
};

class CLIBrowserTabsView : public CLISearchTabsView {
 public:
  CLIBrowserTabsView(wxWindow* parent, wxWindowID id);
  using CLISearchTabsView::AddView;
  bool AddView(const std::string& label, wxWindow* view, bool closable, bool busy, int position,
               int icon = -1) override;
  // What a click on the new-tab tab does (opening a new browser tab); the
  // browser pages install it.
  void SetNewTabHandler(std::function<void()> handler) { newTab_ = std::move(handler); }
  // The page at that index is the new-tab tab (last, marked so).
  bool IsNewTabPage(int page) const;

 protected:
  void OnTabClick(int index, const wxPoint& point) override;

 private:
  std::function<void()> newTab_;
};
