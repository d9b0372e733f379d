#pragma once
// ListDropTarget: files dropped on the literature list from the desktop go
// to the folder tree's import as one text, each path followed by "\r\n".
// Only existing regular files are taken; folders and vanished files are
// left out, and so is a name with a line break, which the text could not
// carry as one path.

#include <wx/dnd.h>

#include <string>
#include <vector>

struct DroppedFiles {
  // The paths joined as the tree takes them; empty when none is usable.
  std::string text;
  // The paths left out.
  std::vector<std::string> skipped;
};

DroppedFiles CollectDroppedFiles(const std::vector<std::string>& paths);

class ListDropTarget : public wxFileDropTarget {
 public:
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;
};
