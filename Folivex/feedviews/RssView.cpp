/*
 * Shows a feed item, or a web page followed from it, in an embedded browser and carries out the
 * feed page's commands on it. IsViewCommand decides whether a command belongs here,
 * IsCommandEnabled whether it can act now, and Execute asks both before it does the work. The item
 * list is a neighbouring pane, found by walking up from the frame, so each use allows for its
 * absence. Messages to the view's own window show an item by id or reread the chosen style.
 */
#include "Folivex/feedviews/RssView.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/ui/CaptureMenu.h"
#include "Folivex/feedviews/FeedViewRules.h"
#include "Folivex/feedviews/RssFrameWnd.h"
#include "Folivex/feedviews/RssList.h"
#include "Folivex/recordview/pages/RecordViewUrls.h"
#include "Folivex/ui/ContainView.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Platform/ComError.h"

namespace {

// The item list of the page: the upper pane of the splitter that holds the
// frame.
CRssList* FeedListOf(wxWindow* frame)
{
    // Each cast can give null, when the frame has another parent or the pane holds something else,
    // and the null is passed on to the caller.
    auto* splitter = dynamic_cast<ST_SplitterWnd*>(frame->GetParent());
    auto* container = splitter ? dynamic_cast<CContainView*>(splitter->GetPane(0)) : nullptr;
    return container ? dynamic_cast<CRssList*>(container->GetChild()) : nullptr;
}

} // namespace

// style_ holds a command number and not an index: a saved style of 2 becomes 33060, which
// IsChecked compares with the menu's command.
CRssView::CRssView(CRssFrameWnd* frame, wxWindowID id, const std::string& url)
    : wxPanel(frame, id),
      messages_(this, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }),
      frame_(frame),
      style_(kStyleFirst + GetOperateConfig().GetRssViewStyle())
{
    // Feed items are outside pages: none of their script runs and they
    // cannot move the view; the web pages the user follows from them show
    // here, without their script either.
    html_ = new CDHTMLCtrl(this);
    html_->SetPolicy(CWebPagePolicy::OutsidePages().FollowWebLinks());
    html_->SetKeepDefaultDownload(true);
    html_->SetShowScrollBars(true);
    html_->SetAllowContextMenu(true);
    browser_ = html_->GetWebView();
    captureMenu_ = std::make_unique<CCaptureMenu>(browser_, this);
    html_->Navigate(url.empty() ? wxString("about:blank") : wxString::FromUTF8(url));
    findBar_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    findBar_->SetHint(wxString::FromUTF8("检索"));
    findBar_->Hide();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(html_, 1, wxEXPAND);
    sizer->Add(findBar_, 0, wxEXPAND);
    SetSizer(sizer);
    findBar_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { browser_->Find(findBar_->GetValue()); });
    // Escape closes the box while it has the focus. Other keys are skipped on, so that typing
    // works and Ctrl+F still reaches OnKey.
    findBar_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE) {
            findBar_->Hide();
            Layout();
            return;
        }
        event.Skip();
    });
    html_->SetTopPageHandler([this](CDHTMLCtrl::TopPageLoad load, const std::string& url) {
        if (load == CDHTMLCtrl::TopPageLoad::kCommitted)
            OnTopPageCommitted(url);
    });
    browser_->Bind(wxEVT_WEBVIEW_NEWWINDOW, &CRssView::OnNewWindow, this);
    browser_->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CRssView::OnTitle, this);
    Bind(wxEVT_CHAR_HOOK, &CRssView::OnKey, this);
    // Registered at the end, when the browser and the find box that a message may need exist.
    MakeCurrent();
}

void CRssView::MakeCurrent()
{
    RegisterWindow(WindowNumbers::RssView, messages_.GetSafeHwnd());
}

LRESULT CRssView::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_RSS_SHOW_ITEM:
        ShowItem(static_cast<unsigned long>(wParam));
        return 0;
    case WM_ACTIVATE_PAGE:
        // Another view may have saved a new style in the meantime; the page shown is not reloaded
        // for it.
        style_ = kStyleFirst + GetOperateConfig().GetRssViewStyle();
        return 0;
    default:
        return 0;
    }
}

void CRssView::ShowItem(unsigned long id)
{
    // The address box is emptied for an item page. Id 0 means no item: it loads the empty page
    // and, through itemShown_, disables kPrint and kFind.
    frame_->ShowAddress("", false);
    itemShown_ = id != 0;
    html_->Navigate(id ? wxString::FromUTF8(BuildRssItemUrl(static_cast<std::uint32_t>(id))) : "about:blank");
}

void CRssView::Navigate(const std::string& url)
{
    html_->Navigate(wxString::FromUTF8(url));
}

std::string CRssView::GetCurrentUrl() const
{
    return browser_->GetCurrentURL().utf8_string();
}

void CRssView::OnTopPageCommitted(const std::string& url)
{
    // Pages of the program and the empty page leave the box empty; pages the
    // user followed from them show where they are.
    if (!url.starts_with("folivex:") && !url.starts_with("about:") && !url.starts_with("data:"))
        frame_->ShowAddress(url, false);
}

