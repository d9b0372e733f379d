#pragma once
// CJournalSetDlg: the dialog "期刊列表" in which the user picks the bookmarked
// journals. The tree on the left holds every journal of "JournalList.xml"
// not bookmarked yet, under its subject branch; the list on the right the
// bookmarked ones in their order. "> >" (or a double click in the tree)
// moves the selected journal to the end of the list, "< <" (or a double
// click in the list) puts the selected entries back at the end of their
// own branches. OK writes the list as the bookmarks; a write that fails is
// reported and the dialog stays open, so the choice is not lost.

#include <cstdint>
#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/treectrl.h>

#include "Folivex/onlinesearch/journal/JournalList.h"

class CJournalSetDlg : public wxDialog {
 public:
  static constexpr int kTreeId = 1004;
  static constexpr int kListId = 1002;
  static constexpr int kChooseId = 1021;
  static constexpr int kDropId = 1234;

  explicit CJournalSetDlg(wxWindow* parent);

  wxTreeCtrl* GetTree() const { return tree_; }
  wxListBox* GetList() const { return list_; }
  const std::vector<std::int32_t>& GetChosenIds() const { return chosen_; }

  // The buttons' work, for the double clicks too.
  void Choose();
  void Drop();
  // False, with the failure shown, when the bookmarks could not be written.
  bool WriteBookmarks();

 private:
  void Fill();
  void OnOk(wxCommandEvent& event);
  std::int32_t ItemId(const wxTreeItemId& item) const;

  wxTreeCtrl* tree_ = nullptr;
  wxListBox* list_ = nullptr;
  JournalList journals_;
  std::map<std::int32_t, wxTreeItemId> branchOf_;
  std::vector<std::int32_t> chosen_;
};
