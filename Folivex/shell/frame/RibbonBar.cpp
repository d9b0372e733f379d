#include "Folivex/shell/frame/RibbonBar.h"
#include "SRC/WxText.h"

#include <wx/ribbon/art.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>

#include "Folivex/core/TipFlags.h"
#include "Folivex/shell/frame/RibbonIcons.h"
#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/RibbonTheme.h"

namespace {

constexpr long kRibbonStyle = wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS |
                              wxRIBBON_BAR_SHOW_PANEL_EXT_BUTTONS | wxRIBBON_BAR_SHOW_HELP_BUTTON;

// The buttons with their caption beside that one column of a group holds.
constexpr int kStackedPerColumn = 3;

// The grey of the faded pictures of disabled buttons.
const wxColour kDisabledLabel(150, 150, 150);

wxColour FromRgb(std::uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void AddControl(wxRibbonButtonBar* bar, const RibbonLayout::Control& control) {
  using RibbonLayout::ControlKind;
  using RibbonLayout::ControlStyle;
  const wxString caption = Text(control.caption);
  const wxBitmap large = RibbonIcon(control.id, 32);
  const wxBitmap small = RibbonIcon(control.id, 16);
  wxRibbonButtonKind kind = wxRIBBON_BUTTON_NORMAL;
  if (control.kind == ControlKind::kSplitButton) kind = wxRIBBON_BUTTON_HYBRID;
  if (control.kind == ControlKind::kDropdownButton) kind = wxRIBBON_BUTTON_DROPDOWN;
  bar->AddButton(control.id, caption, large, small, DisabledRibbonIcon(large), DisabledRibbonIcon(small), kind,
                 caption);
  switch (control.style) {
    case ControlStyle::kCaptionBelow:
      bar->SetButtonMinSizeClass(control.id, wxRIBBON_BUTTONBAR_BUTTON_LARGE);
      break;
    case ControlStyle::kCaptionBeside:
      bar->SetButtonMaxSizeClass(control.id, wxRIBBON_BUTTONBAR_BUTTON_MEDIUM);
      bar->SetButtonMinSizeClass(control.id, wxRIBBON_BUTTONBAR_BUTTON_MEDIUM);
      break;
    case ControlStyle::kIconOnly:
      bar->SetButtonMaxSizeClass(control.id, wxRIBBON_BUTTONBAR_BUTTON_SMALL);
      break;
    case ControlStyle::kAutomatic:
      break;
  }
}

}  // namespace

CRibbonBar::CRibbonBar(wxWindow* parent) : wxRibbonBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kRibbonStyle) {
  SetArtProvider(new wxRibbonMSWArtProvider());
  parking_ = new wxWindow(parent, wxID_ANY);
  parking_->Hide();
  Build();
  ToggleAdvancedGroups();
  Realize();
  // A group the bar had no room for opens as a popup that borrows the
  // group's buttons. Left open while the window grew, its buttons came back
  // after the group had been laid out again, hidden, and the group stayed
  // empty: it is closed first.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    CloseGroupPopups();
    event.Skip();
  });
  // A button's command often opens a dialog. While it runs, the pointer's
  // moves reach the dialog only, so the bar never learnt that the pointer
  // left: after the dialog the button stayed lit and its tip stayed on the
  // screen. The bar lets go of the pointer before the command runs; the next
  // move over a button lights it again.
  const auto letGo = [](wxRibbonButtonBarEvent& event) {
    if (wxRibbonButtonBar* bar = event.GetBar()) ForgetPointer(*bar);
    event.Skip();
  };
  Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, letGo);
  Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, letGo);
}

void CRibbonBar::ForgetPointer(wxRibbonButtonBar& bar) {
  bar.UnsetToolTip();
  wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
  leave.SetEventObject(&bar);
  bar.GetEventHandler()->ProcessEvent(leave);
}

