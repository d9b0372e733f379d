// The main frame's own command table: dialogs, links, sibling programs and
// the word-processor channel. The rules of which are enabled are
// FrameCommandRules'.
#include "Folivex/shell/frame/MainFrame.h"

#include <wx/filedlg.h>
#include <wx/utils.h>

#include "FolIO/ICitManager.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/SysManager.h"
#include "Folivex/core/UseHabit.h"
#include "Folivex/core/WindowNumbers.h"
#include "Folivex/shell/database/FileUtilities.h"
#include "Folivex/services/backup/BackupManagerDlg.h"
#include "Folivex/services/backup/BackupUploadDlg.h"
#include "Folivex/shell/frame/FrameCommandRules.h"
#include "Folivex/shell/frame/QuickAccessDlg.h"
#include "Folivex/shell/frame/RibbonQuickAccessBar.h"
#include "Folivex/shell/frame/SearchComponents.h"
#include "Folivex/shell/frame/SiblingPrograms.h"
#include "Folivex/shell/startup/GuideDlg.h"
#include "Folivex/tools/types/LiteratureTypeDlg.h"
#include "Folivex/ui/CommandIds.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/Process.h"
#include "Platform/ProgramFolder.h"
#include "SRC/ParseURL.h"
#include "SRC/CatchSite.h"
#include "SRC/ServiceAddress.h"
#include "SRC/WebPageOpen.h"
#include "SRC/WordAddinChannel.h"

namespace {

// The list's command that inserts its selected records as citations.
constexpr WPARAM kListInsertCitations = 33202;
// To the literature page frame (window 6): read the citation formats again.
// The number is the list's reload too; the target tells them apart.
constexpr UINT WM_RELOAD_FORMATS = WM_USER + 112;

bool IsRegistered(const CLSID& clsid) {
  CComPtr<IUnknown> factory;
  return SUCCEEDED(CClassRegistry::Instance().GetClassObject(clsid, IUnknown::kIID, reinterpret_cast<void**>(&factory)));
}

void WarnNoWord(wxWindow* owner) {
  ShowMessageBox("", "没有检测到打开的Word！", "", owner, "警告", MB_OK | MB_ICONWARNING);
}

}  // namespace

std::optional<bool> CMainFrame::TableCommandState(int commandId) const {
  FrameCommandRules::Probes probes;
  probes.wordChannelOpen = [this] {
    const auto now = std::chrono::steady_clock::now();
    if (now - wordChannelChecked_ >= std::chrono::seconds(1)) {
      wordChannelOpen_ = WordAddinChannel::IsOpen();
      wordChannelChecked_ = now;
    }
    return wordChannelOpen_;
  };
  probes.clientProgramInstalled = [] { return !SiblingPrograms::ClientProgram().empty(); };
  probes.dictionaryInstalled = [] { return !SiblingPrograms::DictionaryProgram().empty(); };
  probes.meshSearchRegistered = [this] {
    if (!meshRegistered_) meshRegistered_ = IsRegistered(SearchComponentClasses::MeshSearch);
    return *meshRegistered_;
  };
  probes.journalSearchRegistered = [this] {
    if (!journalRegistered_) journalRegistered_ = IsRegistered(SearchComponentClasses::JournalSearch);
    return *journalRegistered_;
  };
  probes.treeImportState = [this](int id) { return TreeImportState(id); };
  probes.canUndo = [this] { return undo_.CanUndo(); };
  probes.journalPageShown = [this] {
    return currentTabId_ == 16 && GetRegisteredWindow(WindowNumbers::JourFirstDlg) &&
           GetRegisteredWindow(WindowNumbers::JournalFirstFolderView);
  };
  probes.journalArticlesShown = [] {
    return SendMessage(GetRegisteredWindow(WindowNumbers::JourFirstDlg), WM_UPDATE_COMMAND_UI, 1334) ==
           kCommandEnabled;
  };
  return FrameCommandRules::State(commandId, probes);
}

std::optional<bool> CMainFrame::TreeImportState(int commandId) const {
  const HWND tree = GetRegisteredWindow(WindowNumbers::LIFolderView);
  if (!tree) return std::nullopt;
  const LRESULT answer = SendMessage(tree, WM_UPDATE_COMMAND_UI, static_cast<WPARAM>(commandId));
  if (answer == kCommandEnabled || answer == kCommandDisabled) return answer == kCommandEnabled;
  return std::nullopt;
}

