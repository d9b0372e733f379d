#include "Folivex/recordview/pane/LiteratureDlg.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/time.h>

#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/recordview/pane/LiteraturePanelRules.h"
#include "Folivex/recordview/pane/LowRightWnd.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/SplitterWnd.h"
#include "Folivex/ui/controls/FileEditCtrl.h"

namespace {

using namespace LiteraturePanelRules;

constexpr const char* kScopeTexts[] = {"当前文件夹检索", "当前文件夹子文件夹检索", "当前数据库检索"};
constexpr int kScopeOrder[] = {kScopeFolder, kScopeSubfolders, kScopeDatabase};

const FolderNodeData* SelectedNode() {
  return reinterpret_cast<const FolderNodeData*>(
      SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), LibraryMessages::WM_GET_SELECTED_NODE));
}

}  // namespace

CLiteratureDlg::CLiteratureDlg(wxWindow* parent, wxWindowID id, UpperPane upper)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      upper_(std::move(upper)),
      scope_(kScopeFolder),
      messages_(this, WindowNumbers::LiteratureDlg, [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  tabs_ = new wxNotebook(this, kTabsId);
  for (int tab = 0; tab < kCategoryCount; ++tab)
    tabs_->AddPage(new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxSize(-1, 0)),
                   wxString::FromUTF8(TabCaption(tab, 0)));
  tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CLiteratureDlg::OnTabChanging, this);

  searchBox_ = new CFileEditCtrl(this, kSearchBoxId);
  searchBox_->SetFlags(FileEditFlags::kFileOpen);
  searchBox_->SetButtonWidth(30);
  searchBox_->Edit()->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
      OnSearch();
    else
      event.Skip();
  });
  searchBox_->Edit()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
    lastDoubleClick_ = wxGetLocalTimeMillis().ToLong();
    event.Skip();
  });
  searchBox_->Edit()->Bind(wxEVT_LEFT_DOWN, &CLiteratureDlg::OnSearchBoxClick, this);

  searchButton_ = new wxButton(this, kSearchButtonId, wxEmptyString, wxDefaultPosition, wxSize(18, 18), wxBU_EXACTFIT);
  searchButton_->SetBitmap(wxArtProvider::GetBitmap(wxART_FIND, wxART_BUTTON, wxSize(14, 14)));
  searchButton_->SetToolTip(wxString::FromUTF8("检索"));
  searchButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); });
  searchButton_->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
    event.Enable(SearchButtonEnabled(scope_, SelectedNode()));
  });

  splitter_ = new ST_SplitterWnd(0);
  splitter_->SetProfileSection("LiteratureLayer");
  splitter_->CreatePanes(
      this, [this](wxWindow* splitter, wxWindowID pane) { return upper_.make(splitter, pane); },
      [](wxWindow* splitter, wxWindowID pane) { return new CLowRightWnd(splitter, pane); }, false);
  splitter_->LoadPaneSizes();
  Bind(wxEVT_SIZE, &CLiteratureDlg::OnSize, this);
}

LRESULT CLiteratureDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CATEGORY_COUNT:
      for (const auto& [tab, caption] : CountCaptions(wParam, lParam))
        tabs_->SetPageText(static_cast<size_t>(tab), wxString::FromUTF8(caption));
      return 0;
    case LibraryMessages::WM_SELECT_TAB: {
      const auto tab = static_cast<std::intptr_t>(wParam);
      if (tab >= 0 && tab < kCategoryCount && tabs_->GetSelection() != static_cast<int>(tab)) {
        // The toolkit gives the keyboard to the page it selects: a tab
        // chosen for a folder the user clicked in the tree (or opened by
        // keys) leaves the keyboard where the user has it.
        wxWindow* focus = wxWindow::FindFocus();
        tabs_->ChangeSelection(static_cast<size_t>(tab));
        if (focus && wxWindow::FindFocus() != focus) focus->SetFocus();
      }
      if (lParam == 0)
        SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_SELECT_CATEGORY, wParam);
      return 0;
    }
    case WM_FILEEDIT_BUTTON:
      OnScopeMenu();
      return 0;
    case WM_THEME_CHANGED:
      OnColorTheme(static_cast<int>(wParam));
      return 0;
    default:
      return 0;
  }
}

void CLiteratureDlg::OnTabChanging(wxBookCtrlEvent& event) {
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), LibraryMessages::WM_SELECT_CATEGORY,
              static_cast<WPARAM>(event.GetSelection()));
  event.Skip();
}

