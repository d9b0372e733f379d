#pragma once
// CRssView (window 7 while it is the current one): one feed item as the
// program's "Rss" page, or any page the user follows from it. The feed frame
// holds one per tab. Pages get no script bridge: item pages come from any
// feed and carry the page handler's script-blocking policy.

#include <memory>
#include <string>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"
#include "SRC/DHTMLCtrl.h"

class wxWebView;
class wxWebViewEvent;
class wxTextCtrl;
class CRssFrameWnd;
class CCaptureMenu;

class CRssView : public wxPanel {
public:
    enum Command : int {
        kPrevious = 33047,
        kNext = 33048,
        kChannelHome = 33049,
        kStop = 33050,
        kRefresh = 33051,
        kForward = 33052,
        kBack = 33053,
        kStyleFirst = 33058,
        kStyleLast = 33061,
        kToggleList = 33062,
        kPrint = 11168,
        kFind = 1284,
        kPrintPreview = 57609,
    };

    CRssView(CRssFrameWnd* frame, wxWindowID id, const std::string& url = "about:blank");
    ~CRssView() override;

    // Whether the view takes the command; its enabling and check mark.
    static bool IsViewCommand(int command);
    bool IsCommandEnabled(int command);
    bool IsChecked(int command) const;
    bool Execute(int command);

    void Navigate(const std::string& url);
    void ShowItem(unsigned long id);
    bool ItemShown() const { return itemShown_; }
    std::string GetCurrentUrl() const;
    wxWebView* GetBrowser() const { return browser_; }
    // Registers the view as window 7.
    void MakeCurrent();

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void MoveInList(int step);
    void OnTopPageCommitted(const std::string& url);
    void OnNewWindow(wxWebViewEvent& event);
    void OnTitle(wxWebViewEvent& event);
    void OnKey(wxKeyEvent& event);
    void ShowFindBar();

    Platform::MessageWindow messages_;
    CRssFrameWnd* frame_;
    CDHTMLCtrl* html_;
    wxWebView* browser_;
    wxTextCtrl* findBar_;
    bool itemShown_ = false;
    int style_;
    // The capture entries of the browser's context menu.
    std::unique_ptr<CCaptureMenu> captureMenu_;
};
