/*
 * Asks which fields to compare, in which folders and how strictly, then runs the duplicate search
 * and opens the result window. OK leads through OnBnClickedOk: it stores the field marks, turns
 * the scope into folder ids and calls SearchRepeat, where a worker reads the rows while the result
 * window already takes groups. Two pairs are kept in step by line number: fieldList_ with fields_,
 * and folderList_ with folders_. The result window belongs to OnBnClickedOk and outlives the
 * search that fills it.
 */
#include "Folivex/tools/duplicates/SearchRepeatDlg.h"
#include "SRC/WxText.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/ui/IFolderChooser.h"
#include "Folivex/core/ConfigSections.h"
#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/library/views/FolderNodes.h"
#include "Folivex/tools/duplicates/SearchRepeatResultDlg.h"
#include "Folivex/tools/search/FolderProvider.h"
#include "Folivex/ui/MessageBox.h"
#include "Folivex/ui/QueryCancel.h"
#include "Folivex/ui/WaitBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/MessageWindow.h"
#include "SRC/CatchSite.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>
#include <mutex>
#include <utility>

namespace {

// The folder tree's selected node, or null.
const FolderNodeData* SelectedNode() {
  // The answer is a bare pointer that nothing here frees or keeps; each use asks the tree again.
  return reinterpret_cast<const FolderNodeData*>(::SendMessage(
      GetRegisteredWindow(WindowNumbers::LIFolderView), LibraryMessages::WM_GET_SELECTED_NODE, 0, 0));
}

}  // namespace

CSearchRepeatDlg::CSearchRepeatDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, U("查重/除重")) {
  fieldList_ = new wxCheckListBox(this, kFieldListId, wxDefaultPosition, wxSize(180, 260));
  // wxRB_GROUP starts the group, so this button and the two after it exclude one another.
  current_ = new wxRadioButton(this, kCurrentFolderId, U("当前目录"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  all_ = new wxRadioButton(this, kWholeLibraryId, U("全部题录"));
  chosen_ = new wxRadioButton(this, kChosenFoldersId, U("选择目录"));
  folderList_ = new wxListBox(this, kFolderListId, wxDefaultPosition, wxSize(260, 150));
  add_ = new wxButton(this, kAddFolderId, U("添加"));
  remove_ = new wxButton(this, kRemoveFolderId, U("移除"));
  ignoreSymbols_ = new wxCheckBox(this, kIgnoreSymbolsId, U("查重时忽略特殊符号"));
  ignoreCase_ = new wxCheckBox(this, kIgnoreCaseId, U("查重时忽略大小写"));

  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, U("查重选项:")), 0, wxBOTTOM, 4);
  left->Add(fieldList_, 1, wxEXPAND);
  auto* radios = new wxBoxSizer(wxHORIZONTAL);
  for (wxRadioButton* radio : {current_, all_, chosen_}) radios->Add(radio, 0, wxRIGHT, 10);
  auto* folderButtons = new wxBoxSizer(wxHORIZONTAL);
  folderButtons->AddStretchSpacer();
  folderButtons->Add(add_, 0, wxRIGHT, 6);
  folderButtons->Add(remove_);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(radios, 0, wxBOTTOM, 8);
  right->Add(new wxStaticText(this, wxID_ANY, U("查重范围:")), 0, wxBOTTOM, 4);
  right->Add(folderList_, 1, wxEXPAND);
  right->Add(folderButtons, 0, wxEXPAND | wxTOP, 6);
  right->Add(ignoreSymbols_, 0, wxTOP, 10);
  right->Add(ignoreCase_, 0, wxTOP, 6);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  body->Add(left, 0, wxEXPAND | wxRIGHT, 12);
  body->Add(right, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, U("开始查重")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, U("取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(body, 1, wxEXPAND | wxALL, 10);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  CentreOnScreen();

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnAdd(); }, kAddFolderId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBtnRemove(); }, kRemoveFolderId);
  // The handler does not skip the event, so wxDialog's own OK handling does not close the dialog;
  // it stays open for another search. Cancel has no handler here and closes it as usual.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOk(); }, wxID_OK);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnScopeChosenFolders(); }, kChosenFoldersId);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnScopeCurrentOrAll(); }, kCurrentFolderId);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnScopeCurrentOrAll(); }, kWholeLibraryId);
  // Comes last because it fills and switches the controls made above.
  OnInitDialog();
}

