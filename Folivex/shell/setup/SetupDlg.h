#pragma once
// CSetupDlg: the modal settings window "设置". Its list names ten pages;
// a page is made the first time it is chosen and kept until the window
// closes, so what the user typed survives switching. "应用" and "确定"
// write every page made so far, in a fixed order; "取消" writes nothing.
//
//   CSetupDlg dialog(frame);
//   dialog.SetStartPage(Variant("自动更新设置"));
//   dialog.DoModal();

#include <array>
#include <functional>

#include <wx/dialog.h>

#include "Folivex/shell/setup/SetupFontSets.h"
#include "Folivex/shell/setup/SetupPageTable.h"
#include "Platform/Variant.h"
#include "Platform/WindowMessages.h"

class CSetupPage;
class wxButton;
class wxListBox;

class CSetupDlg : public wxDialog, public Platform::MessageTarget {
 public:
  static constexpr int kPageListId = 1118;
  static constexpr int kApplyId = 1298;

  // The search-order page belongs to the online search; it hands its maker
  // in here. Without one the entry shows an empty page with nothing to save.
  using PageFactory = std::function<CSetupPage*(wxWindow* parent, HWND notify)>;
  static void SetSearchPageFactory(PageFactory factory);

  explicit CSetupDlg(wxWindow* owner);
  ~CSetupDlg() override;

  // Only a text has an effect: the list entry equal to it is shown first.
  void SetStartPage(const Variant& startPage) { startPage_ = startPage; }
  int DoModal();

  // Writes every page made so far (the font page through the parked fonts).
  // False when a page's values were not stored: the window then shows that
  // page (and says once when the settings file could not be written).
  bool ApplyAll();

  CSetupPage* Page(int index) const { return pages_[index]; }
  CSetupFontSets& FontSets() { return fontSets_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnInitDialog();
  void OnSelectPage();
  CSetupPage* MakePage(int index);

  Variant startPage_;
  wxListBox* list_ = nullptr;
  wxButton* apply_ = nullptr;
  std::array<CSetupPage*, SetupPageTable::kPageCount> pages_{};
  wxRect pageRect_;
  CSetupFontSets fontSets_;
};

// The frame's commands 32903, 1233, 11169 and 11171: the window at the
// command's page, run modally over the owner.
void RunSetupCommand(wxWindow* owner, int commandId);