void CLiteratureDlg::OnScopeMenu() {
  // Menu items take numbers below 32768: the position stands for the scope
  // command.
  wxMenu menu;
  for (size_t i = 0; i < std::size(kScopeOrder); ++i)
    menu.AppendRadioItem(static_cast<int>(i + 1), wxString::FromUTF8(kScopeTexts[i]))->Check(kScopeOrder[i] == scope_);
  const int chosen = GetPopupMenuSelectionFromUser(menu, searchBox_->GetRect().GetBottomLeft());
  if (chosen >= 1 && chosen <= static_cast<int>(std::size(kScopeOrder))) SetSearchScope(kScopeOrder[chosen - 1]);
}

void CLiteratureDlg::SetSearchScope(int scope) {
  scope_ = scope;
  searchBox_->SetToolTip(wxString::FromUTF8(kScopeTexts[scope == kScopeFolder ? 0 : scope == kScopeSubfolders ? 1 : 2]));
  searchBox_->SetButtonWidth(22);
  searchBox_->Edit()->SetFocus();
}

void CLiteratureDlg::OnSearch() {
  CUseHabit::Instance().RecordUse("CustomLocalSearch");
  const std::string text = searchBox_->Edit()->GetValue().utf8_string();
  const SearchAction action = DecideSearch(scope_, SelectedNode(), text);
  switch (action.kind) {
    case SearchAction::kWarn:
      ShowMessageBox({}, "请在题录目录树中，选择合适的文件夹。", {}, this, "选择", MB_OK | MB_ICONWARNING);
      return;
    case SearchAction::kRunStrategy:
      SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), LibraryMessages::WM_RUN_STRATEGY_NODE, 0,
                  reinterpret_cast<LPARAM>(&text));
      return;
    case SearchAction::kShow:
      SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_SHOW_RECORDS,
                  reinterpret_cast<WPARAM>(&action.request));
      return;
  }
}

void CLiteratureDlg::OnSearchBoxClick(wxMouseEvent& event) {
  const long now = wxGetLocalTimeMillis().ToLong();
  const int doubleClickTime = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) > 0 ? wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) : 500;
  if (lastDoubleClick_ != 0 && now - lastDoubleClick_ <= doubleClickTime) {
    lastDoubleClick_ = 0;
    searchBox_->Edit()->SelectAll();
    searchBox_->Edit()->ShowPosition(searchBox_->Edit()->GetInsertionPoint());
    return;
  }
  event.Skip();
}

void CLiteratureDlg::SetLayoutType(int type) {
  wxWindow* upper = splitter_->GetPane(0);
  if (!upper) return;
  compact_ = type == 3;
  searchBarShown_ = type == 1;
  tabs_->Show(searchBarShown_);
  searchBox_->Show(searchBarShown_);
  searchButton_->Show(searchBarShown_);
  PlaceChildren();
  if (upper_.showAppealList) upper_.showAppealList(upper, type == 3);
}

void CLiteratureDlg::OnColorTheme(int theme) {
  static const wxColour kButtonColours[] = {{191, 219, 255}, {215, 215, 229}, {83, 83, 83}, {210, 210, 210}};
  if (theme >= 1 && theme <= 4) searchButton_->SetBackgroundColour(kButtonColours[theme - 1]);
}

void CLiteratureDlg::OnSize(wxSizeEvent& event) {
  event.Skip();
  PlaceChildren();
}

void CLiteratureDlg::PlaceChildren() {
  const wxSize client = GetClientSize();
  const int cx = client.x;
  const int cy = client.y;
  // The tab row is as tall as this desktop draws its tabs, and the list
  // starts below it: at a fixed height the list's header cut the labels.
  const int row = std::max(compact_ ? 25 : 29, tabs_->GetBestSize().y);
  if (searchBarShown_) {
    splitter_->SetSize(1, row, cx - 2, cy - row - 1);
  } else {
    splitter_->SetSize(1, 0, cx - 2, cy - 1);
  }
  // The toolkit's button needs its padding around the 14-pixel picture: at
  // 18 pixels it was squeezed and cut at the pane's right edge.
  const wxSize least = searchButton_->GetBestSize();
  const int buttonWidth = std::max(18, least.x);
  const int buttonHeight = std::clamp(least.y, 18, row);
  searchButton_->SetSize(cx - buttonWidth, 0, buttonWidth, buttonHeight);
  searchBox_->SetSize(cx - buttonWidth - 160, 0, 160, compact_ ? 18 : 22);
  tabs_->SetSize(1, 0, cx - buttonWidth - 161, row);
}
