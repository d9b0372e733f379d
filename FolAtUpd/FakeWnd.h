#pragma once
// CFakeWnd: the server's hidden window, the application's top window. It
// is never shown; it takes the few commands another program may post to it
// and shows the popup notices task runs ask for. Runs ask through the
// window-message layer from their workers (WM_SHOW_UPDATE_NOTICE,
// WM_SHOW_SWIFTLEAF_NOTICE with the notice in wParam) and wait until the
// popup is shown. Destroying the window ends the process.

#include <filesystem>
#include <memory>

#include <wx/frame.h>

#include "FolAtUpd/IUpdateManager.h"
#include "FolAtUpd/MainProgramLink.h"
#include "FolAtUpd/NoticeLayout.h"
#include "FolAtUpd/UpdateNotice.h"
#include "Platform/WindowMessages.h"

class CUpdateNoticePopup;

inline constexpr UINT WM_SHOW_UPDATE_NOTICE = WM_USER + 43;
inline constexpr UINT WM_SHOW_SWIFTLEAF_NOTICE = WM_USER + 44;
// The window's commands (wParam of WM_COMMAND), from its menu that is never
// loaded.
inline constexpr UINT kFakeWndCommand = 0x0111;
enum FakeWndCommand : int {
  kCommandNothing = 32771,
  kCommandStartUpdate = 32772,
  kCommandStopUpdate = 32773,
  kCommandQuit = 32775,
};
// The popups' link ids.
inline constexpr int kViewRecordsLink = 1023;
inline constexpr int kSwiftleafRecordsLink = 1024;
inline constexpr int kFirstFolderLink = 1025;

class CFakeWnd final : public wxFrame, public IUpdateNoticeSink {
 public:
  // `manager` is the application's (may be null); `pictures` the folder
  // of the popups' pictures.
  CFakeWnd(IUpdateManager* manager, std::unique_ptr<IMainProgramLink> mainProgram, std::filesystem::path pictures);
  ~CFakeWnd() override;

  // The window's handle in the window-message layer.
  HWND Target() const;
  // Whether a command may run now.
  bool IsCommandEnabled(int command) const;

  // IUpdateNoticeSink, from any thread: waits until the popup is shown.
  void ShowUpdateNotice(const UpdateNotice& notice) override;
  void ShowSwiftleafNotice(const SwiftleafNotice& notice) override;

  // On the window thread; the popup shown, or null when there is none.
  CUpdateNoticePopup* ShowSampleHelpPopup(const UpdateNotice& notice);
  CUpdateNoticePopup* ShowSwiftleafTip(const SwiftleafNotice& notice);

 private:
  class Messages;
  LRESULT OnMessage(UINT message, WPARAM wParam);
  void OnCommand(int command);
  // The text popup; `kind` and `linkId` differ for the swiftleaf form.
  CUpdateNoticePopup* ShowTextPopup(const UpdateNotice& notice, NoticeLayout::NoticeKind kind, int linkId,
                                    const std::string& linkTarget, const char* noticeTrace, const char* openTrace);
  void OnLink(int id, const std::string& target);

  CComPtr<IUpdateManager> manager_;
  std::unique_ptr<IMainProgramLink> mainProgram_;
  std::filesystem::path pictures_;
  std::unique_ptr<Messages> messages_;
  bool busy_ = false;
};
