/*
 * Registers and unregisters two add-in libraries from the program folder. The constructor builds
 * one group for each library and routes the four buttons by id to their handlers. A handler calls
 * the class registry and reports the outcome in a message box; the word-processor handlers also
 * maintain a shared flag. Nothing waits for a Save of the page.
 */
#include "Folivex/shell/setup/SetupPluginDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "FolIO/ISharedSettings.h"
#include "Folivex/ui/MessageBox.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComPtr.h"
#include "Platform/ProgramFolder.h"

namespace {

// The libraries the groups register; neither add-in may be missing from the
// program folder for its group to work.
constexpr const char* kIELibrary = "libFolIE.so";
constexpr const char* kWordLibrary = "WordBridgeFrameU.dll";

// The error code overload makes a failed file query come back as false instead of an exception, so
// an unreadable path counts as not installed.
bool Installed(const char* library) {
  std::error_code error;
  return std::filesystem::is_regular_file(Platform::ProgramPath(library), error);
}

void Tell(wxWindow* owner, const char* text) {
  ShowMessageBox("", text, "", owner, kCaptionMessage, MB_OK | MB_ICONINFORMATION);
}

// The shared value start-up reads to decide whether to register the
// word-processor add-in. False when the shared settings cannot be reached.
bool SetWordInstalled(int value) {
  CComPtr<ISharedSettings> settings;
  // A successful call that delivers no object is treated like a failure, which keeps the SetValue
  // below from using a null pointer.
  if (FAILED(CreateInstance(CLSID_SharedSettings, &settings)) || !settings) return false;
  return SUCCEEDED(settings->SetValue("PluginInstall_Word", Variant::Integer(VT_INT, value)));
}

}  // namespace

CSetupPluginDlg::CSetupPluginDlg(wxWindow* parent, HWND notify) : CSetupPage(parent, notify, false) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // One row for each group keeps the ids, the caption and the library check together, so both
  // groups go through the same loop.
  struct Group {
    int boxId;
    const char* caption;
    int installId, uninstallId;
    bool installed;
  } groups[] = {{1306, "WORD插件", kInstallWordId, kUninstallWordId, Installed(kWordLibrary)},
                {1307, "IE插件", kInstallIEId, kUninstallIEId, Installed(kIELibrary)}};
  for (const Group& g : groups) {
    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, g.boxId, wxString::FromUTF8(g.caption)), wxHORIZONTAL);
    for (auto [id, caption] : {std::pair{g.installId, "安装"}, std::pair{g.uninstallId, "卸载"}}) {
      auto* button = new wxButton(box->GetStaticBox(), id, wxString::FromUTF8(caption));
      // The check ran once, when the page was built: a library copied in later enables its buttons
      // only when the page is created again.
      button->Enable(g.installed);
      box->Add(button, 0, wxALL, 6);
    }
    sizer->Add(box, 0, wxEXPAND | wxBOTTOM, 10);
  }
  SetSizer(sizer);
  // Command events travel from a button up through its static box to the page, so binding here by
  // id is enough. The ids must stay distinct, since they alone choose the handler.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInstallWordAddin(); }, kInstallWordId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUninstallWordAddin(); }, kUninstallWordId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInstallIEAddin(); }, kInstallIEId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUninstallIEAddin(); }, kUninstallIEId);
}

void CSetupPluginDlg::OnInstallIEAddin() {
  // SUCCEEDED also accepts success codes other than S_OK, such as S_FALSE.
  const HRESULT hr = CClassRegistry::Instance().RegisterServerLibrary(Platform::ProgramPath(kIELibrary).string());
  Tell(this, SUCCEEDED(hr) ? "成功安装IE插件！" : "安装IE插件未能成功！");
}

void CSetupPluginDlg::OnUninstallIEAddin() {
  const HRESULT hr = CClassRegistry::Instance().UnregisterServerLibrary(Platform::ProgramPath(kIELibrary).string());
  Tell(this, SUCCEEDED(hr) ? "成功卸载IE插件！" : "卸载IE插件未能成功！");
}

void CSetupPluginDlg::OnInstallWordAddin() {
  const HRESULT hr = CClassRegistry::Instance().RegisterServerLibrary(Platform::ProgramPath(kWordLibrary).string());
  const bool done = SUCCEEDED(hr);
  // Start-up registers the add-in again only while the shared value says it
  // is installed: it is set only once the registration worked.
  if (done) SetWordInstalled(1);
  Tell(this, done ? "成功安装WORD插件！" : "安装WORD插件未能成功！");
}

void CSetupPluginDlg::OnUninstallWordAddin() {
  const HRESULT hr = CClassRegistry::Instance().UnregisterServerLibrary(Platform::ProgramPath(kWordLibrary).string());
  // The flag is cleared only after the library was unregistered, and success is reported only if
  // both steps worked. After a failed removal the flag keeps its value, so it still matches the
  // registration.
  const bool done = SUCCEEDED(hr) && SetWordInstalled(0);
  Tell(this, done ? "成功卸载WORD插件！" : "卸载WORD插件未能成功！");
}
