/*
 * Shows the search pages as notebook tabs with their own painting and closing. The window list and
 * the state records run in parallel, one entry per tab, while the notebook lacks the page of a
 * hidden tab; so code crosses from a page index to a record through the window pointer. The theme
 * object looks up a page's record at each paint, and the timer advances the busy frames and
 * repaints. Mouse events on the tab row are handled after the notebook's own, and closing ends in
 * DeleteView. The browser variant changes only placement, selection and clicks on the last tab.
 */
#include "Folivex/onlinesearch/search/LISearchTabsView.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/onlinesearch/search/PluginContainView.h"
#include "Folivex/ui/BitmapHandling.h"
#include "Folivex/ui/CommandRouting.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Folivex/ui/RibbonTheme.h"

namespace {

constexpr int kAnimationStep = 100;  // ms per busy frame
constexpr int kCell = 16;
constexpr int kCloseCell = 12;

// 0x336699 gives red 0x33, green 0x66 and blue 0x99.
wxColour ColourOf(std::uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A transparent picture that gives a closable tab the width of its square.
const wxBitmap& CloseRoom() {
  static const wxBitmap room(BlankPicture(kCell));
  return room;
}

}  // namespace

std::unique_ptr<wxImage> LoadResourceImage(const std::string& name) {
  const std::filesystem::path path = FindProgramFile("image\\search\\" + name);
  if (path.empty() || !std::filesystem::is_regular_file(path)) return nullptr;
  wxImage image = LoadPicture(path);
  return image.IsOk() ? std::make_unique<wxImage>(std::move(image)) : nullptr;
}

wxImage BlankPicture(int size) {
  wxImage image(size, size);
  // SetAlpha needs an alpha channel, which a new wxImage does not have; InitAlpha creates it.
  image.InitAlpha();
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y) image.SetAlpha(x, y, 0);
  return image;
}

// --- CLISearchTabTheme ---------------------------------------------------

CLISearchTabTheme::CLISearchTabTheme(const CLISearchTabsView* view, int theme) : view_(view), theme_(theme) {
  const RibbonTheme::Colours colours = RibbonTheme::ColoursOf(theme);
  SetColour(ColourOf(colours.primary));
  SetActiveColour(*wxWHITE);
}

// The notebook clones its art provider for its tab controls, so the copy must carry the same view
// and theme to find the records and colours.
wxAuiTabArt* CLISearchTabTheme::Clone() { return new CLISearchTabTheme(view_, theme_); }

void CLISearchTabTheme::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(rect);
  dc.SetPen(wxPen(ColourOf(RibbonTheme::ColoursOf(theme_).tertiary)));
  // DrawLine leaves out its end point, so the extra 1 brings the line to the last pixel.
  dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
}

// Draws the frame first and then icon, title and button over it. The button rectangle handed back
// is empty, so the notebook sees no close button of its own; OnTabClick tests the close square
// instead.
void CLISearchTabTheme::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int,
                                wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) {
  const wxSize size = GetTabSize(dc, wnd, page.caption, page.bitmap, page.active, wxAUI_BUTTON_STATE_HIDDEN, xExtent);
  const wxRect tab(inRect.x, inRect.y, size.x, inRect.height);
  *outTabRect = tab;
  *outButtonRect = wxRect();
  const RibbonTheme::Colours colours = RibbonTheme::ColoursOf(theme_);
  dc.SetPen(wxPen(ColourOf(colours.tertiary)));
  dc.SetBrush(wxBrush(page.active ? *wxWHITE : ColourOf(colours.primary)));
  // The active tab is one pixel taller, which puts its lower border a pixel below that of the
  // other tabs.
  dc.DrawRectangle(tab.x, tab.y, tab.width, tab.height + (page.active ? 1 : 0));
  const CLISearchTabItem* item = view_->ItemOfView(page.window);
  if (!item) return;
  wxRect rect = tab;
  DrawTabStateIcon(dc, rect, *item);
  DrawTabTitle(dc, page.caption, rect, *item, page.active);
  DrawTabButton(dc, wnd, tab, *item);
}