void CSearchRepeatDlg::OnInitDialog() {
  // Setting a radio button by SetValue sends no event, so the folder controls are put into their
  // first state by hand.
  EnableFolderList(false);
  CatchAtSite(CATCH_SITE(this), [&] {
    tagSearchRepeat settings;
    GetOperateConfig().GetSearchRepeat(settings);
    FillFieldList(settings);
  });
  // A virtual node or a saved strategy is no folder to search in; nor is
  // nothing at all.
  const FolderNodeData* node = SelectedNode();
  // The same test as in ScopeFolderIds, so the current folder can be picked only when the tree has
  // a real folder selected. Otherwise the choice falls to the whole library.
  if (!node || node->kind != kFolderNode || !node->folder) {
    current_->Disable();
    scope_ = kScopeAll;
  }
  current_->SetValue(scope_ == kScopeCurrent);
  all_->SetValue(scope_ == kScopeAll);
}

// Line i of the list is fields_[i], in the template's order; OnBnClickedOk reads the marks back by
// that number, so the list must stay unsorted.
void CSearchRepeatDlg::FillFieldList(const tagSearchRepeat& settings) {
  fieldList_->Clear();
  fields_ = CRepeatSearch::ComparableFields(GetSysManager()->m_pCurTemplate.Get());
  for (const RepeatField& field : fields_) {
    const int line = fieldList_->Append(U(field.caption));
    const auto mark = settings.Fields.find(field.name);
    // A field the settings do not mention starts without a mark.
    fieldList_->Check(static_cast<unsigned>(line), mark != settings.Fields.end() && mark->second);
  }
}

// Only the controls are switched. The lines and folders_ stay, so going back to chosen folders
// finds the same list.
void CSearchRepeatDlg::EnableFolderList(bool enable) {
  folderList_->Enable(enable);
  add_->Enable(enable);
  remove_->Enable(enable);
}

void CSearchRepeatDlg::OnScopeChosenFolders() { EnableFolderList(true); }

void CSearchRepeatDlg::OnScopeCurrentOrAll() { EnableFolderList(false); }

// The id goes to the same position as its line, which holds because the list box is not sorted.
// OnBnClickedBtnRemove depends on it.
void CSearchRepeatDlg::AddFolderLine(std::int32_t folderId, const std::string& path) {
  folderList_->Append(U(path));
  folders_.push_back(folderId);
}

void CSearchRepeatDlg::OnBnClickedBtnAdd() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CComPtr<IFolderChooser> chooser;
    ThrowIfFailed(CreateInstance(CLSID_FolderChooser, &chooser));
    if (!chooser) throw CComError(E_POINTER, "No folder chooser");
    ThrowIfFailed(chooser->SetDatabase(GetSysManager()->GetDatabase().Get()));
    CComPtr<FolderProvider> provider = MakeComObject<FolderProvider>();
    // The provider is told of the folders already in the list before the chooser gets it.
    for (const std::int32_t id : folders_) provider->AddFolder(id);
    ThrowIfFailed(chooser->SetCallback(provider.Get()));
    if (chooser->ShowDialog(Platform::MessageWindow::FromWindow(this)) != S_OK) return;
    CComPtr<ILIFolder> folder;
    ThrowIfFailed(chooser->GetSelectedFolder(&folder));
    if (!folder) return;
    std::string path;
    std::int32_t id = 0;
    // Path and id are both read before anything is added, so a failure in either leaves the line
    // and the id list as they were.
    ThrowIfFailed(folder->GetPath(&path));
    ThrowIfFailed(folder->GetId(&id));
    AddFolderLine(id, path);
  });
}

