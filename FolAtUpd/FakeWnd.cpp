#include "FolAtUpd/FakeWnd.h"

#include <wx/app.h>
#include <wx/stattext.h>

#include "FolAtUpd/UpdateNoticePopup.h"
#include "Platform/FileNames.h"
#include "SRC/TraceLog.h"
#include "SRC/WxText.h"

namespace {

wxBitmap Picture(const std::filesystem::path& folder, const char* name) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const std::filesystem::path file = folder / name;
  wxBitmap picture;
  if (std::filesystem::exists(file)) picture.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
  return picture;
}

}  // namespace

class CFakeWnd::Messages final : public Platform::MessageTarget {
 public:
  explicit Messages(CFakeWnd& owner) : owner_(owner) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override { return owner_.OnMessage(message, wParam); }

 private:
  CFakeWnd& owner_;
};

CFakeWnd::CFakeWnd(IUpdateManager* manager, std::unique_ptr<IMainProgramLink> mainProgram,
                   std::filesystem::path pictures)
    : wxFrame(nullptr, 1000, "FolAtUpdFakeWnd", wxDefaultPosition, wxSize(0, 0), 0, "FolAtUpdFakeWnd"),
      manager_(manager),
      mainProgram_(std::move(mainProgram)),
      pictures_(std::move(pictures)),
      messages_(std::make_unique<Messages>(*this)) {}

CFakeWnd::~CFakeWnd() = default;

HWND CFakeWnd::Target() const { return messages_->GetSafeHwnd(); }

bool CFakeWnd::IsCommandEnabled(int command) const {
  switch (command) {
    case kCommandNothing:
    case kCommandStartUpdate:
    case kCommandStopUpdate:
    case kCommandQuit:
      return !busy_;
    default:
      return false;
  }
}

void CFakeWnd::ShowUpdateNotice(const UpdateNotice& notice) {
  SendMessage(Target(), WM_SHOW_UPDATE_NOTICE, reinterpret_cast<WPARAM>(&notice));
}

void CFakeWnd::ShowSwiftleafNotice(const SwiftleafNotice& notice) {
  SendMessage(Target(), WM_SHOW_SWIFTLEAF_NOTICE, reinterpret_cast<WPARAM>(&notice));
}

LRESULT CFakeWnd::OnMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case kFakeWndCommand:
      OnCommand(static_cast<int>(wParam & 0xFFFF));
      return 0;
    case WM_SHOW_UPDATE_NOTICE:
      if (wParam) ShowSampleHelpPopup(*reinterpret_cast<const UpdateNotice*>(wParam));
      return 0;
    case WM_SHOW_SWIFTLEAF_NOTICE:
      if (wParam) ShowSwiftleafTip(*reinterpret_cast<const SwiftleafNotice*>(wParam));
      return 0;
    default:
      return 0;
  }
}

void CFakeWnd::OnCommand(int command) {
  if (!IsCommandEnabled(command)) return;
  switch (command) {
    case kCommandStartUpdate:
    case kCommandStopUpdate:
      if (!manager_) return;
      busy_ = true;
      command == kCommandStartUpdate ? manager_->Start() : manager_->Stop();
      busy_ = false;
      return;
    case kCommandQuit:
      // The destroyed top window ends the main loop.
      Destroy();
      return;
    default:
      return;
  }
}

CUpdateNoticePopup* CFakeWnd::ShowSampleHelpPopup(const UpdateNotice& notice) {
  using NoticeLayout::NoticeKind;
  return ShowTextPopup(notice, notice.count != 0 ? NoticeKind::kRecordsImported : NoticeKind::kNothingImported,
                       kViewRecordsLink, notice.resultText, "自动更新数据库：%s", "当前打开数据库：%s");
}

CUpdateNoticePopup* CFakeWnd::ShowTextPopup(const UpdateNotice& notice, NoticeLayout::NoticeKind kind, int linkId,
                                            const std::string& linkTarget, const char* noticeTrace,
                                            const char* openTrace) {
  const NoticeLayout::NoticeText text = NoticeLayout::SampleHelpText(kind, notice.title, notice.count);
  auto* popup = new CUpdateNoticePopup(this, notice.count != 0, [this](int id, const std::string& target) {
    OnLink(id, target);
  });
  constexpr int kTextWidth = 292;
  wxStaticText* heading = popup->AddText(wxPoint(8, 20), text.heading, 0, true);
  // Measured in its own bold face: the toolkit sizes it in the plain one.
  heading->SetSize(heading->GetTextExtent(heading->GetLabelText()) + wxSize(6, 2));
  // A title of any length leaves the popup, its link included, on the screen.
  constexpr int kMaxBodyLines = 8;
  // A note comes first, so that the cut never takes it.
  const auto bodyWith = [&](const std::string& title) {
    const std::string body = NoticeLayout::SampleHelpText(kind, title, notice.count).body;
    return notice.listNote.empty() ? body : notice.listNote + "\n" + body;
  };
  std::string shown = bodyWith(notice.title);
  if (popup->WrappedLines(shown, kTextWidth) > kMaxBodyLines) {
    // A long title gives way, not the words after it: the count stays in
    // view. The longest start of the title, with "…", that lets the text fit.
    const wxString title = wxString::FromUTF8(notice.title);
    const auto cut = [&](std::size_t length) { return Utf8(title.Left(length) + wxUniChar(0x2026)); };
    std::size_t fits = 0, tooLong = title.length();
    while (fits + 1 < tooLong) {
      const std::size_t middle = (fits + tooLong) / 2;
      (popup->WrappedLines(bodyWith(cut(middle)), kTextWidth) <= kMaxBodyLines ? fits : tooLong) = middle;
    }
    shown = bodyWith(cut(fits));
  }
  wxStaticText* body =
      popup->AddText(wxPoint(8, 20 + heading->GetSize().y + 4), shown, kTextWidth, false, *wxBLACK, kMaxBodyLines);
  heading->Move(8 + std::max(0, (kTextWidth - heading->GetSize().x) / 2), 20);
  const int w = std::max(kTextWidth, body->GetSize().x);
  const int h = body->GetRect().GetBottom() + 1 - 20;

  if (notice.count != 0) {
    const std::string open = mainProgram_->OpenDatabaseFile();
    if (!open.empty()) {
      TraceLogPrintf(TraceLogLocation{__FILE__, __LINE__, "CFakeWnd::ShowSampleHelpPopup", TraceLevel::Info},
                     noticeTrace, notice.databaseFile.c_str());
      TraceLogPrintf(TraceLogLocation{__FILE__, __LINE__, "CFakeWnd::ShowSampleHelpPopup", TraceLevel::Info},
                     openTrace, open.c_str());
      if (Platform::SameFileName(open, notice.databaseFile)) popup->AddLink(wxPoint(w - 20, h + 30), "查看", linkId, linkTarget, true);
    }
  }
  popup->AddCloseButton(wxPoint(w + 2, 10), Picture(pictures_, "8500.png"));
  popup->Popup(wxSize(w + 20, NoticeLayout::SampleHelpHeight(h)));
  return popup;
}