void CLISearchTabTheme::DrawTabStateIcon(wxDC& dc, wxRect& rect, const CLISearchTabItem& item) const {
  const wxImage* strip = view_->Picture(CLISearchTabsView::kBusyPicture);
  if (!item.m_bBusy || !strip || item.m_nFrame < 0) return;
  // The strip holds the frames side by side: frame 3 starts at x = 48, and frames 0 to 7 need a
  // width of 128.
  const wxImage frame = strip->GetSubImage(wxRect(item.m_nFrame * kCell, 0, kCell, kCell));
  dc.DrawBitmap(wxBitmap(frame), rect.x + kMargin, rect.y + (rect.height - kCell) / 2, true);
  // The caller's rectangle shrinks by 22 pixels, so the title drawn next is centred in what is
  // left.
  rect.x += kMargin + kCell;
  rect.width -= kMargin + kCell;
}

void CLISearchTabTheme::DrawTabTitle(wxDC& dc, const wxString& caption, wxRect rect, const CLISearchTabItem& item,
                                     bool active) const {
  wxString title = caption;
  title.Trim(false);
  while (title.StartsWith(wxString::FromUTF8("　"))) title.Remove(0, 1);
  // Keeps the title clear of the close button: a closable tab 100 pixels wide leaves 76 for it,
  // and the text is cut to 72. The rectangle is a copy, so the caller's stays as it was.
  if (item.m_bClosable) rect.width -= 2 * kMargin + kCloseCell;
  dc.SetFont(active ? m_selectedFont : m_normalFont);
  dc.SetTextForeground(active ? *wxBLACK : ColourOf(RibbonTheme::ColoursOf(theme_).tertiary));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // The font has to be set on the DC before this, because the text is measured with it. The lower
  // bound of 0 covers tabs narrower than their margins.
  const wxString shown = wxControl::Ellipsize(title, dc, wxELLIPSIZE_END, std::max(rect.width - 4, 0));
  dc.DrawLabel(shown, rect, wxALIGN_CENTER);
}

// Painting and the click test share this square, so both agree on where the button is. A tab at x
// = 0, y = 0, 100 wide and 24 high gives a 16-pixel square at (78, 4).
wxRect CLISearchTabTheme::CloseSquare(const wxRect& tab) {
  return wxRect(tab.GetRight() + 1 - kMargin - kCell, tab.y + (tab.height - kCell) / 2, kCell, kCell);
}

void CLISearchTabTheme::DrawTabButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, const CLISearchTabItem& item) const {
  if (item.m_bClosable) {
    const wxImage* cells = view_->Picture(CLISearchTabsView::kClosePicture);
    if (!cells) return;
    const wxRect square = CloseSquare(rect);
    // Hover is not stored anywhere: it is read from the mouse position at each paint, and the
    // motion and leave handlers of BindTabControl cause those paints.
    const bool hover = wnd && square.Contains(wnd->ScreenToClient(wxGetMousePosition()));
    const wxImage cell = cells->GetSubImage(wxRect(hover ? kCloseCell : 0, 0, kCloseCell, kCloseCell));
    // The 12-pixel cell sits in the middle of the 16-pixel square, hence the 2 on each axis.
    dc.DrawBitmap(wxBitmap(cell), square.x + 2, square.y + 2, true);
  } else if (item.m_bNewTab) {
    const wxImage* plus = view_->Picture(CLISearchTabsView::kPlusPicture);
    if (!plus) return;
    dc.DrawBitmap(wxBitmap(*plus), rect.x + (rect.width - kCell) / 2, rect.y + (rect.height - kCell) / 2, true);
  }
}

// --- CLISearchTabsView ---------------------------------------------------