void CSearchRepeatDlg::OnBnClickedBtnRemove() {
  if (folderList_->IsEmpty()) return;
  const int line = folderList_->GetSelection();
  if (line == wxNOT_FOUND) {
    ShowMessageBox("", "请选择要删除的目录", "", this, kCaptionNotice, MB_OK | MB_ICONWARNING);
    return;
  }
  folderList_->Delete(static_cast<unsigned>(line));
  folders_.erase(folders_.begin() + line);
}

// Three answers are kept apart: an id list, an empty text for the whole library, and nullopt when
// there is no folder to search. With no line in the folder list, the chosen scope gives the empty
// text as well.
std::optional<std::string> CSearchRepeatDlg::ScopeFolderIds() {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  switch (scope_) {
    case kScopeAll:
      return std::string();
    case kScopeChosen:
      return CRepeatSearch::ScopeFolderIds(database.Get(), folders_);
    default: {
      // Asked again rather than remembered from the opening of the dialog, since the selection may
      // be gone or be no folder by now.
      const FolderNodeData* node = SelectedNode();
      if (!node || node->kind != kFolderNode || !node->folder) return std::nullopt;
      std::int32_t id = 0;
      ThrowIfFailed(node->folder->GetId(&id));
      return CRepeatSearch::ScopeFolderIds(database.Get(), {id});
    }
  }
}

