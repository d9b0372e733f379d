#include "Folivex/feedviews/RssMainWnd.h"

#include "Folivex/core/WindowNumbers.h"
#include "Folivex/feedviews/RssFrameWnd.h"
#include "Folivex/feedviews/RssList.h"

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