CLISearchTabsView::CLISearchTabsView(wxWindow* parent, wxWindowID id)
    : wxAuiNotebook(parent, id, wxDefaultPosition, wxDefaultSize, wxAUI_NB_TOP | wxAUI_NB_SCROLL_BUTTONS | wxBORDER_NONE),
      state_([this](bool run) {
        if (run)
          timer_.Start(kAnimationStep);
        else {
          timer_.Stop();
          // No tick follows that would repaint, so the last busy frame is wiped here.
          Refresh();
        }
      }),
      timer_(this),
      messages_(this, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  pictures_[kBusyPicture] = LoadResourceImage("busy.png");
  pictures_[kClosePicture] = LoadResourceImage("close.png");
  pictures_[kPlusPicture] = LoadResourceImage("plus.png");
  // The notebook owns the art provider and deletes it when another one is set.
  SetArtProvider(new CLISearchTabTheme(this, RibbonTheme::CurrentTheme()));
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    state_.Tick();
    Refresh();
  });
}

CLISearchTabsView::~CLISearchTabsView() { timer_.Stop(); }

// Commands get the answer of the selected page's window, or 0 when no page is selected or its
// window is hidden or disabled. A theme change replaces the whole art provider, since the theme
// number is fixed when one is made.
LRESULT CLISearchTabsView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A command goes on to the selected tab's view while it can take one.
  if (message == WM_COMMAND || message == WM_UPDATE_COMMAND_UI) {
    const int selected = GetSelection();
    wxWindow* view = selected >= 0 ? GetPage(static_cast<size_t>(selected)) : nullptr;
    const HWND handle = view && view->IsShown() && view->IsEnabled() ? Platform::MessageWindow::FromWindow(view) : HWND();
    return handle ? SendMessage(handle, message, wParam, lParam) : 0;
  }
  if (message == WM_THEME_CHANGED) {
    SetArtProvider(new CLISearchTabTheme(this, static_cast<int>(wParam)));
    Refresh();
  }
  return 0;
}

bool CLISearchTabsView::AddView(const std::string& label, const ViewFactory& make, bool closable, bool busy,
                                int position, int icon) {
  wxWindow* view = make(this);
  // A factory that returns null adds neither record nor page. The call is virtual, so a derived
  // view's placement rule applies to factory-made views too.
  return view && AddView(label, view, closable, busy, position, icon);
}

bool CLISearchTabsView::AddView(const std::string& label, wxWindow* view, bool closable, bool busy, int position,
                                int) {
  return InsertTab(label, view, closable, busy, position);
}

bool CLISearchTabsView::InsertTab(const std::string& label, wxWindow* view, bool closable, bool busy, int position) {
  // The index from Insert is used for the window list as well, which keeps the two in step. Both
  // are filled before InsertPage, so a paint during the insertion already finds the record. With 3
  // records, one of them hidden, an appended tab becomes record 3 but page 2.
  const std::size_t at = state_.Insert(position, static_cast<int>(views_.size()), closable, busy);
  views_.insert(views_.begin() + static_cast<std::ptrdiff_t>(at), view);
  // The header row follows the records, except past a hidden header.
  const size_t pageAt = std::min<size_t>(at, GetPageCount());
  const bool added = InsertPage(pageAt, view, wxString::FromUTF8(label), false);
  if (added && closable) SetPageBitmap(pageAt, CloseRoom());
  BindTabControl();
  return added;
}