void CRssView::OnNewWindow(wxWebViewEvent& event)
{
    frame_->OpenViewInNewTab(event.GetURL().utf8_string());
}

void CRssView::OnTitle(wxWebViewEvent& event)
{
    // A view in a background tab can load too, and its title must not land on the tab in front.
    if (frame_->GetCurrentView() == this)
        frame_->SetCurrentTabText(event.GetString().utf8_string());
}

void CRssView::OnKey(wxKeyEvent& event)
{
    if (event.ControlDown() && (event.GetKeyCode() == 'F' || event.GetKeyCode() == 'f')) {
        Execute(kFind);
        return;
    }
    event.Skip();
}

void CRssView::ShowFindBar()
{
    findBar_->Show();
    // A hidden box takes no room in the sizer, so showing it needs a new layout.
    Layout();
    findBar_->SetFocus();
    findBar_->SelectAll();
}

bool CRssView::IsViewCommand(int command)
{
    return (command >= kPrevious && command <= kBack) || (command >= kStyleFirst && command <= kToggleList) ||
           command == kPrint || command == kFind || command == kPrintPreview;
}

bool CRssView::IsCommandEnabled(int command)
{
    CRssList* list = FeedListOf(frame_);
    switch (command) {
    case kPrevious:
        // Row 0 is a day group's heading, so the first item is in row 1 and stepping back needs at
        // least row 2.
        return list && list->GetFocusedRow() > 1;
    case kNext:
        // A negative row, when nothing has the focus, and the last row both disable the step.
        return list && list->GetFocusedRow() >= 0 && list->GetFocusedRow() < list->GetRowCount() - 1;
    case kChannelHome:
        return list && list->GetRecord(list->GetFocusedRow());
    case kStop:
        return browser_->IsBusy();
    case kRefresh: {
        // The empty page has nothing to load again.
        const std::string url = GetCurrentUrl();
        return !url.empty() && url != "about:blank";
    }
    case kForward:
        return browser_->CanGoForward();
    case kBack:
        return browser_->CanGoBack();
    case kPrint:
    case kFind:
        return itemShown_;
    default:
        // Left for here are the styles, kToggleList and kPrintPreview, which are always available;
        // a foreign number gives false.
        return IsViewCommand(command);
    }
}

bool CRssView::IsChecked(int command) const
{
    return command >= kStyleFirst && command <= kStyleLast && command == style_;
}

void CRssView::MoveInList(int step)
{
    CRssList* list = FeedListOf(frame_);
    if (!list)
        return;
    // The new row can be a group heading without a record; the focus then moves there and the
    // shown page stays.
    const int row = list->GetFocusedRow() + step;
    list->SetFocusedRow(row);
    CRssRecord* record = list->GetRecord(row);
    if (!record)
        return;
    ShowItem(record->id);
    try {
        if (record->MarkRead()) {
            // The list is filled again to show the item as read, so the focus is set once more,
            // and the tree renews the label that holds the unread count.
            list->Populate();
            list->SetFocusedRow(row);
            SendMessage(GetRegisteredWindow(WindowNumbers::RssFolderView), WM_RSS_REFRESH_LABEL, 0, 0);
        }
    } catch (const CComError&) {
        // The item is already shown by now, so a failure to mark it read is not raised further.
        TakeErrorInfo();
    }
}

bool CRssView::Execute(int command)
{
    if (!IsViewCommand(command))
        return false;
    // True tells the caller that the command belongs to this view although nothing was done; false
    // is kept for foreign numbers.
    if (!IsCommandEnabled(command))
        return true;
    switch (command) {
    case kPrevious:
        MoveInList(-1);
        break;
    case kNext:
        MoveInList(1);
        break;
    case kChannelHome: {
        CRssList* list = FeedListOf(frame_);
        CRssRecord* record = list ? list->GetRecord(list->GetFocusedRow()) : nullptr;
        const std::string home = record ? FeedViewRules::ChannelHomeUrl(record->link) : std::string();
        if (!home.empty()) {
            frame_->ShowAddress(home, true);
            Navigate(home);
        }
        break;
    }
    case kStop:
        browser_->Stop();
        break;
    case kRefresh:
        html_->Reload();
        break;
    case kForward:
        html_->GoForward();
        break;
    case kBack:
        html_->GoBack();
        break;
    case kToggleList:
        if (auto* splitter = dynamic_cast<ST_SplitterWnd*>(frame_->GetParent()))
            splitter->TogglePane(0);
        break;
    case kPrint:
    case kPrintPreview:
        browser_->Print();
        break;
    case kFind:
        ShowFindBar();
        break;
    default:
        // Only the style commands arrive here, as the others that IsViewCommand accepts have cases
        // above. 33060 is saved as 2, and it must be saved before the reload that shows the page
        // anew.
        style_ = command;
        GetOperateConfig().SetRssViewStyle(command - kStyleFirst);
        html_->Reload();
        break;
    }
    return true;
}

CRssView::~CRssView() = default;
