#pragma once
// ST_SplitterWnd: the two-pane splitter of the main window and of several
// pages. Besides dragging its bar it collapses the first pane to a sliver
// with a click on the handle drawn in the middle of the bar (and gives the
// pane its size back with the next click), hides and shows one pane, and
// keeps the pane sizes in the profile under "Panes_%d" in its section, with
// defaults chosen by the registered window that owns it.
//
//   auto* splitter = new ST_SplitterWnd(0);
//   splitter->SetProfileSection("MainSplitterWnd");
//   splitter->CreatePanes(frame, makeLeft, makeRight, true);
//   splitter->LoadPaneSizes();
//
// The sizes are saved when the splitter is destroyed.

#include <functional>
#include <string>

#include <wx/splitter.h>

#include "Folivex/ui/SplitterWndLayout.h"

class ST_SplitterWnd : public wxSplitterWindow {
 public:
  using PaneFactory = std::function<wxWindow*(wxWindow* parent, wxWindowID id)>;

  // `id` is the number in the profile key "Panes_%d".
  explicit ST_SplitterWnd(int id = 0);
  ~ST_SplitterWnd() override;

  void SetProfileSection(std::string section) { section_ = std::move(section); }
  const std::string& GetProfileSection() const { return section_; }

  // Creates the splitter and its panes: side by side (one row, two columns)
  // or stacked (two rows, one column).
  bool CreatePanes(wxWindow* parent, const PaneFactory& first, const PaneFactory& second, bool sideBySide,
                   wxWindowID id = wxID_ANY);
  wxWindow* GetPane(int index) const { return index == 0 ? panes_[0] : panes_[1]; }
  bool IsSideBySide() const { return sideBySide_; }

  void LoadPaneSizes();
  void SavePaneSizes();
  // Reads the panes' sizes while no pane is hidden.
  void RememberSizes();

  // Hides pane `index`, or shows it again when it is the hidden one; with
  // the other pane hidden nothing changes and that pane's index is returned.
  int TogglePane(int index);
  bool IsPaneHidden(int index) const;

  // While false the bar neither drags nor collapses.
  void SetInteractive(bool interactive) { interactive_ = interactive; }
  bool IsCollapsed() const { return collapsed_; }

  // The handle's rectangle in client coordinates; empty while a pane is
  // hidden.
  wxRect GetHandleRect() const;
  // What a click on the handle does (the mouse handler runs it).
  void ClickHandle();

 protected:
  void DrawSash(wxDC& dc) override;
  // Whether drawing on the window reaches it (see DrawSash).
  bool MayDrawBar() const;
  int OnSashPositionChanging(int newSashPosition) override;

 private:
  int OwnerWindow() const;
  int Extent() const;
  int& HiddenIndex() { return sideBySide_ ? sizes_.hiddenColumn : sizes_.hiddenRow; }
  int HiddenIndex() const { return sideBySide_ ? sizes_.hiddenColumn : sizes_.hiddenRow; }
  void Split(int firstSize);
  void HidePane(int index);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);

  int id_;
  std::string section_ = "SplitterWnd";
  wxWindow* panes_[2] = {nullptr, nullptr};
  bool sideBySide_ = true;
  SplitterWndLayout::PaneSizes sizes_;
  int minimum_ = 10;
  int remembered_ = 0;
  bool collapsed_ = false;
  bool interactive_ = true;
  bool pressedOnHandle_ = false;
};