void CLISearchTabsView::BindTabControl() {
  wxAuiTabCtrl* tabs = GetActiveTabCtrl();
  // Runs after each insertion, and the remembered pointer keeps the handlers from being bound
  // twice to one control, where a single click would run OnTabClick twice.
  if (!tabs || tabs == boundTabs_) return;
  boundTabs_ = tabs;
  tabs->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
    event.Skip();
    const wxPoint point = event.GetPosition();
    // Deferred until the mouse event is over: by then the notebook has handled the click, and a
    // tab can be removed without changing the tab control inside its own handler.
    CallAfter([this, point] { OnTabClick(TabAt(point), point); });
  });
  tabs->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
    event.Skip();
    CallAfter([this] { OnTabDoubleClick(); });
  });
  tabs->Bind(wxEVT_MOTION, [tabs](wxMouseEvent& event) {
    event.Skip();
    tabs->Refresh();
  });
  tabs->Bind(wxEVT_LEAVE_WINDOW, [tabs](wxMouseEvent& event) {
    event.Skip();
    tabs->Refresh();
  });
}

// The point is in the tab control's coordinates, as are the page rectangles. The control's page
// order need not be the notebook's, so the hit is turned into a notebook index through its window.
int CLISearchTabsView::TabAt(const wxPoint& point) const {
  auto* self = const_cast<CLISearchTabsView*>(this);
  wxAuiTabCtrl* tabs = self->GetActiveTabCtrl();
  if (!tabs) return -1;
  for (size_t page = 0; page < tabs->GetPageCount(); ++page)
    if (tabs->GetPage(page).rect.Contains(point)) return GetPageIndex(tabs->GetPage(page).window);
  return -1;
}

// Closes a tab only when the click lies in its close square. FindTab supplies the tab's position
// within the tab control, which is needed to read its rectangle.
void CLISearchTabsView::OnTabClick(int index, const wxPoint& point) {
  if (index < 0) return;
  wxAuiTabCtrl* tabs = GetActiveTabCtrl();
  const CLISearchTabItem* item = ItemOfView(GetPage(static_cast<size_t>(index)));
  if (!tabs || !item || !item->m_bClosable) return;
  int tabIndex = -1;
  wxAuiTabCtrl* owner = nullptr;
  if (!FindTab(GetPage(static_cast<size_t>(index)), &owner, &tabIndex) || owner != tabs) return;
  if (CLISearchTabTheme::CloseSquare(tabs->GetPage(static_cast<size_t>(tabIndex)).rect).Contains(point)) {
    // Closes the selected page, relying on the notebook having selected the clicked tab before
    // this deferred call.
    CloseTab(GetSelection());
    SetSelection(0);
  }
}

void CLISearchTabsView::OnTabDoubleClick() {
  const int current = GetSelection();
  const CLISearchTabItem* item = current >= 0 ? ItemOfView(GetPage(static_cast<size_t>(current))) : nullptr;
  if (!item || !item->m_bClosable) return;
  CloseTab(current);
  // Closing the only tab leaves nothing to select.
  if (GetPageCount() > 0) SetSelection(0);
}

void CLISearchTabsView::CloseTab(int index) {
  if (index < 0 || static_cast<size_t>(index) >= GetPageCount()) return;
  // Turns the page index into a record index. With record 1 hidden, page 1 is record 2, so passing
  // the index on unchanged would delete the wrong tab.
  DeleteView(IndexOfView(GetPage(static_cast<size_t>(index))), true);
}

// Takes a record index, not a page index. The search is cancelled first and the window destroyed
// last, after the page, the list entry and the record are gone; without `destroy` the window is
// left to the caller.
void CLISearchTabsView::DeleteView(int index, bool destroy) {
  if (index < 0 || static_cast<size_t>(index) >= views_.size()) return;
  wxWindow* view = views_[static_cast<size_t>(index)];
  if (auto* page = dynamic_cast<CPluginContainView*>(view)) page->CancelSearch();
  if (view == hidden_.view) {
    hidden_ = {};
    // Index 0 with a count of 0 passes Show's range check, so this just clears the hidden flag and
    // lets another tab be hidden.
    state_.Show(0, 0);
  }
  const int pageIndex = GetPageIndex(view);
  if (pageIndex != wxNOT_FOUND) RemovePage(static_cast<size_t>(pageIndex));
  views_.erase(views_.begin() + index);
  // Must go together with the erase above, or later windows would be matched with the wrong
  // records.
  state_.Erase(static_cast<size_t>(index));
  if (destroy) view->Destroy();
}

