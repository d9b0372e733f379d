#pragma once
// CRssFrameWnd: the lower pane of the feed page. A toolbar with the browser
// buttons, the style menu "风格", the address box (1089) and "关闭" above
// one or more item views, one per tab; the tab strip shows only from two
// tabs on. Commands go to the current view first.

#include <map>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "Platform/MessageWindow.h"

class wxBookCtrlEvent;
class wxNotebook;
class wxSimplebook;
class wxBitmap;
class wxComboBox;
class wxToolBar;
class CRssView;

class CRssFrameWnd : public wxPanel {
public:
    static constexpr int kAddressBoxId = 1089;
    static constexpr int kCloseTabId = 33277;
    static constexpr int kFirstViewId = 1206;

    CRssFrameWnd(wxWindow* parent, wxWindowID id);

    void OpenViewInNewTab(const std::string& url);
    void SetCurrentTabText(const std::string& text);
    CRssView* GetCurrentView() const { return current_; }
    int GetTabCount() const { return static_cast<int>(views_.size()); }
    void CloseTab(int index);
    wxComboBox* GetAddressBox() const { return address_; }
    wxNotebook* GetTabStrip() const { return tabs_; }
    // Puts the address into the box (and its list) as the user's navigation shows it.
    void ShowAddress(const std::string& url, bool remember);

    bool Execute(int command);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTool(wxCommandEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);
    void OnStyleMenu(wxCommandEvent& event);
    void OnAddressEnter(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void SelectView(CRssView* view);
    void ShowTabs();
    // Tool and menu ids stay below 32767: each tool maps to its command.
    void AddCommandTool(int command, const char* text, const wxBitmap& bitmap);
    int CommandOf(int id) const;

    Platform::MessageWindow messages_;
    wxToolBar* toolbar_;
    std::map<int, int> commands_;
    int styleTool_ = 0;
    wxComboBox* address_;
    // The tab strip: a notebook whose pages are empty, above the views.
    wxNotebook* tabs_;
    wxSimplebook* book_;
    std::vector<CRssView*> views_;
    CRssView* current_ = nullptr;
};