CUpdateNoticePopup* CFakeWnd::ShowSwiftleafTip(const SwiftleafNotice& notice) {
  try {
    std::string target = notice.resultText;
    const char flag = target.empty() ? '\0' : target.back();
    if (!target.empty()) target.pop_back();
    // Only a running main program is asked: a background run must not
    // start it.
    if (mainProgram_->IsRunning()) {
      if (flag == '1') {
        mainProgram_->RefreshFolder(1);
      } else {
        for (std::uint32_t folder = 6; folder <= 10; ++folder) mainProgram_->RefreshFolder(folder);
      }
    }

    const auto lines = NoticeLayout::FolderLines(notice.importResult);
    if (!lines)
      return ShowTextPopup(notice, NoticeLayout::NoticeKind::kSwiftleaf, kSwiftleafRecordsLink, target,
                           "Swiftleaf数据库1：%s", "当前打开数据库1：%s");
    bool links = false;
    if (const std::string open = mainProgram_->OpenDatabaseFile(); !open.empty()) {
      TraceLogPrintf(TraceLogLocation{__FILE__, __LINE__, "CFakeWnd::ShowSwiftleafTip", TraceLevel::Info},
                     "Swiftleaf数据库2：%s", notice.databaseFile.c_str());
      TraceLogPrintf(TraceLogLocation{__FILE__, __LINE__, "CFakeWnd::ShowSwiftleafTip", TraceLevel::Info},
                     "当前打开数据库2：%s", open.c_str());
      links = Platform::SameFileName(open, notice.databaseFile);
    }
    if (lines->empty()) return nullptr;

    auto* popup = new CUpdateNoticePopup(this, false, [this](int id, const std::string& linkTarget) {
      OnLink(id, linkTarget);
    });
    popup->AddPicture(wxPoint(7, 6), Picture(pictures_, "205.png"));
    wxStaticText* title = popup->AddText(wxPoint(25, 5), notice.title, 0, true, wxColour(242, 111, 31));
    const std::string suffix = NoticeLayout::TitleSuffix(notice.title);
    if (!suffix.empty()) popup->AddText(wxPoint(title->GetRect().GetRight() + 3, 7), suffix, 0, true);
    // The picture holds the button's three states side by side.
    const wxBitmap close = Picture(pictures_, "207.png");
    popup->AddCloseButton(wxPoint(181, 6), close.IsOk() && close.GetWidth() >= 13 && close.GetHeight() >= 13
                                               ? close.GetSubBitmap(wxRect(0, 0, 13, 13))
                                               : close);
    popup->AddText(wxPoint(10, 36), "本次更新了以下目录的内容：", 180);
    const wxBitmap bullet = Picture(pictures_, "206.png");
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const int top = 54 + 20 * static_cast<int>(i);
      popup->AddPicture(wxPoint(20, top + 2), bullet);
      popup->AddLink(wxPoint(32, top), (*lines)[i].text, kFirstFolderLink + static_cast<int>(i), (*lines)[i].target,
                     links);
    }
    popup->Popup(wxSize(200, NoticeLayout::FolderPopupHeight(lines->size())));
    return popup;
  } catch (const std::exception&) {
    // A notice that cannot be built is not shown; nobody is told.
    return nullptr;
  }
}

void CFakeWnd::OnLink(int id, const std::string& target) {
  if (!mainProgram_->IsRunning()) return;
  // Only what the links are meant to carry is passed on: record ids to the
  // records link, a folder number to the folder links.
  if (id == kViewRecordsLink) {
    if (NoticeLayout::IsIdList(target)) mainProgram_->SelectLIRecords(target);
  } else if (id >= kSwiftleafRecordsLink && id < kFirstFolderLink + static_cast<int>(NoticeLayout::kMaxFolderLines)) {
    if (const auto folder = NoticeLayout::FolderId(target)) mainProgram_->ShowFolder(*folder);
  }
}