void CLISearchTabsView::SetTabBusy(wxWindow* view, bool busy) {
  const int index = IndexOfView(view);
  if (index >= 0 && state_.SetBusy(static_cast<size_t>(index), busy)) Refresh();
}

// The reference points into the record vector, so it holds only until the next tab is added or
// deleted.
CLISearchTabItem& CLISearchTabsView::GetTabItem(int index) {
  if (index < 0) throw std::invalid_argument("tab index out of range");
  return state_.Item(static_cast<size_t>(index));
}

const CLISearchTabItem* CLISearchTabsView::ItemOfView(const wxWindow* view) const {
  const int index = IndexOfView(view);
  return index < 0 ? nullptr : &state_.Item(static_cast<size_t>(index));
}

int CLISearchTabsView::IndexOfView(const wxWindow* view) const {
  const auto found = std::find(views_.begin(), views_.end(), view);
  return found == views_.end() ? -1 : static_cast<int>(found - views_.begin());
}

wxWindow* CLISearchTabsView::GetView(int index) const {
  return index >= 0 && static_cast<size_t>(index) < views_.size() ? views_[static_cast<size_t>(index)] : nullptr;
}

// Takes the header out of the row but keeps the window, its list entry and its record, so the tab
// still counts in GetTabCount and can still be set busy. Window and caption are saved before
// RemovePage, after which the index no longer leads to them.
void CLISearchTabsView::HideTab(int index) {
  if (!state_.Hide(index, static_cast<int>(GetPageCount()))) return;
  hidden_.view = GetPage(static_cast<size_t>(index));
  hidden_.caption = GetPageText(static_cast<size_t>(index));
  RemovePage(static_cast<size_t>(index));
  hidden_.view->Hide();
}

// An index equal to the page count puts the header at the end. Clearing the saved window
// afterwards keeps DeleteView from treating the tab as hidden.
void CLISearchTabsView::ShowTab(int index) {
  if (!state_.Show(index, static_cast<int>(GetPageCount()))) return;
  InsertPage(static_cast<size_t>(index), hidden_.view, hidden_.caption, false);
  hidden_ = {};
}

// --- CLIBrowserTabsView --------------------------------------------------

bool CLIBrowserTabsView::AddView(const std::string& label, wxWindow* view, bool closable, bool busy, int position,
                                 int) {
  return InsertTab(label, view, closable, busy,
                   BrowserTabPosition(position, GetTabCount(), static_cast<int>(GetPageCount())));
}

CLIBrowserTabsView::CLIBrowserTabsView(wxWindow* parent, wxWindowID id) : CLISearchTabsView(parent, id) {
  // The new-tab tab opens a tab; it never becomes the selected one itself.
  Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGING, [this](wxAuiNotebookEvent& event) {
    if (IsNewTabPage(event.GetSelection()))
      event.Veto();
    else
      event.Skip();
  });
}

// Both the last place and the mark are required. A new record starts unmarked, so a last tab that
// has not been marked can still be selected.
bool CLIBrowserTabsView::IsNewTabPage(int page) const {
  if (page < 0 || page != static_cast<int>(GetPageCount()) - 1) return false;
  const CLISearchTabItem* item = ItemOfView(GetPage(static_cast<size_t>(page)));
  return item && item->m_bNewTab;
}

// A click on the last page calls the handler, if one is set, and never reaches the base class's
// close test.
void CLIBrowserTabsView::OnTabClick(int index, const wxPoint& point) {
  if (index >= 0 && index == static_cast<int>(GetPageCount()) - 1) {
    if (newTab_) newTab_();
    return;
  }
  CLISearchTabsView::OnTabClick(index, point);
}
