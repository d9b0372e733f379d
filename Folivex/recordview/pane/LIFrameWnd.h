#pragma once
// CLIFrameWnd: the literature page frame, the record pane of the detail tabs
// "题录编辑" and "格式化显示" (one window for both): a toolbar over the record
// editor and a toolbar over the format preview, one pair shown at a time,
// with the banner strip between toolbar and view when one is configured.
// Registered as window 6.
//
// A change of the current record arrives here (WM_RECORD_CHANGED): what to
// do is decided by CLIFrameRecordChange, the frame carries it out. The
// frame keeps the output formats of the format box (COutputFormatChoice) and
// the current one across runs.

#include <wx/panel.h>
#include <wx/weakref.h>

#include "Folivex/recordview/pages/LIFrameRecordChange.h"
#include "Folivex/recordview/pages/OutputFormatChoice.h"
#include "Platform/MessageWindow.h"

class CEditHtmView;
class CFormatView;
class CNoteDlg;
class wxComboBox;
class wxToolBar;
class wxToolBarToolBase;

class CLIFrameWnd : public wxPanel, private ILIFramePanes {
 public:
  static constexpr wxWindowID kEditorViewId = 1001;
  static constexpr wxWindowID kFormatViewId = 1002;
  static constexpr wxWindowID kBannerId = 1005;

  // Editing toolbar.
  static constexpr int kFieldJumpBox = 1090;
  static constexpr int kShowEmptyFields = 11209;
  static constexpr int kHideEmptyFields = 11210;
  static constexpr int kTranslate = 11013;
  static constexpr int kColor = 32770;
  static constexpr int kChooseColour = 33712;
  static constexpr int kEditFontBox = 1094;
  static constexpr int kEditSizeBox = 1095;
  static constexpr int kInsertNote = 12106;
  static constexpr int kInsertFullText = 5003;
  static constexpr int kAddRelatedFile = 3034;
  static constexpr int kAddPicture = 3035;
  static constexpr int kZoom = 32772;
  // Format toolbar.
  static constexpr int kFormatBox = 1091;
  static constexpr int kFormatFontBox = 1092;
  static constexpr int kFormatSizeBox = 1093;
  static constexpr int kOpenWebAddress = 32771;

  CLIFrameWnd(wxWindow* parent, wxWindowID id);
  ~CLIFrameWnd() override;

  LRESULT OnRecordChanged(const RecordChangeRequest& request) { return change_.OnRecordChanged(request); }
  void ShowPane(int index) override;
  bool IsFormatPaneShown() const override { return formatPaneShown_; }

  void SetCurrentRecordId(std::int32_t id) { change_.SetCurrentRecordId(id); }
  std::int32_t GetCurrentRecordId() const { return change_.CurrentRecordId(); }
  // The prompt of the editing toolbar's control `id`.
  void SetControlPrompt(const std::string& text, int id);
  // Screen rectangles of the editing toolbar's "翻译" and "插入笔记".
  wxRect GetTipAnchorRect1() const;
  wxRect GetTipAnchorRect2() const;

  COutputFormatChoice& Formats() { return formats_; }
  void ReloadFormatList() { formats_.ReloadFormatList(CitManager()); }
  void OnReloadFormats();
  void ShowCurrentFormat();
  void SelectOutputFormat(const std::string& name, const GUID& id);
  void SetCurrentFormatByName(const std::string& name) { formats_.SetCurrentFormatByName(name); }

  CFormatView* GetFormatView() const { return formatView_; }
  CEditHtmView* GetEditorView() const { return editorView_; }
  wxToolBar* GetEditToolBar() const { return editBar_; }
  wxToolBar* GetFormatToolBar() const { return formatBar_; }
  wxWindow* GetBanner() const { return banner_; }
  CNoteDlg* GetNoteDialog() const { return noteDlg_.get(); }

  void OnInsertNote();
  void OnInsertFullText() { AddAttachment(kInsertFullText); }
  void OnAddRelatedFile() { AddAttachment(kAddRelatedFile); }
  void OnAddPicture() { AddAttachment(kAddPicture); }
  void OnToggleEmptyFields();
  void OnZoomRecordPane();

 private:
  static struct ICitManager* CitManager();

  void CreateEditToolBar();
  void CreateFormatToolBar();
  void CreateBanner();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(wxCommandEvent& event);
  // Carries out the toolbar command `id`: false when it is nobody's here.
  bool HandleCommand(int id);
  void OnUpdateEmptyFields(wxUpdateUIEvent& event);
  void OnUpdateEditorCommand(wxUpdateUIEvent& event);
  void AddAttachment(int command);
  // The id of the stored record the editor shows (0 none or new).
  std::int32_t EditorRecordId() const;
  void LayoutPanes();

  // ILIFramePanes
  void ShowCurrentPane() override;
  void RestoreTabs() override;
  bool CanLeaveEditorRecord() override;
  bool CanLeaveNoteDialog() override;
  void ShowWebPageControls(bool webPage) override;
  void TurnEmptyFieldsOn() override;
  void EnableRecordControls() override;
  void LoadRecord(ILIRecord* record, bool formatPaneShown) override;
  void SelectFirstDetailTab() override;
  void RecordTabUse(int tab) override;

  wxToolBar* editBar_ = nullptr;
  wxToolBar* formatBar_ = nullptr;
  wxToolBar* currentBar_ = nullptr;
  wxWindow* currentView_ = nullptr;
  CEditHtmView* editorView_ = nullptr;
  CFormatView* formatView_ = nullptr;
  wxWindow* banner_ = nullptr;
  bool formatPaneShown_ = false;
  bool webControlsShown_ = false;
  // The format toolbar's controls 0 to 4 and its web address button, taken
  // out of the bar while they are not offered.
  std::vector<wxToolBarToolBase*> formatControls_;
  wxToolBarToolBase* webAddressTool_ = nullptr;
  COutputFormatChoice formats_;
  CLIFrameRecordChange change_{*this};
  // Made with the frame, shown by the insert-note command; a top-level
  // window, so it may go before the frame does.
  wxWeakRef<CNoteDlg> noteDlg_;
  Platform::MessageWindow messages_;
};