bool CRibbonBar::IsGroupPopupOpen() const {
  for (const TabPanels& tab : tabs_)
    for (wxRibbonPanel* panel : tab.panels)
      if (panel->GetExpandedPanel()) return true;
  return false;
}

void CRibbonBar::CloseGroupPopups() {
  for (const TabPanels& tab : tabs_)
    for (wxRibbonPanel* panel : tab.panels)
      if (panel->GetExpandedPanel()) panel->HideExpanded();
}

void CRibbonBar::Build() {
  for (const RibbonLayout::Tab& tab : RibbonLayout::Tabs()) {
    auto* page = new wxRibbonPage(this, tab.id, Text(tab.caption));
    TabPanels panels{tab.id, {}};
    for (const RibbonLayout::Group& group : tab.groups) {
      // The button bar stacks buttons with their caption beside until a
      // column reaches the height of a large button, and so puts a fourth
      // one into a column with room for three, half under the group's
      // caption: a longer run goes on in a bar of its own.
      std::vector<std::vector<const RibbonLayout::Control*>> runs(1);
      int stacked = 0;
      for (const RibbonLayout::Control& control : group.controls) {
        const bool stacks = control.style == RibbonLayout::ControlStyle::kCaptionBeside;
        if (stacks && stacked == kStackedPerColumn) runs.emplace_back();
        stacked = stacks ? (stacked == kStackedPerColumn ? 1 : stacked + 1) : 0;
        runs.back().push_back(&control);
      }
      long style = wxRIBBON_PANEL_DEFAULT_STYLE;
      if (group.optionCommand != 0) style |= wxRIBBON_PANEL_EXT_BUTTON;
      // Bars in a sizer cannot tell the panel their smaller sizes: it would
      // fold into its drop-down button with room to spare.
      if (runs.size() > 1) style |= wxRIBBON_PANEL_NO_AUTO_MINIMISE;
      auto* panel = new wxRibbonPanel(page, wxID_ANY, Text(group.caption), wxNullBitmap, wxDefaultPosition,
                                      wxDefaultSize, style);
      auto* row = runs.size() > 1 ? new wxBoxSizer(wxHORIZONTAL) : nullptr;
      for (const auto& run : runs) {
        auto* bar = new wxRibbonButtonBar(panel);
        if (row) row->Add(bar, 0, wxEXPAND);
        for (const RibbonLayout::Control* control : run) {
          AddControl(bar, *control);
          bars_[control->id] = bar;
          enabled_[control->id] = true;
          commands_.push_back(control->id);
        }
      }
      if (row) panel->SetSizer(row);
      panels.panels.push_back(panel);
    }
    tabs_.push_back(std::move(panels));
  }
}

int CRibbonBar::GetCurrentTabId() const {
  const int index = GetActivePage();
  return index >= 0 && static_cast<std::size_t>(index) < tabs_.size() ? tabs_[static_cast<std::size_t>(index)].tabId
                                                                       : 0;
}

int CRibbonBar::IndexOfTab(int tabId) const {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i].tabId == tabId) return static_cast<int>(i);
  return -1;
}

bool CRibbonBar::SelectTab(int tabId) {
  const int index = IndexOfTab(tabId);
  return index >= 0 && SetActivePage(static_cast<size_t>(index));
}

wxRibbonPanel* CRibbonBar::FindPanel(int tabId, std::size_t index) const {
  const int tab = IndexOfTab(tabId);
  if (tab < 0 || index >= tabs_[static_cast<std::size_t>(tab)].panels.size()) return nullptr;
  return tabs_[static_cast<std::size_t>(tab)].panels[index];
}

void CRibbonBar::ToggleAdvancedGroups() {
  using namespace RibbonLayout;
  MarkTipClicked("Advance");
  advancedShown_ = !advancedShown_;
  // A hidden panel would still take its room on the tab: the three groups
  // leave the tab instead, and come back after the others, in their order.
  auto* page = FindPanel(kFirstTab, kCollapseGroupIndex)->GetParent();
  for (std::size_t index = kAdvancedGroupFirst; index <= kAdvancedGroupLast; ++index)
    FindPanel(kFirstTab, index)->Reparent(advancedShown_ ? page : parking_);
  SetCollapseCaption(advancedShown_ ? kAdvancedGroupsShownCaption : kAdvancedGroupsHiddenCaption);
  Realize();
}

