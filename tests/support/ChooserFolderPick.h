#pragma once
// Picking a folder in the engine's folder chooser, as a user does: the
// chooser is a dialog with one folder tree and an OK button.

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/FindDescendant.h"

namespace Folivex::Test {

// Picks the folder `name` (searched through the whole expanded tree) and
// confirms it.
inline void PickChooserFolder(wxDialog& chooser, const std::string& name) {
  wxTreeCtrl* const folders = FindDescendant<wxTreeCtrl>(&chooser);
  ASSERT_NE(folders, nullptr);
  folders->ExpandAll();
  std::function<wxTreeItemId(const wxTreeItemId&)> find = [&](const wxTreeItemId& item) -> wxTreeItemId {
    if (folders->GetItemText(item).utf8_string() == name) return item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = folders->GetFirstChild(item, cookie); child.IsOk();
         child = folders->GetNextChild(item, cookie))
      if (const wxTreeItemId found = find(child); found.IsOk()) return found;
    return {};
  };
  const wxTreeItemId target = find(folders->GetRootItem());
  ASSERT_TRUE(target.IsOk());
  folders->SelectItem(target);
  wxWindow* ok = chooser.FindWindow(wxID_OK);
  ASSERT_NE(ok, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
  click.SetEventObject(ok);
  ok->GetEventHandler()->ProcessEvent(click);
}

}  // namespace Folivex::Test
