#pragma once
// CEditorCommandsHost: the record editor's commands meet the windows here:
// the editor view's state, the page frame's toolbar boxes and prompt,
// message boxes, the wait box, the colour, file, link and folder dialogs and
// the popup menus.
//
//   InstallEditorCommands(editorView);   // once the view and its boxes exist

#include <map>

#include "Folivex/recordview/commands/IEditorCommandsHost.h"

class CEditHtmView;
class CLIFrameWnd;

class CEditorCommandsHost final : public IEditorCommandsHost {
 public:
  CEditorCommandsHost(CEditHtmView& view, CLIFrameWnd* frame) : view_(view), frame_(frame) {}

  IHtmlEditorControl* GetControl() override;
  ILIRecord* GetCurrentRecord() override;
  std::string GetTypeGuid() override;
  bool IsDictionaryMode() override;
  void SetDictionaryMode(bool on) override;
  bool IsWebTranslationMode() override;
  void SetWebTranslationMode(bool on) override;
  bool CanLeaveRecord() override;
  std::string GetFontName() override;
  int GetFontSizeIndex() override;
  void SetControlPrompt(const std::string& text, int id) override;
  void ShowWarning(const std::string& text, const std::string& caption) override;
  bool RunWaiting(const std::function<bool()>& work, const std::function<void()>& cancel) override;
  std::optional<std::uint32_t> ChooseColour(std::uint32_t initial) override;
  int PopupMenu(const std::vector<MenuChoice>& entries) override;
  bool IsShiftDown() override;
  bool EditLink(LinkFields& link) override;
  std::vector<std::string> ChooseFiles(bool pictures) override;
  CComPtr<ILIFolder> ChooseFolder() override;
  std::string ChooseSavePath(const std::string& fileName) override;
  bool ShowFullTextDownload(DownloadPdfFunc downloadPdf, std::int32_t recordId, std::int32_t accessNumber,
                            const std::string& link, const std::string& title) override;

 private:
  CEditHtmView& view_;
  CLIFrameWnd* frame_;
  // The prompts set, so that an unchanged one is not set again at every
  // update of the toolbar.
  std::map<int, std::string> prompts_;
};

// Hands the view its commands object, which keeps the host.
void InstallEditorCommands(CEditHtmView* view, CLIFrameWnd* frame);
