/*
 * Builds one page of the browser search and routes its commands. Toolbar clicks, the "..." button
 * and WM_COMMAND messages meet in OnCmdMsg, which offers browser commands to the view and keeps
 * the folder command for the frame. OnSize places the band and the view by hand, while a sizer
 * arranges the controls inside the band. The folder controls come later through
 * AddTargetFolderControls, which reads m_nSiteCode, so the site must be set before that call. From
 * then on m_nTargetFolderId holds the import folder, and ShowFolder puts its path in the box.
 */
#include "Folivex/onlinesearch/search/LIBrowserSearchFrmWnd.h"

#include <charconv>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/toolbar.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/MainFrameServices.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/TipFlags.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/onlinesearch/search/BrowserSites.h"
#include "Folivex/onlinesearch/search/LIBrowserSearchView.h"
#include "Folivex/onlinesearch/search/LISearchTabsView.h"
#include "Folivex/ui/CommandRouting.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "SRC/CatchSite.h"

namespace {

constexpr int kFolderEditWidth = 260;
// The options the program has always passed here: the tree unfolded, and
// a bit the chooser ignores.
constexpr std::int32_t kChooserOptions = 0x10008;

// Gives null without a database, for an id of 0 or below and when no folder comes back, so callers
// need only test the pointer.
CComPtr<ILIFolder> FolderOf(IUserTable* database, std::int32_t id) {
  CComPtr<ILIFolder> folder;
  if (database && id > 0) database->GetFolder(id, &folder);
  return folder;
}

}  // namespace

CLIBrowserSearchFrmWnd::CLIBrowserSearchFrmWnd(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      messages_(this, WindowNumbers::LIBrowserSearchFrmWnd,
                [this](UINT m, WPARAM w, LPARAM l) { return OnMessage(m, w, l); }) {
  // Runs in the constructor's body, when the members, messages_ included, are already built.
  OnCreate();
}

// The band and its controls are child windows, which wxWidgets deletes with their parent, so the
// raw pointers need no delete here.
CLIBrowserSearchFrmWnd::~CLIBrowserSearchFrmWnd() = default;

void CLIBrowserSearchFrmWnd::OnCreate() {
  band_ = new wxPanel(this, wxID_ANY);
  tools_ = new wxToolBar(band_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
  tools_->SetToolBitmapSize(wxSize(16, 16));
  auto art = [](const wxArtID& id) { return wxArtProvider::GetBitmapBundle(id, wxART_TOOLBAR, wxSize(16, 16)); };
  tools_->AddTool(kBack, wxString::FromUTF8("后退"), art(wxART_GO_BACK), wxString::FromUTF8("后退"));
  tools_->AddTool(kForward, wxString::FromUTF8("前进"), art(wxART_GO_FORWARD), wxString::FromUTF8("前进"));
  tools_->AddSeparator();
  tools_->AddTool(kStop, wxString::FromUTF8("停止"), art(wxART_CROSS_MARK), wxString::FromUTF8("停止"));
  tools_->AddTool(kRefresh, wxString::FromUTF8("刷新"), art(wxART_REDO), wxString::FromUTF8("刷新"));
  tools_->Realize();
  // Without wxTE_PROCESS_ENTER the box would not send the wxEVT_TEXT_ENTER that opens a typed
  // address.
  address_ = new wxComboBox(band_, kAddressBox, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                            wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
  address_->SetToolTip(wxString::FromUTF8("地址"));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(tools_, 0, wxALIGN_CENTER_VERTICAL);
  // The address box alone has proportion 1, so it takes the width that the tools and the folder
  // controls leave.
  row->Add(address_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  band_->SetSizer(row);

  view_ = new CLIBrowserSearchView(this, kViewId);
  Bind(wxEVT_SIZE, &CLIBrowserSearchFrmWnd::OnSize, this);
  tools_->Bind(wxEVT_TOOL, [this](wxCommandEvent& event) { OnCmdMsg(event.GetId()); });
  tools_->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
    // The range test relies on the four command ids being consecutive, from kStop (33071) to kBack
    // (33074); a new tool outside it would not be updated here.
    if (view_ && event.GetId() >= kStop && event.GetId() <= kBack) event.Enable(view_->IsCommandEnabled(event.GetId()));
  });
  address_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    if (view_) view_->OnAddressExecute();
  });
  // Picking an entry from the list opens it just as Enter does.
  address_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    if (view_) view_->OnAddressExecute();
  });
}

