/*
 * Builds a tool bar from a fixed part and a replaceable part to its left. The constructor adds the
 * caption, the menu tool and the buttons; SetQuickAccessControls inserts its tools before them and
 * records them in controls_, so that the next call removes exactly those. Drop-down arrows and the
 * menu tool end in PopupAt, which asks the menu maker for a menu. Clicks on the other tools are
 * not handled here and travel up to the parent windows.
 */
#include "Folivex/shell/frame/RibbonQuickAccessBar.h"
#include "SRC/WxText.h"

#include <algorithm>

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

#include "Folivex/shell/frame/RibbonIcons.h"
#include "Folivex/shell/frame/RibbonLayout.h"
#include "Folivex/shell/frame/RibbonPaintManagerEx.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/ToolbarItemRect.h"

namespace {

// The window's caption in the middle of the row, as a ribbon draws it in its
// frame, with the paint manager's mark after it.
class CaptionWindow : public wxControl {
 public:
  explicit CaptionWindow(wxWindow* parent)
      : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
    SetName("caption");
    // With this style the system does not erase the background, so OnPaint has to clear the whole
    // area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
    // The width is measured once, from the title at this moment, so the frame's title has to be
    // set before the bar is created. OnPaint reads the title afresh.
    const wxSize text = GetTextExtent(Title());
    // The tool bar takes a control at the size it has when it is added.
    SetSize(wxSize(text.x + painter_.MarkWidth(), std::max(text.y, 20)));
    SetMinSize(GetSize());
  }

 private:
  wxString Title() const { return wxGetTopLevelParent(GetParent())->GetLabel(); }

  void OnPaint() {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    const wxString title = Title();
    const wxSize extent = dc.GetTextExtent(title);
    const wxRect text(0, 0, extent.x, GetClientSize().y);
    dc.DrawLabel(title, text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    painter_.DrawRibbonFrameCaption(dc, text);
  }

  CXTPRibbonPaintManagerEx painter_;
};

}  // namespace

CRibbonQuickAccessBar::CRibbonQuickAccessBar(wxWindow* parent)
    : wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER | wxTB_HORZ_TEXT) {
  SetToolBitmapSize(wxSize(16, 16));
  AddFixedTools();
  Realize();
  Bind(wxEVT_TOOL_DROPDOWN, &CRibbonQuickAccessBar::OnDropdown, this);
  // A click on the menu tool itself arrives as wxEVT_TOOL and one on its arrow as
  // wxEVT_TOOL_DROPDOWN, hence two handlers for one menu.
  Bind(wxEVT_TOOL, &CRibbonQuickAccessBar::OnMenuTool, this, kMenuToolId);
}

void CRibbonQuickAccessBar::AddFixedTools() {
  // The two stretchable spaces share the free width, which keeps the caption between the left and
  // right tools and pushes the menu to the right end.
  AddStretchableSpace();
  AddControl(new CaptionWindow(this));
  AddStretchableSpace();
  AddTool(kMenuToolId, Text(RibbonLayout::kMenuCaption), wxNullBitmap, Text(RibbonLayout::kMenuCaption),
          wxITEM_DROPDOWN);
  for (const RibbonLayout::Control& button : RibbonLayout::TabRowButtons()) {
    const wxBitmap icon = RibbonIcon(button.id, 16);
    AddTool(button.id, wxEmptyString, icon, DisabledRibbonIcon(icon), wxITEM_NORMAL, Text(button.caption));
  }
}

void CRibbonQuickAccessBar::SetQuickAccessControls(const std::vector<int>& commandIds) {
  for (int id : controls_) DeleteTool(id);
  controls_.clear();
  std::size_t position = 0;
  for (int id : commandIds) {
    // Skips an id listed twice or already used by a fixed button, because tools are found and
    // deleted by id. The position advances on insertion only: {a, a, b} puts b at 1.
    if (FindById(id)) continue;
    const wxString caption = Text(RibbonLayout::CaptionOf(id));
    const wxItemKind kind = id == CommandIds::kOpenDatabase ? wxITEM_DROPDOWN : wxITEM_NORMAL;
    const wxBitmap icon = RibbonIcon(id, 16);
    InsertTool(position++, id, wxEmptyString, icon, DisabledRibbonIcon(icon), kind, caption);
    controls_.push_back(id);
  }
  // Inserted and deleted tools take effect on the bar with this call, so one at the end covers the
  // whole exchange.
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
  // PopupMenu returns once the menu has closed, so the local unique_ptr keeps the menu alive while
  // it is open.
  PopupMenu(menu.get());
}

wxRect CRibbonQuickAccessBar::GetToolScreenRect(int toolId) const {
  // The position is looked up on each call because it shifts when the quick-access controls are
  // replaced.
  return ToolbarItemScreenRect(this, GetToolPos(toolId));
}