bool CMainFrame::ExecuteTableCommand(int commandId) {
  using namespace CommandIds;
  if (!TableCommandState(commandId)) return false;
  if (FrameCommandRules::ToolbarOfToggle(commandId) != 0) {
    // The frame makes none of these toolbars: there is nothing to show or
    // hide, and the command counts as handled.
    return true;
  }
  if (const int window = FrameCommandRules::JournalCommandWindow(commandId); window != 0)
    return SendMessage(GetRegisteredWindow(window), WM_COMMAND, static_cast<WPARAM>(commandId)) != 0;
  switch (commandId) {
    case kCustomizeQuickAccess:
      OnCustomize();
      return true;
    case 1258:
    case 5307:
      return true;
    case kReturnToWord:
      OnReturnToWord();
      return true;
    case kInsertSelectedCitations:
      OnInsertSelectedRecords();
      return true;
    case kCitationFormats:
    case 32899:
      OnCitationFormats();
      return true;
    case kManuscriptTemplates:
      OnManuscriptTemplate();
      return true;
    case kLiteratureTypes:
      OnLiteratureTypes();
      return true;
    case kCloudBackup:
      OnBackupUpload(this, GetTasks(), Platform::MessageWindow::FromWindow(this));
      return true;
    case kBackupList:
      OnBackupList(this, GetTasks(), Platform::MessageWindow::FromWindow(this));
      return true;
    case kGuide: {
      CGuideDlg guide(this);
      guide.ShowModal();
      return true;
    }
    case 33262:
      OnOpenLink(SiblingPrograms::BannerLink(Platform::GetProgramFolder()));
      return true;
    case 33272:
      OnOpenLink(GetServiceAddress("VedioTutorial"));
      return true;
    case kRecommendedSoftware:
      OnOpenLink(GetServiceAddress("Software"));
      return true;
    case kPortal:
      StartSiblingProgram();
      return true;
    case 33252:
      OnClientProgram();
      return true;
    case 33253:
      OnDictionary();
      return true;
    case kImportPdf:
      CUseHabit::Instance().RecordUse("PDF_IMPORT");
      OnSpecialImport(Variant(std::string("{A6203201-D0A3-45c0-81A9-D9B87A2AA514}")));
      return true;
    case kImportDoc:
      CUseHabit::Instance().RecordUse("DOC_IMPORT");
      OnSpecialImport(Variant(std::string("{4BDE1F7D-C946-45a4-B374-BB576A93545D}")));
      return true;
    case kImportRal:
      CUseHabit::Instance().RecordUse("RAL_IMPORT");
      OnSpecialImport(Variant(std::string("{0A54CB61-2AEA-4be7-9F40-E7C2C6AD04FA}")));
      return true;
    case kImportMore:
      OnSpecialImport(Variant());
      return true;
    case kImportFilters:
      CUseHabit::Instance().RecordUse("SetImportFilter");
      OnSetImportFilter();
      return true;
    case 11019:
      InternetSearch(Variant(std::string("{1B1599E9-53A9-49fa-923A-090C190123F1}")));
      return true;
    case 11020:
      InternetSearch(Variant(std::string("{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}")));
      return true;
    case 11034:
      InternetSearch(Variant(std::string("{B03EF665-0D32-417b-9711-BBE840CC2623}")));
      return true;
    case 33274:
      InternetSearch(Variant(std::string("{B875E263-B966-4ce1-AA8F-1BF17DDF898D}")));
      return true;
    case 33296:
      InternetSearch(Variant(std::string("{B875E263-B966-4ce1-AA8F-1BF17DDF898E}")));
      return true;
    case kMeshSearch:
      OnMeshSearch();
      return true;
    case kJournalSearch:
      OnSearchPubmedMagazine();
      return true;
    case kUndo:
      OnUndo();
      return true;
    default:
      return false;
  }
}

void CMainFrame::OnCustomize() {
  CQuickAccessDlg dialog(this, quickAccess_->GetQuickAccessControls());
  if (dialog.ShowModal() != wxID_OK) return;
  quickAccess_->SetQuickAccessControls(dialog.GetControls());
  Layout();
  UpdateCommands();
}

void CMainFrame::OnReturnToWord() {
  // No word processor window can be raised from here: the channel's
  // presence is all there is to tell.
  if (!WordAddinChannel::IsOpen()) WarnNoWord(this);
}

void CMainFrame::OnInsertSelectedRecords() {
  SendMessage(GetRegisteredWindow(WindowNumbers::LIReportWnd), WM_COMMAND, kListInsertCitations);
}

void CMainFrame::OnCitationFormats() {
  CSysManager* manager = GetSysManager();
  if (!manager || !manager->m_pCitManager || FAILED(manager->m_pCitManager->ShowManager(1))) return;
  PostMessage(GetRegisteredWindow(WindowNumbers::LIFrameWnd), WM_RELOAD_FORMATS, 0, 0);
  WordAddinChannel::Send(WordAddinChannel::kFormatsChanged, Variant(std::int32_t{0}));
}

void CMainFrame::OnManuscriptTemplate() {
  const wxString folder = wxString::FromUTF8(Platform::ProgramPath("journaldot").string());
  wxFileDialog dialog(this, wxEmptyString, folder, "*.dot", wxString::FromUTF8("word模板文件(*.dot)|*.dot"),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  // No word processor's application object exists here: the template goes
  // to the program the desktop opens such files with.
  wxLaunchDefaultApplication(dialog.GetPath());
}

void CMainFrame::OnLiteratureTypes() {
  CatchAtSite(CATCH_SITE(this), [&] {
    CLiteratureTypeDlg dialog(this);
    dialog.ShowModal();
  });
  // The add-in shows the types in its own lists; without a channel no word
  // processor is open and there is no one to tell.
  WordAddinChannel::Call(WordAddinChannel::kTypesChanged, Variant(std::int32_t{0}), true);
}

void CMainFrame::OnOpenLink(const std::string& address) {
  if (IsWebAddress(address)) OpenWebPage(address, this);
}

void CMainFrame::OnClientProgram() {
  const std::filesystem::path program = SiblingPrograms::ClientProgram();
  if (program.empty()) return;
  Platform::CProcess process;
  process.Start(program, {});
}

void CMainFrame::OnDictionary() {
  const std::filesystem::path program = SiblingPrograms::DictionaryProgram();
  // A running dictionary keeps its own window: a second copy is not
  // started, and its window cannot be raised from another program here.
  if (program.empty() || Platform::IsProcessRunning("Lexiboro")) return;
  Platform::CProcess process;
  process.Start(program, {});
}
