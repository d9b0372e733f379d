#include "Folivex/onlinesearch/journal/JournalSetDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>

#include "Folivex/onlinesearch/journal/JournalBookmarks.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/UserFolders.h"

namespace {

class IdData : public wxTreeItemData {
 public:
  explicit IdData(std::int32_t id) : id_(id) {}
  std::int32_t Id() const { return id_; }

 private:
  std::int32_t id_;
};


}  // namespace

CJournalSetDlg::CJournalSetDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "期刊列表", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  tree_ = new wxTreeCtrl(this, kTreeId, wxDefaultPosition, wxSize(260, 360),
                         wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  list_ = new wxListBox(this, kListId, wxDefaultPosition, wxSize(240, 360), 0, nullptr, wxLB_EXTENDED);
  auto* choose = new wxButton(this, kChooseId, "> >");
  auto* drop = new wxButton(this, kDropId, "< <");
  auto* middle = new wxBoxSizer(wxVERTICAL);
  middle->AddStretchSpacer();
  middle->Add(choose, 0, wxALL, 6);
  middle->Add(drop, 0, wxALL, 6);
  middle->AddStretchSpacer();
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  lists->Add(tree_, 1, wxEXPAND | wxALL, 8);
  lists->Add(middle, 0, wxEXPAND);
  lists->Add(list_, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxStdDialogButtonSizer;
  auto* ok = new wxButton(this, wxID_OK, "确定");
  buttons->AddButton(ok);
  buttons->AddButton(new wxButton(this, wxID_CANCEL, "取消"));
  buttons->Realize();
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(lists, 1, wxEXPAND);
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  ok->SetDefault();

  choose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Choose(); });
  drop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Drop(); });
  tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { Choose(); });
  list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Drop(); });
  Bind(wxEVT_BUTTON, &CJournalSetDlg::OnOk, this, wxID_OK);
  Fill();
  CentreOnParent();
}

std::int32_t CJournalSetDlg::ItemId(const wxTreeItemId& item) const {
  const auto* data = item ? static_cast<const IdData*>(tree_->GetItemData(item)) : nullptr;
  return data ? data->Id() : 0;
}

void CJournalSetDlg::Fill() {
  const wxTreeItemId root = tree_->AddRoot("期刊列表", -1, -1, new IdData(0));
  if (std::optional<JournalList> list = ReadJournalListFile(Platform::CachePath("JournalList.xml")))
    journals_ = std::move(*list);
  std::map<std::int32_t, wxTreeItemId> items;
  for (const JournalBranch& branch : journals_) {
    const wxTreeItemId branchItem = tree_->AppendItem(root, wxString::FromUTF8(branch.name), -1, -1, new IdData(0));
    for (const JournalEntry& journal : branch.journals) {
      items[journal.id] = tree_->AppendItem(branchItem, wxString::FromUTF8(journal.name), -1, -1, new IdData(journal.id));
      branchOf_.emplace(journal.id, branchItem);
    }
    tree_->Expand(branchItem);
  }
  tree_->Expand(root);

  CJournalBookmarks bookmarks(Platform::SettingsPath("userconfig.xml"));
  bookmarks.Load();
  for (const JournalBookmark& bookmark : bookmarks.Items()) {
    list_->Append(wxString::FromUTF8(bookmark.name), reinterpret_cast<void*>(static_cast<intptr_t>(bookmark.id)));
    chosen_.push_back(bookmark.id);
    if (const auto found = items.find(bookmark.id); found != items.end() && found->second.IsOk()) {
      tree_->Delete(found->second);
      found->second = wxTreeItemId();
    }
  }
}

void CJournalSetDlg::Choose() {
  const wxTreeItemId item = tree_->GetSelection();
  const std::int32_t id = ItemId(item);
  if (id == 0) return;
  if (std::ranges::find(chosen_, id) != chosen_.end()) {
    ShowMessageBox("", "该期刊已收藏", "", this, kCaptionNotice, MB_OK | MB_ICONINFORMATION);
    return;
  }
  list_->Append(tree_->GetItemText(item), reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  chosen_.push_back(id);
  tree_->Delete(item);
}

void CJournalSetDlg::Drop() {
  wxArrayInt selections;
  list_->GetSelections(selections);
  std::sort(selections.begin(), selections.end());
  for (auto it = selections.rbegin(); it != selections.rend(); ++it) {
    const int index = *it;
    const auto id = static_cast<std::int32_t>(reinterpret_cast<intptr_t>(list_->GetClientData(index)));
    if (const auto branch = branchOf_.find(id); branch != branchOf_.end())
      tree_->AppendItem(branch->second, list_->GetString(index), -1, -1, new IdData(id));
    std::erase(chosen_, id);
    list_->Delete(index);
  }
}

bool CJournalSetDlg::WriteBookmarks() {
  std::vector<JournalBookmark> items;
  for (unsigned index = 0; index < list_->GetCount(); ++index)
    items.push_back({static_cast<std::int32_t>(reinterpret_cast<intptr_t>(list_->GetClientData(index))),
                     list_->GetString(index).utf8_string()});
  CJournalBookmarks bookmarks(Platform::SettingsPath("userconfig.xml"));
  if (bookmarks.Load() && bookmarks.Save(items)) return true;
  ShowMessageBox("", "无法保存文件“" + bookmarks.Path().string() + "”，收藏没有改变。", "", this, kCaptionNotice,
                 MB_OK | MB_ICONWARNING);
  return false;
}

void CJournalSetDlg::OnOk(wxCommandEvent&) {
  if (WriteBookmarks()) EndModal(wxID_OK);
}
