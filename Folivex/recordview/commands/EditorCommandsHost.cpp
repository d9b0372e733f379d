/*
 * Answers the editor commands' requests by asking the editor view or by showing a modal dialog,
 * and turns the toolkit's values into plain strings, numbers and optionals. InstallEditorCommands
 * gives the view one object that holds both this host and the commands; the view's calls go
 * through that object to the commands, which call back into the host for state, dialogs and menus.
 * A cancelled dialog comes back as false or an empty value, so callers test the result before they
 * change anything. The only state kept here besides the view and the frame is the list of prompts
 * already set.
 */
#include "Folivex/recordview/commands/EditorCommandsHost.h"
#include "SRC/WxText.h"

#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "FolIO/ILIFolder.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/recordview/commands/EditorCommands.h"
#include "Folivex/recordview/commands/EditorMenuRules.h"
#include "Folivex/recordview/commands/InsertLinkDlg.h"
#include "Folivex/recordview/editor/EditHtmView.h"
#include "Folivex/recordview/pane/LIFrameWnd.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/MessageWindow.h"
#include "SRC/FreeFileDownload.h"

namespace {

// The commands object owns its host: the view keeps only the object.
class COwningEditorCommands final : public IEditorCommands {
 public:
  COwningEditorCommands(CEditHtmView& view, CLIFrameWnd* frame) : host_(view, frame), commands_(host_) {}
  bool OnCommand(int id) override { return commands_.OnCommand(id); }
  std::optional<EditorCommandState> GetCommandState(int id) override { return commands_.GetCommandState(id); }
  void PopMenu(const std::string& fieldId, const std::string& childId) override {
    commands_.PopMenu(fieldId, childId);
  }
  void InsertItem(const std::string& fieldId) override { commands_.InsertItem(fieldId); }
  void OpenFolder(const std::string& childId) override { commands_.OpenFolder(childId); }

 private:
  // Must stay declared before commands_: members are built in this order and destroyed in reverse,
  // so commands_ receives a finished host and is gone before the host is.
  CEditorCommandsHost host_;
  CEditorCommands commands_;
};

// Popup items are numbered from here in the order they are added: the first command gets 100, the
// second 101.
constexpr int kFirstMenuItem = 100;

}  // namespace

IHtmlEditorControl* CEditorCommandsHost::GetControl() { return view_.GetControl(); }

ILIRecord* CEditorCommandsHost::GetCurrentRecord() { return view_.GetCurrentRecord(); }

std::string CEditorCommandsHost::GetTypeGuid() { return view_.GetTypeGuid(); }

bool CEditorCommandsHost::IsDictionaryMode() { return view_.IsDictionaryMode(); }

void CEditorCommandsHost::SetDictionaryMode(bool on) { view_.SetDictionaryMode(on); }

bool CEditorCommandsHost::IsWebTranslationMode() { return view_.IsWebTranslationMode(); }

void CEditorCommandsHost::SetWebTranslationMode(bool on) { view_.SetWebTranslationMode(on); }

// SendMessage waits for the window's answer, so the caller can act on it at once; any nonzero
// reply means yes.
bool CEditorCommandsHost::CanLeaveRecord() {
  return SendMessage(GetRegisteredWindow(WindowNumbers::EditHtmView), WM_CAN_LEAVE_RECORD) != 0;
}

std::string CEditorCommandsHost::GetFontName() {
  wxComboBox* box = view_.GetFontNameBox();
  return box ? box->GetStringSelection().utf8_string() : std::string();
}

// A missing box gives -1, the same value the toolkit gives for a box with nothing selected, so
// callers have one case to handle.
int CEditorCommandsHost::GetFontSizeIndex() {
  wxComboBox* box = view_.GetFontSizeBox();
  return box ? box->GetSelection() : -1;
}

void CEditorCommandsHost::SetControlPrompt(const std::string& text, int id) {
  // prompts_[id] creates an empty entry for an id not met before, so a first prompt that is itself
  // empty counts as unchanged and does not reach the frame.
  if (!frame_ || prompts_[id] == text) return;
  prompts_[id] = text;
  frame_->SetControlPrompt(text, id);
}

void CEditorCommandsHost::ShowWarning(const std::string& text, const std::string& caption) {
  ShowMessageBox("", text, "", &view_, caption, MB_OK | MB_ICONWARNING);
}

bool CEditorCommandsHost::RunWaiting(const std::function<bool()>& work, const std::function<void()>& cancel) {
  CWaitBox box(&view_, true, 500);
  box.SetText("正在进行英中翻译，请稍候……");
  box.SetCancel(cancel);
  return box.Run(work);
}

std::optional<std::uint32_t> CEditorCommandsHost::ChooseColour(std::uint32_t initial) {
  wxColourData data;
  // The number is 0xRRGGBB with red in the high byte: 0xFF8000 becomes red 255, green 128, blue 0.
  // This is the reverse of the Windows COLORREF order, so the two must not be mixed.
  data.SetColour(wxColour((initial >> 16) & 0xFF, (initial >> 8) & 0xFF, initial & 0xFF));
  wxColourDialog dialog(&view_, &data);
  // Cancel needs its own value because 0 is a real choice, black.
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  const wxColour colour = dialog.GetColourData().GetColour();
  return static_cast<std::uint32_t>(colour.Red()) << 16 | static_cast<std::uint32_t>(colour.Green()) << 8 |
         colour.Blue();
}

