/*
 * Filters dropped paths, joins the usable ones into one text and hands it to the registered folder
 * view, or refuses the drop when none is usable.
 */
#include "Folivex/library/views/ListDropTarget.h"

#include "Folivex/core/LibraryMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/WindowMessages.h"

#include <filesystem>
#include <system_error>

DroppedFiles CollectDroppedFiles(const std::vector<std::string>& paths) {
  DroppedFiles result;
  for (const std::string& path : paths) {
    std::error_code error;
    // The overload with an error code returns false for a missing path instead of throwing, so
    // that entry lands in skipped and the rest go on.
    const bool usable = path.find_first_of("\r\n") == std::string::npos &&
                        std::filesystem::is_regular_file(std::filesystem::u8path(path), error);
    if (!usable) {
      result.skipped.push_back(path);
      continue;
    }
    result.text += path + "\r\n";
  }
  return result;
}

wxDragResult ListDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult) {
  // The files are known only at the drop under this toolkit: offer a copy.
  return wxDragCopy;
}

bool ListDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
  std::vector<std::string> paths;
  for (const wxString& file : files) paths.push_back(file.utf8_string());
  const DroppedFiles dropped = CollectDroppedFiles(paths);
  if (dropped.text.empty()) return false;
  // The message carries the address of a local string, so the receiver must read or copy it before
  // SendMessage returns.
  SendMessage(GetRegisteredWindow(WindowNumbers::LIFolderView), LibraryMessages::WM_IMPORT_DROPPED_FILES,
              reinterpret_cast<WPARAM>(&dropped.text));
  return true;
}