// Each step can end the run: settings that cannot be read, no field marked, no folder left, a
// cancelled or failed search, or no groups. The dialog stays open in all these cases.
void CSearchRepeatDlg::OnBnClickedOk() {
  scope_ = current_->GetValue() ? kScopeCurrent : all_->GetValue() ? kScopeAll : kScopeChosen;
  chosenFields_.clear();
  tagSearchRepeat settings;
  const bool read = CatchAtSite(CATCH_SITE(this), [&] {
    // The stored settings are read first and only the listed fields changed, so marks of fields
    // the current template does not offer survive the saving.
    GetOperateConfig().GetSearchRepeat(settings);
    return true;
  }, false);
  if (!read) return;
  std::vector<RepeatField> compared;
  for (unsigned line = 0; line < fieldList_->GetCount() && line < fields_.size(); ++line) {
    const RepeatField& field = fields_[line];
    // Cleared marks are stored too, or a field once marked would come back marked next time.
    settings.Fields[field.name] = fieldList_->IsChecked(line);
    if (!fieldList_->IsChecked(line)) continue;
    chosenFields_.push_back(field.name);
    compared.push_back(field);
  }
  if (chosenFields_.empty()) {
    ShowMessageBox("", "请选择要查重的字段", "", this, kCaptionMessage, MB_OK | MB_ICONWARNING);
    return;
  }
  // Failing to save the marks is only logged; the search does not need them stored.
  CatchAtSite(CATCH_SITE_LOG_ONLY(), [&] { GetOperateConfig().SetSearchRepeat(settings); });

  std::optional<std::string> folderIds;
  if (!CatchAtSite(CATCH_SITE(this), [&] { folderIds = ScopeFolderIds(); return true; }, false)) return;
  if (!folderIds) {
    ShowMessageBox("", "没有查询到重复的文献", "", this, kCaptionNotice, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // Owned by this dialog: without an owner the window manager may stack it
  // below this dialog, which stays disabled while the search runs.
  CSearchRepeatResultDlg result(this, {});
  // Set before the search, because the window can appear while the search is still running.
  result.SetComparedFields(std::move(compared));
  if (!SearchRepeat(*folderIds, result)) return;
  if (result.Removal().Groups().empty()) {
    result.Hide();
    ShowMessageBox("", "没有查询到重复的文献", "", this, kCaptionNotice, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The window may be visible already from the search. ShowModal holds this function until it is
  // closed, which keeps the local `result` alive that long.
  result.ShowModal();
}

namespace {

// The groups on their way from the search's worker to the result window.
struct GroupFeed {
  std::mutex mutex;
  std::vector<RepeatGroup> groups;
  // Set on the window's thread once the search has ended: a hand-over
  // still queued then does nothing.
  bool ended = false;

  // True when the feed was empty, so that the window is to be told.
  bool Put(RepeatGroup&& group) {
    std::lock_guard lock(mutex);
    groups.push_back(std::move(group));
    // If three groups come before the window takes any, the answers are true, false, false, so one
    // call is queued. Take empties the list, and the next group gives true again.
    return groups.size() == 1;
  }
  std::vector<RepeatGroup> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(groups, {});
  }
};

}  // namespace

// Returns true only when the search ran to its end; `result` then holds every group. A cancel or a
// failure hides the window and gives false, even if some groups were already shown.
bool CSearchRepeatDlg::SearchRepeat(const std::string& folderIds, CSearchRepeatResultDlg& result) {
  CComPtr<IUserTable> database = GetSysManager()->GetDatabase();
  // The choices are read from the controls here, on the window's thread, so the worker never
  // touches a control.
  const std::vector<std::string> fields = chosenFields_;
  const bool symbols = ignoreSymbols_->GetValue();
  const bool letterCase = ignoreCase_->GetValue();
  std::exception_ptr failure;
  CWaitBox wait(this);
  wait.SetText("正在查找重复记录，请稍候……");
  // The search reads on a connection of its own, which 取消 interrupts,
  // here or in the result window.
  CQueryCancel cancel;
  wait.SetCancel([&cancel] { cancel.Cancel(); });
  result.SetSearching([&cancel] { cancel.Cancel(); });
  // The window takes whatever groups have come each time it gets to them:
  // one hand-over queued at a time, however many groups the worker finds
  // meanwhile. A hand-over queued on the window goes with it.
  const auto feed = std::make_shared<GroupFeed>();
  // Holds the feed by shared pointer because a queued call can still run after this function has
  // returned, while the window is open. It must then find `ended` set and leave the window alone.
  const auto handOver = [&result, feed] {
    if (feed->ended) return;
    // The groups go in before the window is first shown, so it does not appear empty.
    result.AddGroups(feed->Take());
    if (!result.IsShown()) result.Show();
  };
  try {
    // Thrown inside the try, so a missing database takes the same way out as a failed search.
    if (!database) throw CComError(E_POINTER, "No database is open");
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
    const SqlConnection sql(connection.Get());
    const CRepeatSearch search(fields, symbols, letterCase);
    wait.Run([&] {
      CComPtr<ISqlDatabase> worker;
      ThrowIfFailed(sql->OpenWorkerConnection(&worker), ISqlDatabase::kIID);
      // Declared after the connection and so destroyed before it: the cancel is detached while the
      // connection still exists.
      const CQueryCancel::Attached reading(cancel, worker.Get());
      search.Run(SqlConnection(worker), folderIds, [&](RepeatGroup&& group) {
        // This runs on the worker. It only fills the locked feed and queues a call; CallAfter runs
        // handOver later on the window's thread.
        if (feed->Put(std::move(group))) result.CallAfter(handOver);
      });
    });
  } catch (...) {
    failure = std::current_exception();
  }
  // Needs no lock, as handOver reads it on this same thread. From here on the remaining groups are
  // fetched directly.
  feed->ended = true;
  // The failure is shown once the wait box is gone and this window is
  // enabled again; a cancel says nothing.
  wait.Close();
  // The cancel is looked at apart from the failure, because interrupting a query can itself
  // surface as an error, which the user should not see. A cancel that comes after the last row
  // still discards the result.
  if (cancel.Cancelled() || failure) {
    result.Hide();
    if (!cancel.Cancelled()) CatchAtSite(CATCH_SITE(this), [&] { std::rethrow_exception(failure); });
    return false;
  }
  // Fetches the groups whose hand-over had not run yet; there may be none.
  result.AddGroups(feed->Take());
  // The callback refers to the local `cancel`, so it is taken back before this function returns
  // and the window lives on.
  result.SetSearching({});
  return true;
}
