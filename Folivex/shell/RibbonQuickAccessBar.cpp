/*
 * Lays out a tool bar with the chosen commands at the left, then a stretchable space, the menu
 * tool and the tab row's buttons. controls_ records the ids SetQuickAccessControls inserted, so
 * its next call removes those and leaves the fixed tools alone. Drop-down arrows and clicks on the
 * menu tool both end in PopupAt, which gets its menu from menuMaker_.
 */
#include "Folivex/shell/RibbonQuickAccessBar.h"

#include <wx/menu.h>

#include "Folivex/shell/CommandIds.h"
#include "Folivex/shell/RibbonIcons.h"
#include "Folivex/shell/RibbonLayout.h"

namespace {

wxString Text(const std::string& text) { return wxString::FromUTF8(text); }

}  // namespace

CRibbonQuickAccessBar::CRibbonQuickAccessBar(wxWindow* parent)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER | wxTB_HORZ_TEXT) {
  SetToolBitmapSize(wxSize(16, 16));
  AddFixedTools();
  Realize();
  Bind(wxEVT_TOOL_DROPDOWN, &CRibbonQuickAccessBar::OnDropdown, this);
  // Limited to the menu tool's id, so clicks on other tools travel on as ordinary commands.
  Bind(wxEVT_TOOL, &CRibbonQuickAccessBar::OnMenuTool, this, kMenuToolId);
}

void CRibbonQuickAccessBar::AddFixedTools() {
  AddStretchableSpace();
  AddTool(kMenuToolId, Text(RibbonLayout::kMenuCaption), wxNullBitmap, Text(RibbonLayout::kMenuCaption),
          wxITEM_DROPDOWN);
  for (const RibbonLayout::Control& button : RibbonLayout::TabRowButtons())
    AddTool(button.id, wxEmptyString, RibbonIcon(button.id, 16), Text(button.caption));
}

void CRibbonQuickAccessBar::SetQuickAccessControls(const std::vector<int>& commandIds) {
  for (int id : controls_) DeleteTool(id);
  controls_.clear();
  std::size_t position = 0;
  for (int id : commandIds) {
    // Skips repeated ids and those that already have a fixed button. The position moves only on
    // insertion, so 7, 7, 8 puts 7 at 0 and 8 at 1.
    if (FindById(id)) continue;
    const wxString caption = Text(RibbonLayout::CaptionOf(id));
    const wxItemKind kind = id == CommandIds::kOpenDatabase ? wxITEM_DROPDOWN : wxITEM_NORMAL;
    InsertTool(position++, id, wxEmptyString, RibbonIcon(id, 16), wxNullBitmap, kind, caption);
    controls_.push_back(id);
  }
  // Added and removed tools need this call to take effect.
  Realize();
}

std::vector<int> CRibbonQuickAccessBar::GetCommands() const {
  std::vector<int> commands = controls_;
  for (const RibbonLayout::Control& button : RibbonLayout::TabRowButtons()) commands.push_back(button.id);
  return commands;
}

void CRibbonQuickAccessBar::OnDropdown(wxCommandEvent& event) { PopupAt(event.GetId()); }

void CRibbonQuickAccessBar::OnMenuTool(wxCommandEvent& event) { PopupAt(event.GetId()); }

void CRibbonQuickAccessBar::PopupAt(int toolId) {
  if (!menuMaker_) return;
  std::unique_ptr<wxMenu> menu = menuMaker_(toolId);
  if (!menu || menu->GetMenuItemCount() == 0) return;
  // Returns only once the menu has closed, so the menu can be freed right after.
  PopupMenu(menu.get());
}
