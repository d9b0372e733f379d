#pragma once
// CEditorCommands: what the record editor's commands do, without a window.
// The display-field commands show or hide a field for every record of the
// literature type and keep that in "Template.xml"; the editing commands run
// on the page's selection; 11014 and 11015 start the page's own insertions;
// "汉化" and "英中翻译" translate the page's English text and undo it. The
// page's menus and insertions (PopMenu, InsertItem, OpenFolder) are
// CEditorMenus'.
//
// The view hands every command and enabling question here first; what needs
// a window (message boxes, dialogs, the page frame's prompt, the view's
// state) goes through IEditorCommandsHost, which tests replace.

#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FolIO/ILIFolder.h"
#include "Folivex/recordview/commands/EditorCommandRules.h"
#include "Folivex/recordview/commands/EditorMenus.h"
#include "Folivex/recordview/commands/IEditorCommands.h"
#include "Folivex/recordview/editor/IHtmlEditorControl.h"

class CTranslateDictionary;
class IHtmlEditorControl;
struct ILIRecord;

class CEditorCommands final : public IEditorCommands {
 public:
  // `translation` is the program's translation object unless a test gives
  // its own.
  explicit CEditorCommands(IEditorCommandsHost& host, CTranslateDictionary* translation = nullptr);
  ~CEditorCommands() override;

  bool OnCommand(int id) override;
  std::optional<EditorCommandState> GetCommandState(int id) override;
  void PopMenu(const std::string& fieldId, const std::string& childId) override;
  void InsertItem(const std::string& fieldId) override;
  void OpenFolder(const std::string& childId) override;

  // The display fields of the page's type, the empty-field and
  // impact-factor entries, marked as they stand.
  void OnDisplayField(int fieldIndex);
  void OnDisplayEmptyField();
  void OnDisplayFactor();
  void OnTitleHanhua();
  void OnTitleTrans();

  // The colour the colour button applies (0xRRGGBB): red at first, then
  // the one chosen or read from the page's selection.
  std::uint32_t GetColour() const { return colour_; }

 private:
  EditorCommandRules::RecordPlace Place();
  EditorCommandState DisplayFieldState(int fieldIndex);
  static bool IsOwnCommand(int id);
  EditorCommandState EditingState(int id);
  EditorCommandState TranslationState(int id);
  bool RunEditingCommand(int id);
  // Collects the page's elements for a translation: their number.
  int CollectElements(const char* source);
  bool PageNeedsHanhua();

  IEditorCommandsHost& host_;
  CTranslateDictionary& translation_;
  CEditorMenus menus_;
  std::uint32_t colour_ = 0xFF0000;
  // The record's folder and whether it lies in the recycle bin.
  std::optional<std::pair<CComPtr<ILIFolder>, bool>> binFolder_;
  // Work held for after a script's wait is dropped once this object is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
