/*
 * Builds a panel that stacks a toolbar, a tab strip and a book of item views, and routes toolbar,
 * menu and address box input to the view in front. views_ and the pages of tabs_ are kept in the
 * same order, so a tab index is also an index into views_; pages of book_ are looked up by window
 * instead. Tools and style menu entries get automatic ids, which commands_ turns back into command
 * numbers. Execute offers a command to the current view and handles closing a tab itself if the
 * view declines.
 */
#include "Folivex/feedviews/RssFrameWnd.h"
#include "SRC/WxText.h"

#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "Folivex/core/PrivateMessages.h"
#include "Folivex/feedviews/RssView.h"

namespace {

wxBitmap Art(const wxArtID& id)
{
    return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(16, 16));
}

struct StyleEntry {
    int id;
    const char* text;
};
// These command numbers lie above 32767, so they can't serve as menu ids; the constructor stores
// them in commands_ under the ids the menu hands out.
constexpr StyleEntry kStyles[] = {{33058, "宁静"}, {33059, "方格"}, {33060, "素雅"}, {33061, "纹底"}};

} // namespace

CRssFrameWnd::CRssFrameWnd(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id), messages_(this, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); })
{
    toolbar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
    AddCommandTool(CRssView::kToggleList, "缩放显示", Art(wxART_FULL_SCREEN));
    toolbar_->AddSeparator();
    AddCommandTool(CRssView::kBack, "后退", Art(wxART_GO_BACK));
    AddCommandTool(CRssView::kForward, "前进", Art(wxART_GO_FORWARD));
    toolbar_->AddSeparator();
    AddCommandTool(CRssView::kPrevious, "上一条", Art(wxART_GO_UP));
    AddCommandTool(CRssView::kNext, "下一条", Art(wxART_GO_DOWN));
    AddCommandTool(CRssView::kPrint, "打印", Art(wxART_PRINT));
    AddCommandTool(CRssView::kChannelHome, "频道主页", Art(wxART_GO_HOME));
    AddCommandTool(CRssView::kStop, "停止", Art(wxART_CROSS_MARK));
    AddCommandTool(CRssView::kRefresh, "刷新", Art(wxART_REDO));
    // The style tool is left out of commands_, so CommandOf gives 0 for it; OnTool has to
    // recognise it by styleTool_.
    styleTool_ = toolbar_->AddTool(wxID_ANY, Wx("风格"), Art(wxART_LIST_VIEW), Wx("风格"), wxITEM_DROPDOWN)->GetId();
    auto* styles = new wxMenu;
    for (const StyleEntry& style : kStyles)
        commands_[styles->AppendCheckItem(wxID_ANY, Wx(style.text))->GetId()] = style.id;
    toolbar_->SetDropdownMenu(styleTool_, styles);
    // wxTE_PROCESS_ENTER is what makes the box send wxEVT_TEXT_ENTER, on which OnAddressEnter
    // depends.
    address_ = new wxComboBox(toolbar_, kAddressBoxId, wxEmptyString, wxDefaultPosition, wxSize(360, -1), 0, nullptr,
                              wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    address_->SetToolTip(Wx("地址"));
    toolbar_->AddControl(address_);
    AddCommandTool(kCloseTabId, "关闭", Art(wxART_CLOSE));
    toolbar_->Realize();

    tabs_ = new wxNotebook(this, 238, wxDefaultPosition, wxSize(-1, 25), wxNB_FIXEDWIDTH);
    book_ = new wxSimplebook(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(toolbar_, 0, wxEXPAND);
    sizer->Add(tabs_, 0, wxEXPAND);
    sizer->Add(book_, 1, wxEXPAND);
    SetSizer(sizer);

    // Pages of a book must be its children, so the view is reparented before AddPage. The tab gets
    // an empty panel because a notebook needs a window for each tab.
    current_ = new CRssView(this, kFirstViewId);
    current_->Reparent(book_);
    views_.push_back(current_);
    book_->AddPage(current_, wxEmptyString, true);
    tabs_->AddPage(new wxPanel(tabs_), wxEmptyString, true);
    ShowTabs();

    // wxEVT_TOOL is a synonym of wxEVT_MENU and later bindings run first, so a tool click reaches
    // OnStyleMenu before OnTool, and goes on to OnTool when skipped.
    Bind(wxEVT_TOOL, &CRssFrameWnd::OnTool, this);
    Bind(wxEVT_MENU, &CRssFrameWnd::OnStyleMenu, this);
    Bind(wxEVT_UPDATE_UI, &CRssFrameWnd::OnUpdateTool, this);
    address_->Bind(wxEVT_TEXT_ENTER, &CRssFrameWnd::OnAddressEnter, this);
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CRssFrameWnd::OnPageChanged, this);
    // The tab strip tells its parent of a double-clicked tab, which closes it.
    tabs_->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        const int tab = tabs_->HitTest(event.GetPosition());
        if (tab == wxNOT_FOUND) {
            event.Skip();
            return;
        }
        SendMessage(messages_.GetSafeHwnd(), WM_TAB_CLOSE, static_cast<WPARAM>(tab), 0);
    });
}

LRESULT CRssFrameWnd::OnMessage(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_TAB_CLOSE)
        CloseTab(static_cast<int>(wParam));
    return 0;
}