void CRibbonBar::SetCollapseCaption(const char* caption) {
  using namespace RibbonLayout;
  wxRibbonPanel* panel = FindPanel(kFirstTab, kCollapseGroupIndex);
  panel->SetLabel(caption);
  auto* bar = bars_.at(CommandIds::kToggleAdvancedGroups);
  bar->SetButtonText(CommandIds::kToggleAdvancedGroups, caption);
  panel->Refresh();
}

std::string CRibbonBar::GetGroupCaption(int tabId, std::size_t index) const {
  const wxRibbonPanel* panel = FindPanel(tabId, index);
  return panel ? panel->GetLabel().utf8_string() : std::string();
}

bool CRibbonBar::IsGroupShown(int tabId, std::size_t index) const {
  const wxRibbonPanel* panel = FindPanel(tabId, index);
  return panel && panel->GetParent() != parking_;
}

wxRect CRibbonBar::GetCommandScreenRect(int commandId) const {
  const auto bar = bars_.find(commandId);
  if (bar == bars_.end() || !bar->second->IsShownOnScreen()) return wxRect();
  const wxRect item = bar->second->GetItemRect(commandId);
  return item.IsEmpty() ? wxRect() : wxRect(bar->second->ClientToScreen(item.GetTopLeft()), item.GetSize());
}

wxRect CRibbonBar::GetGroupScreenRect(int tabId, std::size_t index) const {
  const wxRibbonPanel* panel = FindPanel(tabId, index);
  if (!panel || !panel->IsShownOnScreen()) return wxRect();
  return panel->GetScreenRect();
}

wxRect CRibbonBar::GetTabScreenRect(int tabId) const {
  const int index = IndexOfTab(tabId);
  if (index < 0 || static_cast<size_t>(index) >= m_pages.GetCount() || !IsShownOnScreen()) return wxRect();
  const wxRibbonPageTabInfo& tab = m_pages.Item(static_cast<size_t>(index));
  if (!tab.shown || tab.rect.IsEmpty()) return wxRect();
  return wxRect(ClientToScreen(tab.rect.GetTopLeft()), tab.rect.GetSize());
}

void CRibbonBar::ApplyTheme(int theme) {
  const RibbonTheme::Colours colours = RibbonTheme::ColoursOf(theme);
  GetArtProvider()->SetColourScheme(FromRgb(colours.primary), FromRgb(colours.secondary),
                                    FromRgb(colours.tertiary));
  // A disabled button's label fades with its picture (the scheme gives it
  // the enabled label's colour).
  GetArtProvider()->SetColour(wxRIBBON_ART_BUTTON_BAR_LABEL_DISABLED_COLOUR, kDisabledLabel);
  Refresh();
}

void CRibbonBar::EnableCommand(int commandId, bool enable) {
  auto bar = bars_.find(commandId);
  if (bar == bars_.end() || enabled_[commandId] == enable) return;
  enabled_[commandId] = enable;
  bar->second->EnableButton(commandId, enable);
}

bool CRibbonBar::IsCommandEnabled(int commandId) const {
  auto it = enabled_.find(commandId);
  return it != enabled_.end() && it->second;
}

void CRibbonBar::SetCommandText(int commandId, const std::string& text) {
  auto bar = bars_.find(commandId);
  if (bar == bars_.end() || GetCommandText(commandId) == text) return;
  texts_[commandId] = text;
  bar->second->SetButtonText(commandId, wxString::FromUTF8(text));
  bar->second->Realize();
}

std::string CRibbonBar::GetCommandText(int commandId) const {
  auto text = texts_.find(commandId);
  return text == texts_.end() ? std::string() : text->second;
}