// Shows the entries as a menu and returns the chosen entry's command number, or 0 when nothing was
// chosen. With commands 1163 and 1162 in `ids`, the items are 100 and 101; choosing 101 gives
// place 1 and so returns 1162.
int CEditorCommandsHost::PopupMenu(const std::vector<MenuChoice>& entries) {
  // Command numbers pass the toolkit's limit for item ids (32767): items
  // carry their place in `ids` instead.
  std::vector<int> ids;
  // A std::function, because the lambda has to call itself for submenus. All levels share the one
  // `ids`, so item numbers stay unique across the whole menu.
  const std::function<void(wxMenu&, const std::vector<MenuChoice>&)> fill = [&](wxMenu& menu,
                                                                                 const std::vector<MenuChoice>& items) {
    for (const MenuChoice& entry : items) {
      if (!entry.submenu.empty()) {
        // The parent menu takes ownership in AppendSubMenu and deletes the submenu with itself;
        // deleting it here as well would free it twice.
        auto* submenu = new wxMenu;
        fill(*submenu, entry.submenu);
        menu.AppendSubMenu(submenu, Text(entry.text));
      } else if (entry.id == 0 && entry.text.empty()) {
        // An entry with id 0 and no text is a separator. It takes no place in `ids`, so it does
        // not shift the numbers of later commands.
        menu.AppendSeparator();
      } else {
        // Pushed before the item number is worked out, so that size() - 1 is this entry's own
        // place.
        ids.push_back(entry.id);
        const int item = kFirstMenuItem + static_cast<int>(ids.size()) - 1;
        wxMenuItem* added = entry.checked ? menu.AppendCheckItem(item, Text(entry.text)) : menu.Append(item, Text(entry.text));
        // The toolkit allows Check only on a checkable item, hence the same condition as for
        // AppendCheckItem.
        if (entry.checked) added->Check(true);
        added->Enable(entry.enabled);
      }
    }
  };
  wxMenu menu;
  fill(menu, entries);
  // A dismissed menu returns wxID_NONE (-1), which becomes -101 here and fails the lower bound
  // below.
  const int chosen = view_.GetPopupMenuSelectionFromUser(menu) - kFirstMenuItem;
  return chosen >= 0 && chosen < static_cast<int>(ids.size()) ? ids[static_cast<std::size_t>(chosen)] : 0;
}

bool CEditorCommandsHost::IsShiftDown() { return wxGetKeyState(WXK_SHIFT); }

// `link` supplies the dialog's starting texts and is overwritten only after OK; on cancel the
// caller's fields stay as they were.
bool CEditorCommandsHost::EditLink(LinkFields& link) {
  CInsertLinkDlg dialog(&view_);
  dialog.displayText = link.displayText;
  dialog.address = link.address;
  dialog.remark = link.remark;
  if (dialog.ShowModal() != wxID_OK) return false;
  link = {dialog.displayText, dialog.address, dialog.remark};
  return true;
}

std::vector<std::string> CEditorCommandsHost::ChooseFiles(bool pictures) {
  // The toolkit's filter has no closing "|".
  std::string filter(EditorMenuRules::kPictureFilter);
  if (!filter.empty() && filter.back() == '|') filter.pop_back();
  wxFileDialog dialog(&view_, wxEmptyString, wxEmptyString, wxEmptyString,
                      pictures ? Text(filter) : wxString(wxFileSelectorDefaultWildcardStr),
                      wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return {};
  wxArrayString paths;
  // With wxFD_MULTIPLE the selection has to be read through GetPaths; GetPath is for dialogs that
  // choose a single file.
  dialog.GetPaths(paths);
  std::vector<std::string> chosen;
  for (const wxString& path : paths) chosen.push_back(path.utf8_string());
  return chosen;
}

// Returns null when the user chooses nothing, whereas failing to create or set up the chooser
// throws. Callers therefore need to test only for null.
CComPtr<ILIFolder> CEditorCommandsHost::ChooseFolder() {
  CComPtr<IFolderChooser> chooser;
  ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser), IFolderChooser::kIID);
  ThrowIfFailed(chooser->SetDatabase(GetSysManager()->GetDatabase().Get()), IFolderChooser::kIID);
  // Compared with S_OK and not tested with SUCCEEDED, because S_FALSE is a success code too. Any
  // other answer counts as no choice.
  if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(&view_)) != S_OK) return {};
  CComPtr<ILIFolder> folder;
  chooser->GetSelectedFolder(&folder);
  return folder;
}

// Empty means cancelled. The dialog itself asks before an existing file is replaced, so the caller
// may overwrite the returned path without asking again.
std::string CEditorCommandsHost::ChooseSavePath(const std::string& fileName) {
  wxFileDialog dialog(&view_, wxEmptyString, wxEmptyString, Text(fileName), Text("所有文件(*.*)|*.*"),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  return dialog.ShowModal() == wxID_OK ? dialog.GetPath().utf8_string() : std::string();
}

// False means that no download function is available. True says only that it was called, not that
// a file was fetched.
bool CEditorCommandsHost::ShowFullTextDownload(DownloadPdfFunc downloadPdf, std::int32_t recordId, std::int32_t accessNumber,
                                               const std::string& link, const std::string& title) {
  const FullTextLinkDownload download = GetFullTextLinkDownload();
  if (!download) return false;
  download(downloadPdf, recordId, accessNumber, link, title);
  return true;
}

// The view takes ownership of the object, which holds a reference back to that same view. `frame`
// may be null: prompts are then dropped.
void InstallEditorCommands(CEditHtmView* view, CLIFrameWnd* frame) {
  if (view) view->SetEditorCommands(std::make_unique<COwningEditorCommands>(*view, frame));
}