void CRssFrameWnd::ShowTabs()
{
    // One view needs no tab strip.
    tabs_->Show(views_.size() >= 2);
    // The sizer gives a hidden strip no space, but that takes effect only with a new layout.
    Layout();
}

void CRssFrameWnd::ShowAddress(const std::string& url, bool remember)
{
    const wxString text = wxString::FromUTF8(url);
    address_->SetValue(text);
    // The search is case sensitive, so addresses that differ only in case get separate list
    // entries.
    if (remember && !text.empty() && address_->FindString(text, true) == wxNOT_FOUND)
        address_->Append(text);
}

// The view must already be a page of book_, since the result of FindPage is used unchecked.
void CRssFrameWnd::SelectView(CRssView* view)
{
    current_ = view;
    book_->ChangeSelection(static_cast<size_t>(book_->FindPage(view)));
    current_->MakeCurrent();
}

void CRssFrameWnd::OpenViewInNewTab(const std::string& url)
{
    // With one view open the new one gets id 1206 + 1 = 1207.
    auto* view = new CRssView(this, kFirstViewId + static_cast<int>(views_.size()), url);
    view->Reparent(book_);
    views_.push_back(view);
    book_->AddPage(view, wxEmptyString);
    tabs_->AddPage(new wxPanel(tabs_), wxEmptyString);
    // ChangeSelection sends no page event, so OnPageChanged stays out of it and SelectView is
    // called directly.
    tabs_->ChangeSelection(views_.size() - 1);
    SelectView(view);
    ShowTabs();
}

void CRssFrameWnd::SetCurrentTabText(const std::string& text)
{
    const int selected = tabs_->GetSelection();
    if (selected != wxNOT_FOUND)
        tabs_->SetPageText(static_cast<size_t>(selected), wxString::FromUTF8(text));
}

// Does nothing for a bad index or when only one view is left. Closing tab 0 of three leaves two
// and selects index 1, the former third tab.
void CRssFrameWnd::CloseTab(int index)
{
    if (views_.size() < 2 || index < 0 || index >= static_cast<int>(views_.size()))
        return;
    CRssView* closed = views_[index];
    // The entry goes before the tab does, so a page change raised by DeletePage is looked up in
    // the shortened list.
    views_.erase(views_.begin() + index);
    tabs_->DeletePage(static_cast<size_t>(index));
    // The last remaining tab becomes current, not the neighbour.
    tabs_->ChangeSelection(views_.size() - 1);
    SelectView(views_.back());
    // The closed view is destroyed only after current_ has moved to another one. Until then book_
    // has one page more than views_, which is why its pages are found by window and not by index.
    book_->DeletePage(static_cast<size_t>(book_->FindPage(closed)));
    ShowTabs();
}

void CRssFrameWnd::OnPageChanged(wxBookCtrlEvent& event)
{
    const int selected = event.GetSelection();
    if (selected >= 0 && selected < static_cast<int>(views_.size()))
        SelectView(views_[selected]);
}

bool CRssFrameWnd::Execute(int command)
{
    if (current_ && current_->IsShown() && current_->IsEnabled() && current_->Execute(command))
        return true;
    // Reports the command as handled even if CloseTab refuses because a single view is left.
    if (command == kCloseTabId) {
        CloseTab(tabs_->GetSelection());
        return true;
    }
    return false;
}

void CRssFrameWnd::AddCommandTool(int command, const char* text, const wxBitmap& bitmap)
{
    commands_[toolbar_->AddTool(wxID_ANY, Wx(text), bitmap, Wx(text))->GetId()] = command;
}

int CRssFrameWnd::CommandOf(int id) const
{
    // 0 means the id belongs to no command; OnUpdateTool relies on it to pass foreign ids on.
    const auto found = commands_.find(id);
    return found == commands_.end() ? 0 : found->second;
}

void CRssFrameWnd::OnTool(wxCommandEvent& event)
{
    if (event.GetId() == styleTool_) {
        toolbar_->PopupMenu(toolbar_->FindById(styleTool_)->GetDropdownMenu());
        return;
    }
    if (!Execute(CommandOf(event.GetId())))
        event.Skip();
}

void CRssFrameWnd::OnStyleMenu(wxCommandEvent& event)
{
    if (!Execute(CommandOf(event.GetId())))
        event.Skip();
}

void CRssFrameWnd::OnUpdateTool(wxUpdateUIEvent& event)
{
    const int id = CommandOf(event.GetId());
    if (id == 0) {
        event.Skip();
        return;
    }
    if (id == kCloseTabId) {
        event.Enable(views_.size() >= 2);
        return;
    }
    if (!current_ || !CRssView::IsViewCommand(id)) {
        event.Skip();
        return;
    }
    event.Enable(current_->IsCommandEnabled(id));
    // Only the style entries are check items, so the check mark is set for that range alone.
    if (id >= CRssView::kStyleFirst && id <= CRssView::kStyleLast)
        event.Check(current_->IsChecked(id));
}

void CRssFrameWnd::OnAddressEnter(wxCommandEvent&)
{
    const std::string url = address_->GetValue().Strip(wxString::both).utf8_string();
    if (url.empty() || !current_)
        return;
    // Puts the trimmed text back into the box and its list before navigation starts.
    ShowAddress(url, true);
    current_->Navigate(url);
}
