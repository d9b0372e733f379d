#pragma once
// What the record editor (CEditHtmView) hands to the object that carries out
// its editing commands: the display-field commands, text formatting, the
// clipboard, insertions, translation and the attachment, link and folder
// menus. The view offers every command and every enabling question to that
// object first, and passes the page's menu and insertion calls on to it.
//
//   view->SetEditorCommands(std::make_unique<CEditorCommands>(*view));

#include <optional>
#include <string>

// The state of one command as its owner decides it.
struct EditorCommandState {
  bool enabled = false;
  // Set for commands shown with a check mark.
  std::optional<bool> checked;
  // Set for commands whose text changes ("汉化"/"取消汉化").
  std::optional<std::string> text;
};

class IEditorCommands {
 public:
  virtual ~IEditorCommands() = default;

  // Carries out command `id`; false when it is not one of its commands.
  virtual bool OnCommand(int id) = 0;
  // The state of command `id`; nullopt when it is not one of its commands.
  virtual std::optional<EditorCommandState> GetCommandState(int id) = 0;

  // The page's calls, with the ids of the record data's items
  // (IEditorItem::GetId): the context menu of an attachment, link or folder
  // field (`childId` empty when the click was on the field itself), the
  // insertion of files, pictures, a link or a folder into a field, and
  // showing a folder of the folder field in the folder tree.
  virtual void PopMenu(const std::string& fieldId, const std::string& childId) = 0;
  virtual void InsertItem(const std::string& fieldId) = 0;
  virtual void OpenFolder(const std::string& childId) = 0;
};