void CLIBrowserSearchFrmWnd::OnSize(wxSizeEvent& event) {
  // Lets the default size handling run as well.
  event.Skip();
  const wxSize client = GetClientSize();
  if (band_) {
    // The band keeps the tallest height it had: a narrower frame never
    // makes it jump.
    m_nToolBarHeight = std::max(m_nToolBarHeight, band_->GetBestSize().y);
    band_->SetSize(0, 0, client.x, m_nToolBarHeight);
    // Arranges the controls for the new width, also when the band's own size has not changed, as
    // after the folder controls were added.
    band_->Layout();
    band_->Refresh(false);
  }
  // The tip points at the folder box, so it waits until the box exists and the layout has given it
  // a width.
  if (folderEdit_ && folderEdit_->GetSize().x > 0) {
    if (IMainFrameServices* frame = GetMainFrameServices()) {
      // The callback may be called after this page is closed; the weak reference is then null,
      // where a plain pointer would dangle.
      wxWeakRef<CLIBrowserSearchFrmWnd> alive(this);
      frame->ShowBrowserTip([alive]() -> std::optional<IMainFrameServices::ScreenRect> {
        if (!alive || !alive->IsShownOnScreen()) return std::nullopt;
        const wxRect box = alive->GetToolControlScreenRect();
        return IMainFrameServices::ScreenRect{box.x, box.y, box.width, box.height};
      });
    }
  }
  // The view gets the height below the band. With a band of 30 in a client height of 20, the
  // difference of -10 is raised to 0.
  if (view_) view_->SetSize(0, m_nToolBarHeight, client.x, std::max(client.y - m_nToolBarHeight, 0));
}

LRESULT CLIBrowserSearchFrmWnd::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Both messages handled below carry the command id in wParam.
  const int command = static_cast<int>(wParam);
  if (message == WM_COMMAND) return OnCmdMsg(command) ? 1 : 0;
  if (message == WM_UPDATE_COMMAND_UI) {
    // The folder command is answered by the frame itself and is disabled until
    // AddTargetFolderControls has run.
    if (command == kFolderButton) return m_bFolderControlsAdded ? kCommandEnabled : kCommandDisabled;
    if (command >= kStop && command <= kBack && view_ && view_->IsShown() && view_->IsEnabled())
      return view_->IsCommandEnabled(command) ? kCommandEnabled : kCommandDisabled;
  }
  // Other messages end here, and so do state queries for browser commands while the view is hidden
  // or disabled.
  return 0;
}

bool CLIBrowserSearchFrmWnd::OnCmdMsg(int commandId) {
  // The folder command skips the view, so the view cannot take it from the frame.
  if (commandId != kFolderButton && view_ && view_->IsShown() && view_->IsEnabled() && view_->OnCommand(commandId))
    return true;
  if (commandId == kFolderButton && m_bFolderControlsAdded) {
    OnChooseTargetFolder();
    // Means the command was taken, even when the user cancels the chooser.
    return true;
  }
  return false;
}

wxRect CLIBrowserSearchFrmWnd::GetToolControlScreenRect() const {
  if (!folderEdit_) return {};
  const wxRect box = folderEdit_->GetRect();
  // GetRect is relative to the box's parent, so the parent has to convert the position, not this
  // frame.
  return wxRect(folderEdit_->GetParent()->ClientToScreen(box.GetPosition()), box.GetSize());
}

void CLIBrowserSearchFrmWnd::SetPageCaption(const std::string& caption) {
  // Works only while the frame is a direct child of the tabs view; under another parent the
  // caption is dropped.
  auto* tabs = dynamic_cast<CLISearchTabsView*>(GetParent());
  if (caption.empty() || !tabs) return;
  const int page = tabs->GetPageIndex(this);
  if (page != wxNOT_FOUND) tabs->SetPageText(static_cast<size_t>(page), wxString::FromUTF8(caption));
}

