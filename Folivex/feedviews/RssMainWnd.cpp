/*
 * Lays out and paints the splitter that holds the feed list above the feed frame. Sizing and
 * painting both hand the current client size, sash and hidden pane to RssMainWndLayout::Compute,
 * so the panes leave free the same pixels that the frame lines are drawn on. Sizing ends by asking
 * for a repaint, which keeps the lines in step with the panes.
 */
#include "Folivex/feedviews/RssMainWnd.h"

#include <wx/dc.h>

#include "Folivex/core/WindowNumbers.h"
#include "Folivex/feedviews/RssFrameWnd.h"
#include "Folivex/feedviews/RssList.h"
#include "Folivex/feedviews/RssMainWndLayout.h"
#include "Folivex/ui/RibbonTheme.h"

namespace {

wxRect ToWx(const RssMainWndLayout::Rect& rect)
{
    return wxRect(rect.x, rect.y, rect.width, rect.height);
}

wxColour FromRgb(std::uint32_t rgb)
{
    // Splits a 0xRRGGBB value: 0x336699 gives red 0x33, green 0x66 and blue 0x99.
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

} // namespace

CRssMainWnd::CRssMainWnd() : ST_SplitterWnd(0)
{
    SetProfileSection("RssLayer");
}

bool CRssMainWnd::CreatePanes(wxWindow* parent)
{
    const bool created = ST_SplitterWnd::CreatePanes(
        parent, [](wxWindow* splitter, wxWindowID id) { return CreateRssListView(splitter, id); },
        [](wxWindow* splitter, wxWindowID id) { return new CRssFrameWnd(splitter, id); }, false, wxID_ANY);
    if (!created)
        return false;
    messages_ = std::make_unique<Platform::MessageWindow>(this, WindowNumbers::RssMainWnd,
                                                          [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    LoadPaneSizes();
    return true;
}

int CRssMainWnd::HiddenPane() const
{
    if (IsSplit())
        return -1;
    // Once unsplit, wxSplitterWindow keeps the remaining pane as window 1, so finding the lower
    // pane there means that pane 0 is hidden.
    return GetWindow1() == GetPane(1) ? 0 : 1;
}

void CRssMainWnd::SizeWindows()
{
    ST_SplitterWnd::SizeWindows();
    const wxSize size = GetClientSize();
    const RssMainWndLayout::Layout layout =
        RssMainWndLayout::Compute(size.x, size.y, GetSashPosition(), GetSashSize(), HiddenPane());
    for (int pane : {0, 1}) {
        wxWindow* window = GetPane(pane);
        const wxRect rect = ToWx(pane == 0 ? layout.upper : layout.lower);
        // A hidden pane, or one without room, is left as the base class sized it.
        if (window && window->IsShown() && !rect.IsEmpty())
            window->SetSize(rect);
    }
    // The lines lie in the splitter's own client area, so moving the panes would not redraw them;
    // false skips erasing the background.
    Refresh(false);
}

void CRssMainWnd::DrawSash(wxDC& dc)
{
    if (!MayDrawBar())
        return;
    // The base class paints first, because paneLine covers the top row of its bar.
    ST_SplitterWnd::DrawSash(dc);
    const wxSize size = GetClientSize();
    const RssMainWndLayout::Layout layout =
        RssMainWndLayout::Compute(size.x, size.y, GetSashPosition(), GetSashSize(), HiddenPane());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(FromRgb(RibbonTheme::BarShadowOf(RibbonTheme::CurrentTheme()))));
    for (const RssMainWndLayout::Rect& line : layout.frame)
        dc.DrawRectangle(ToWx(line));
    if (layout.paneLine.width > 0)
        dc.DrawRectangle(ToWx(layout.paneLine));
}
