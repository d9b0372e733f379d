#pragma once
// CRssMainWnd (window 32): the feed page on the right, a splitter with the
// item list above and the feed frame below; its pane sizes live in the
// profile section "RssLayer". It keeps a one-pixel frame in the toolbar's
// shadow colour round its panes and a line of it under the list
// (RssMainWndLayout decides where).

#include "Folivex/ui/SplitterWnd.h"
#include "Platform/MessageWindow.h"

#include <memory>

class CRssMainWnd : public ST_SplitterWnd {
public:
    CRssMainWnd();

    // Creates the splitter inside `parent` with both panes.
    bool CreatePanes(wxWindow* parent);

protected:
    void SizeWindows() override;
    void DrawSash(wxDC& dc) override;

private:
    int HiddenPane() const;

    std::unique_ptr<Platform::MessageWindow> messages_;
};