void CLIBrowserSearchFrmWnd::AddTargetFolderControls() {
  // A second call would add the controls to the sizer twice. A site code changed later therefore
  // does not reload the folder.
  if (m_bFolderControlsAdded) return;
  folderLabel_ = new wxStaticText(band_, kFolderLabel, wxString::FromUTF8("目标文件夹："));
  folderEdit_ = new wxTextCtrl(band_, kFolderEdit, wxString(), wxDefaultPosition, wxSize(kFolderEditWidth, -1),
                               wxTE_READONLY);
  folderButton_ = new wxButton(band_, kFolderButton, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  wxSizer* row = band_->GetSizer();
  row->Add(folderLabel_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  row->Add(folderEdit_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
  row->Add(folderButton_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
  folderButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCmdMsg(kFolderButton); });
  // Also opens the folder command in OnMessage and OnCmdMsg.
  m_bFolderControlsAdded = true;

  const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  // A page without a site has no key, so nothing is read for it.
  if (const char* key = BrowserSites::FolderKeyOf(m_nSiteCode); key && database) {
    std::string stored;
    if (SUCCEEDED(database->GetNamedValue(key, &stored)) && !stored.empty()) {
      int id = 0;
      // Stored "12" gives 12. Text that does not start with a number leaves id at 0, which
      // FolderOf refuses, so the fallback below applies.
      std::from_chars(stored.data(), stored.data() + stored.size(), id);
      m_nTargetFolderId = id;
    }
  }
  // A remembered folder that is gone falls back to the database's first.
  if (!FolderOf(database, m_nTargetFolderId)) m_nTargetFolderId = 2;
  ShowFolder();
  // The frame's own size has not changed, so no size event would come by itself. Calling OnSize
  // makes room for the new controls, and may raise the band.
  wxSizeEvent resize(GetSize());
  OnSize(resize);
}

void CLIBrowserSearchFrmWnd::ShowFolder() {
  if (!folderEdit_) return;
  std::string path;
  const CComPtr<ILIFolder> folder = FolderOf(GetSysManager()->GetDatabase(), m_nTargetFolderId);
  if (folder) ThrowIfFailed(folder->GetPath(&path), ILIFolder::kIID);
  // ChangeValue sets the text without sending a text event. With no folder found the box becomes
  // empty.
  folderEdit_->ChangeValue(wxString::FromUTF8(path));
}

void CLIBrowserSearchFrmWnd::OnChooseTargetFolder() {
  // Marked before the dialog opens, so a cancelled choice counts as well.
  MarkTipClicked("Dir");
  CatchAtSite(CATCH_SITE(this), [&] {
    const CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
    if (!database) ThrowIfFailed(E_POINTER, "no database is open");
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser));
    if (!chooser) ThrowIfFailed(E_POINTER, "no folder chooser");
    ThrowIfFailed(chooser->SetDatabase(database.Get()));
    // The chooser starts at the current folder, or gets null when that folder cannot be found.
    ThrowIfFailed(chooser->SetSelectedFolder(FolderOf(database.Get(), m_nTargetFolderId).Get()));
    ThrowIfFailed(chooser->SetOptions(kChooserOptions));
    // Cancelling leaves only the lambda, before the folder id, the box or the stored value has
    // changed.
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(this)) != S_OK) return;
    CComPtr<ILIFolder> folder;
    chooser->GetSelectedFolder(&folder);
    if (!folder) return;
    std::int32_t id = 0;
    // The id is read into a local first, so a failure here leaves the old folder in force.
    ThrowIfFailed(folder->GetId(&id), ILIFolder::kIID);
    m_nTargetFolderId = id;
    ShowFolder();
    // Stored last: if the write fails, this page still uses the folder just chosen. Without a site
    // there is no key and nothing is written.
    if (const char* key = BrowserSites::FolderKeyOf(m_nSiteCode))
      ThrowIfFailed(database->SetNamedValue(key, std::to_string(id)), IUserTable::kIID);
  });
}
