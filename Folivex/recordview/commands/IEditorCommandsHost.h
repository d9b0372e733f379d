#pragma once
// What the record editor's commands (CEditorCommands, CEditorMenus) need of
// the view and of windows: the control and the shown record, the view's
// translation modes, the toolbar's boxes, dialogs, message boxes and the
// page frame's prompt. The editor view's adapter gives the real ones; tests
// give their own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ComPtr.h"
#include "SRC/FreeFileDownload.h"

class IHtmlEditorControl;
struct ILIFolder;
struct ILIRecord;

class IEditorCommandsHost {
 public:
  virtual ~IEditorCommandsHost() = default;

  // --- the view
  virtual IHtmlEditorControl* GetControl() = 0;
  virtual ILIRecord* GetCurrentRecord() = 0;
  // The literature type the page reported.
  virtual std::string GetTypeGuid() = 0;
  virtual bool IsDictionaryMode() = 0;
  virtual void SetDictionaryMode(bool on) = 0;
  virtual bool IsWebTranslationMode() = 0;
  virtual void SetWebTranslationMode(bool on) = 0;
  // The view's save prompt (WM_CAN_LEAVE_RECORD); false for Cancel.
  virtual bool CanLeaveRecord() = 0;

  // --- the page frame's toolbar
  // The font box's face name and the size box's entry (0 based; -1 none).
  virtual std::string GetFontName() = 0;
  virtual int GetFontSizeIndex() = 0;
  virtual void SetControlPrompt(const std::string& text, int id) = 0;

  // --- windows
  // A message box with the warning icon over the view.
  virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
  // Runs work that waits for the network while the window keeps painting;
  // the wait offers the user `cancel`, which makes the work end soon.
  virtual bool RunWaiting(const std::function<bool()>& work, const std::function<void()>& cancel) = 0;
  // The colour dialog; nothing when cancelled.
  virtual std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) = 0;

  struct MenuChoice {
    int id = 0;  // 0 with no text: a separator
    std::string text;
    bool enabled = true;
    bool checked = false;
    // Entries of a submenu.
    std::vector<MenuChoice> submenu;
  };
  // Shows the menu at the mouse: the chosen entry's id, 0 for none.
  virtual int PopupMenu(const std::vector<MenuChoice>& entries) = 0;
  // Whether Shift is held down now.
  virtual bool IsShiftDown() = 0;

  struct LinkFields {
    std::string displayText;
    std::string address;
    std::string remark;
  };
  // The insert-link dialog filled from `link`; true on OK, `link` then
  // holds what the user entered.
  virtual bool EditLink(LinkFields& link) = 0;
  // The open-file dialog (several files; the picture filter for pictures):
  // the chosen paths, none when cancelled.
  virtual std::vector<std::string> ChooseFiles(bool pictures) = 0;
  // The engine's folder dialog on the current database: the chosen folder,
  // null when cancelled.
  virtual CComPtr<ILIFolder> ChooseFolder() = 0;
  // The save dialog for a copy of the file `fileName`: the chosen path,
  // empty when cancelled.
  virtual std::string ChooseSavePath(const std::string& fileName) = 0;
  // The one-link full-text download (free full-text dialog) with the search
  // plug-in's download function, or null for the program's direct download;
  // false when the program has no such dialog.
  virtual bool ShowFullTextDownload(DownloadPdfFunc downloadPdf, std::int32_t recordId, std::int32_t accessNumber,
                                    const std::string& link, const std::string& title) = 0;
};
