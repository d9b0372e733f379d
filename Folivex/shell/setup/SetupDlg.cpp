#include "Folivex/shell/setup/SetupDlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include "Folivex/core/OperateConfig.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/setup/SetupColorDlg.h"
#include "Folivex/shell/setup/SetupFolderDlg.h"
#include "Folivex/shell/setup/SetupFontDlg.h"
#include "Folivex/shell/setup/SetupListDlg.h"
#include "Folivex/shell/setup/SetupNormalDlg.h"
#include "Folivex/shell/setup/SetupPluginDlg.h"
#include "Folivex/shell/setup/SetupProxyDlg.h"
#include "Folivex/shell/setup/SetupReadMarkDlg.h"
#include "Folivex/shell/setup/SetupUpdateDlg.h"
#include "Folivex/ui/MessageBox.h"

namespace {

// The record view's refresh command: it reloads its page in the new font.
constexpr WPARAM kRecordViewRefresh = 33216;

CSetupDlg::PageFactory& SearchPageFactory() {
  static CSetupDlg::PageFactory factory;
  return factory;
}

}  // namespace

void CSetupDlg::SetSearchPageFactory(PageFactory factory) { SearchPageFactory() = std::move(factory); }

CSetupDlg::CSetupDlg(wxWindow* owner)
    : wxDialog(owner, wxID_ANY, wxString::FromUTF8("设置"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  SetClientSize(ConvertDialogToPixels(wxSize(322, 211)));
  list_ = new wxListBox(this, kPageListId, ConvertDialogToPixels(wxPoint(7, 7)), ConvertDialogToPixels(wxSize(106, 197)),
                        0, nullptr, wxLB_SINGLE);
  const wxSize client = GetClientSize();
  const wxSize button = ConvertDialogToPixels(wxSize(50, 14));
  const int y = list_->GetRect().GetBottom() - button.y + 1;
  const wxString labels[] = {wxString::FromUTF8("确定"), wxString::FromUTF8("取消"), wxString::FromUTF8("应用")};
  const int ids[] = {wxID_OK, wxID_CANCEL, kApplyId};
  for (int i = 0; i < 3; ++i) {
    auto* b = new wxButton(this, ids[i], labels[i], wxPoint(client.x - (3 - i) * (button.x + 6), y), button);
    if (ids[i] == kApplyId) apply_ = b;
  }
  apply_->Disable();
  list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelectPage(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (ApplyAll()) apply_->Disable();
  }, kApplyId);
  // A page whose values were not stored keeps the window open on it, with
  // what the user typed, so that nothing is lost without a word.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (ApplyAll()) EndModal(wxID_OK);
  }, wxID_OK);
}

CSetupDlg::~CSetupDlg() {
  for (auto page = pages_.rbegin(); page != pages_.rend(); ++page)
    if (*page) (*page)->Destroy();
}

int CSetupDlg::DoModal() {
  OnInitDialog();
  return ShowModal();
}

void CSetupDlg::OnInitDialog() {
  for (int i = 0; i < SetupPageTable::kPageCount; ++i) list_->Append(wxString::FromUTF8(SetupPageTable::PageName(i)));
  const wxRect listRect = list_->GetRect();
  pageRect_ = wxRect(wxPoint(listRect.GetRight() + 1 + 5, listRect.y),
                     wxPoint(GetClientSize().x - 1, listRect.GetBottom() - 30));
  pages_[0] = MakePage(0);
  list_->SetSelection(0);
  const int start = SetupPageTable::StartPageIndex(startPage_);
  if (start != 0) {
    list_->SetSelection(start);
    OnSelectPage();
  }
  CentreOnParent();
}

CSetupPage* CSetupDlg::MakePage(int index) {
  const HWND self = GetSafeHwnd();
  CSetupPage* page = nullptr;
  switch (index) {
    case SetupPageTable::kNormalPage: page = new CSetupNormalDlg(this, self); break;
    case SetupPageTable::kProxyPage: page = new CSetupProxyDlg(this, self); break;
    case SetupPageTable::kFontPage: page = new CSetupFontDlg(this, self, fontSets_); break;
    case SetupPageTable::kColorPage: page = new CSetupColorDlg(this, self); break;
    case SetupPageTable::kListPage: page = new CSetupListDlg(this, self); break;
    case SetupPageTable::kReadMarkPage: page = new CSetupReadMarkDlg(this, self); break;
    case SetupPageTable::kFolderPage: page = new CSetupFolderDlg(this, self); break;
    case SetupPageTable::kPluginPage: page = new CSetupPluginDlg(this, self); break;
    case SetupPageTable::kUpdatePage: page = new CSetupUpdateDlg(this, self); break;
    default:
      page = SearchPageFactory() ? SearchPageFactory()(this, self) : nullptr;
      if (!page) page = new CSetupPage(this, self, false);
      break;
  }
  page->SetSize(pageRect_);
  page->Show();
  return page;
}

void CSetupDlg::OnSelectPage() {
  for (CSetupPage* page : pages_)
    if (page) page->Hide();
  const int index = list_->GetSelection();
  if (index < 0 || index >= SetupPageTable::kPageCount) return;
  if (!pages_[index]) {
    pages_[index] = MakePage(index);
  } else {
    pages_[index]->Show();
  }
}

bool CSetupDlg::ApplyAll() {
  using namespace SetupPageTable;
  int failedPage = -1;
  bool notWritten = false;
  const auto saved = [&](int index, CSetupPage::SaveResult result) {
    if (result == CSetupPage::SaveResult::kStored) return;
    notWritten = notWritten || result == CSetupPage::SaveResult::kNotWritten;
    if (failedPage < 0) failedPage = index;
  };
  for (int index : {kNormalPage, kProxyPage}) {
    if (pages_[index]) saved(index, pages_[index]->Save());
  }
  if (auto* font = static_cast<CSetupFontDlg*>(pages_[kFontPage])) {
    fontSets_.Park(font->ShownPosition(), font->ReadControls());
    bool written = true;
    if (fontSets_.Apply(GetOperateConfig(), &written)) {
      if (HWND view = GetRegisteredWindow(WindowNumbers::EditHtmView)) SendMessage(view, WM_COMMAND, kRecordViewRefresh);
    }
    if (!written) saved(kFontPage, CSetupPage::SaveResult::kNotWritten);
  }
  for (int index : {kColorPage, kListPage, kReadMarkPage, kFolderPage, kUpdatePage, SetupPageTable::kSearchPage}) {
    if (pages_[index]) saved(index, pages_[index]->Save());
  }
  if (failedPage < 0) return true;
  list_->SetSelection(failedPage);
  OnSelectPage();
  if (notWritten)
    ShowMessageBox("", "无法保存设置，文件不能写入：\n" + GetOperateConfig().FilePath().string(), "", this, kCaptionError,
                   MB_OK | MB_ICONERROR);
  return false;
}

LRESULT CSetupDlg::WindowProc(UINT message, WPARAM, LPARAM) {
  if (message == WM_SETUP_PAGE_CHANGED) apply_->Enable();
  return 0;
}

void RunSetupCommand(wxWindow* owner, int commandId) {
  CSetupDlg dialog(owner);
  if (const std::string page = SetupPageTable::StartPageOfCommand(commandId); !page.empty())
    dialog.SetStartPage(Variant(page));
  dialog.DoModal();
}
