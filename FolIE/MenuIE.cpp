/*
 * Carries out the capture commands: a page or its selection is packed into a file or into a
 * database record, or its plain text is handed to the import machinery. Each public command
 * rejects a null page and runs its body under CatchFailure, so an exception becomes an error text
 * and E_FAIL instead of reaching the caller. The database commands share one sequence: get the
 * settings, find a database, pick the remembered folder, store, remember the folder, then notify
 * the running main program. Packing goes through the host's wait box when there is a host and runs
 * directly on the calling thread otherwise.
 */
#include "FolIE/MenuIE.h"

#include "FolIE/HtmlSnapshot.h"
#include "FolIE/IHtmlPage.h"
#include "FolIE/NetSaveDlg.h"
#include "FolIE/SaveHelpers.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ILIFolder.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/ISharedSettings.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/IUserTable.h"
#include "FolIO/plugin/IPlugin.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/DBusConnection.h"
#include "Platform/KernelObjects.h"
#include "Platform/MemoryStream.h"
#include "Platform/MessageWindow.h"
#include "Platform/TextCodec.h"
#include "SRC/CatchSite.h"
#include "SRC/ParseURL.h"

#include <sdbus-c++/sdbus-c++.h>

#include <wx/filedlg.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// Names of the settings that hold the id of the folder last used, one for clips and one for text
// imports, so the two commands remember their folders separately.
constexpr const char* kNetSaveFolder = "_IE_NetSave_Folder_";
constexpr const char* kNetImportFolder = "_IE_NetImport_Folder_";
constexpr std::int32_t kDefaultSaveFolder = 4;
constexpr std::int32_t kDefaultImportFolder = 2;
// The literature page and its virtual folder of the last import.
constexpr std::uint32_t kLastImportFolder = 51;
// The pack as a copy the engine keeps, and a link.
constexpr std::int32_t kPackKind = 0x8001;
constexpr std::int32_t kLinkKind = 3;

// Gives an empty string for an address that does not parse; callers use it as a substitute for a
// missing title and have to cope with that.
std::string HostOf(const std::string& location) {
  CParseURL url;
  return url.Parse(location) ? url.GetServer() : std::string();
}

CComPtr<ISharedSettings> Settings() {
  CComPtr<ISharedSettings> settings;
  ThrowIfFailed(CreateInstance(CLSID_SharedSettings, &settings), ISharedSettings::kIID);
  return settings;
}

// Tells the running main program that records were stored into the folder
// (its literature page shows them as after any import) and, for a clip,
// to show the literature page's folder of the last import; a program that
// does not run is not started for it. The calls expect no answer: the
// capture runs on the user-interface thread of a browser view, which is the
// main program's own when it captures, and the program answers its bus calls
// on that thread.
void TellProgramRecordsStored(std::int32_t folderId, bool showLastImport) {
  // The named mutex serves only as a sign that the main program runs: if it cannot be opened,
  // nothing is sent and no bus connection is made.
  Platform::CNamedMutex running;
  if (!running.Open("Folivex4.0__Runing__")) return;
  try {
    Platform::DBusConnection connection;
    const auto proxy = sdbus::createProxy(connection.Get(), "org.folivex.Folivex", "/org/folivex/Folivex/FvManager");
    constexpr const char* kInterface = "org.folivex.Folivex.IFvManager";
    auto refresh = proxy->createMethodCall(kInterface, "RefreshFolder");
    // The cast fixes the type on the wire: D-Bus arguments carry their signature, so a signed
    // value here would make a different call.
    refresh << static_cast<std::uint32_t>(folderId);
    refresh.dontExpectReply();
    proxy->callMethod(refresh);
    if (!showLastImport) return;
    // The tab page is selected before the folder, so that the folder selection finds the
    // literature page in front.
    auto page = proxy->createMethodCall(kInterface, "SelectTabPage");
    page << sdbus::Variant(std::int32_t{0});
    page.dontExpectReply();
    proxy->callMethod(page);
    auto folder = proxy->createMethodCall(kInterface, "SelectFolder");
    folder << kLastImportFolder << std::uint32_t{0} << true;
    folder.dontExpectReply();
    proxy->callMethod(folder);
  } catch (const sdbus::Error&) {
    // Nothing is told when the program cannot be reached: the clip is stored.
  }
}

// The private copy of an imported text, when the user's setting asks for
// one: the user's temporary folder's "Folivex", readable by the user only.
void KeepTextCopy(const std::vector<std::uint8_t>& bytes) {
  // The copy is a side product: each failure below ends or skips a step silently, and the import
  // goes on without it.
  if (ReadSaveTempSetting() == 0) return;
  std::error_code code;
  const auto folder = std::filesystem::temp_directory_path(code) / "Folivex";
  std::filesystem::create_directories(folder, code);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, code);
  // mkstemp replaces the six X characters in place, so the pattern needs a writable buffer; the
  // file is created under a name not yet in use.
  std::string pattern = (folder / "~smXXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return;
  // write may accept less than it was given, so the position advances by the number of bytes
  // actually written. 10000 bytes go out as 4096, 4096 and 1808 when no write falls short.
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t block = std::min<std::size_t>(4096, bytes.size() - done);
    const ssize_t written = write(fd, bytes.data() + done, block);
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  close(fd);
}

}  // namespace

// Prefers the database that is open in the program, but takes only its path and opens an object of
// its own on it. The fallback database, in contrast, is used as handed out. Null means that
// neither exists, which callers turn into their "no database" message; a failure on the way
// throws.
CComPtr<IUserTable> FindCaptureDatabase(ISharedSettings* settings) {
  CComPtr<IUnknown> open;
  if (settings->GetOpenDatabase(&open) == S_OK && open) {
    CComPtr<IUserTable> shared;
    ThrowIfFailed(open->QueryInterface(IUserTable::kIID, reinterpret_cast<void**>(&shared)), IUserTable::kIID);
    std::string path;
    ThrowIfFailed(shared->GetFilePath(&path), IUserTable::kIID);
    shared = nullptr;
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database), IUserTable::kIID);
    ThrowIfFailed(database->Open(path, ""), IUserTable::kIID);
    return database;
  }
  CComPtr<IUnknown> fallback;
  if (settings->GetFallbackDatabase(&fallback) == S_OK && fallback) {
    CComPtr<IUserTable> database;
    ThrowIfFailed(fallback->QueryInterface(IUserTable::kIID, reinterpret_cast<void**>(&database)), IUserTable::kIID);
    return database;
  }
  return nullptr;
}

// A remembered id is only a hint: the value may be missing, may not be an integer, or may name a
// folder that this database does not have. Each of these cases ends at the default folder, and
// only a failure to get that one throws.
CComPtr<ILIFolder> RememberedFolder(ISharedSettings* settings, IUserTable* database, const char* name,
                                    std::int32_t defaultFolder) {
  Variant remembered;
  CComPtr<ILIFolder> folder;
  if (SUCCEEDED(settings->GetValue(name, &remembered)) && IsIntegerVariant(remembered.Type()))
    if (database->GetFolder(IntOfVariant(remembered), &folder) != S_OK) folder = nullptr;
  if (!folder) ThrowIfFailed(database->GetFolder(defaultFolder, &folder), IUserTable::kIID);
  return folder;
}

// Tries the title, then the host, then a fixed word. If the title leaves nothing and the address
// does not parse, the result is "page", and the clip's attachment is called "page.kni".
std::string PackFileName(const std::string& title, const std::string& location) {
  std::string name = MakeSaveFileName(title);
  // A title made only of dropped characters would leave a bare ".kni".
  if (name.empty()) name = MakeSaveFileName(HostOf(location));
  return name.empty() ? "page" : name;
}

wxWindow* CMenuIE::Owner() const { return host_ ? host_->Owner() : nullptr; }

// Records the text both for ErrorText and as the thread's error info, and returns E_FAIL so that a
// command can end with "return Fail(...)".
HRESULT CMenuIE::Fail(const std::string& text) {
  errorText_ = text;
  SetErrorInfo(text, "MenuIE");
  return E_FAIL;
}

// The handler the commands pass to CatchFailure: the failure is reported with the command's name
// first, then kept as the error text. Expected refusals, such as a missing database, call Fail
// directly and skip the report.
HRESULT CMenuIE::Caught(const char* function, const std::string& text, int clause) {
  ReportCaughtFailure(CatchSite{TraceLogLocation{__FILE__, __LINE__, function, TraceLevel::Exception}, Owner(), false},
                      text, clause);
  return Fail(text);
}

// `pack` is assigned only after the snapshot succeeded, so on false the caller's vector is
// unchanged. The lambda refers to the arguments and to `pack` by reference, which relies on
// RunWaiting not returning before the work has ended.
bool CMenuIE::Pack(const IHtmlPage& page, bool selection, std::vector<std::uint8_t>& pack) {
  const auto work = [&](const DownloadStopFlag& stop) {
    CHtmlSnapshot snapshot({}, stop);
    auto stream = CMemoryStream::Create();
    if (!snapshot.SnapshotToStream(page, stream.Get(), selection)) return false;
    pack = stream->Bytes();
    return true;
  };
  // Without a host there is no stop button, so the work gets a null stop flag.
  return host_ ? host_->RunWaiting(kWaitText, work) : work(nullptr);
}

// The four save commands differ only in their target and in the flag that limits the pack to the
// selection.
HRESULT CMenuIE::SaveAll(const IHtmlPage* page) { return SaveToFile(page, false); }
HRESULT CMenuIE::SaveSelect(const IHtmlPage* page) { return SaveToFile(page, true); }
HRESULT CMenuIE::SaveAllToDB(const IHtmlPage* page) { return AppendToDB(page, false); }
HRESULT CMenuIE::SaveSelectToDB(const IHtmlPage* page) { return AppendToDB(page, true); }

HRESULT CMenuIE::SaveToFile(const IHtmlPage* page, bool selection) {
  if (!page) return E_INVALIDARG;
  const char* function = selection ? "CMenuIE::SaveSelect" : "CMenuIE::SaveAll";
  return CatchFailure(
      [&]() -> HRESULT {
        std::string title = MakeSaveFileName(page->Title());
        if (title.empty()) title = HostOf(page->Location());
        wxFileDialog dialog(Owner(), wxEmptyString, wxEmptyString, wxString::FromUTF8(title + ".zip"),
                            wxString::FromUTF8("Zip文件 (*.zip)|*.zip|所有文件 (*.*)|*.*"),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK) return S_OK;
        const std::filesystem::path path = dialog.GetPath().utf8_string();
        // The snapshot object exists only inside the work, so its outcome and error text are
        // copied out for the code after the wait. A result of false with an empty text ends
        // without a message.
        bool stored = false;
        std::string failure;
        const auto work = [&](const DownloadStopFlag& stop) {
          CHtmlSnapshot snapshot({}, stop);
          stored = snapshot.Snapshot(*page, path, selection);
          failure = snapshot.ErrorText();
          return stored;
        };
        if (host_)
          host_->RunWaiting(kWaitText, work);
        else
          work(nullptr);
        // A pack that could not be made is the user's to know.
        if (!stored && !failure.empty()) ThrowIfFailed(E_FAIL, failure, "HtmlSnapshot");
        return S_OK;
      },
      [&](const std::string& text, int clause) { return Caught(function, text, clause); });
}

// The new adjunct's interface is not needed afterwards and is released on return. A failure
// throws, which makes StoreClip roll back.
void CMenuIE::AddAttachment(ILIRecord* record, int, const std::string& title, const Variant& data,
                            const std::string& fileName, std::int32_t kind) {
  CComPtr<ILIAdjunct> adjunct;
  ThrowIfFailed(record->AddAdjunct(title, data, fileName, kind, &adjunct), ILIRecord::kIID);
}

// Writes one clip as a record with two attachments, the pack and a link to the page, and returns
// the record's id. The pack is taken by value so that its bytes can be moved into the stream
// instead of being copied.
std::int32_t CMenuIE::StoreClip(IUserTable* database, ILIFolder* folder, const std::string& title,
                                const std::string& url, std::vector<std::uint8_t> pack) {
  CComPtr<IUnknown> connectionObject;
  ThrowIfFailed(database->GetConnection(&connectionObject), IUserTable::kIID);
  CComPtr<ISqlDatabase> connection;
  ThrowIfFailed(connectionObject->QueryInterface(ISqlDatabase::kIID, reinterpret_cast<void**>(&connection)),
                ISqlDatabase::kIID);
  // One transaction: a failure after the record was written takes the
  // record, its attachments and their copied files back with it.
  ThrowIfFailed(connection->BeginTrans(), ISqlDatabase::kIID);
  try {
    // The record is local to the try block, so when something throws it is released before the
    // handler rolls back.
    CComPtr<ILIRecord> record;
    ThrowIfFailed(folder->NewRecord(&record), ILIFolder::kIID);
    ThrowIfFailed(record->PutField(Variant::Integer(VT_INT, 6), Variant(kWebClipType)), ILIRecord::kIID);
    ThrowIfFailed(record->PutField(Variant::Integer(VT_INT, 7), Variant(title)), ILIRecord::kIID);
    // The record is saved before the attachments are added and before its id is read, so those
    // steps work on a stored record.
    ThrowIfFailed(record->Save(), ILIRecord::kIID);
    const CComPtr<IUnknown> stream(CMemoryStream::Create(std::move(pack)).Get());
    AddAttachment(record.Get(), 1, title, Variant(stream), PackFileName(title, url) + ".kni", kPackKind);
    // The address serves both as the link's title and as its data; a link has no file, hence the
    // empty file name.
    AddAttachment(record.Get(), 2, url, Variant(url), std::string(), kLinkKind);
    Variant id;
    ThrowIfFailed(record->GetField(Variant::Integer(VT_INT, 0), &id), ILIRecord::kIID);
    const std::int32_t recordId = IntOfVariant(id);
    // Replaces the list of the last import with this one record: id 17 is stored as "17". It comes
    // before the commit, so a failure here undoes the clip as well.
    ThrowIfFailed(database->SetNamedValue("LastImportIDs", std::to_string(recordId)), IUserTable::kIID);
    // The last step that can throw. A failed commit also lands in the handler below.
    ThrowIfFailed(connection->CommitTrans(), ISqlDatabase::kIID);
    return recordId;
  } catch (...) {
    // The result of the rollback is ignored on purpose of keeping the first failure: the rethrown
    // exception is the one the user gets to see.
    connection->RollbackTrans();
    throw;
  }
}

// Asks first and packs afterwards, so a cancelled dialog costs no fetching. The database is
// written only once the pack is complete in memory, which keeps the transaction clear of the time
// spent on the network.
HRESULT CMenuIE::AppendToDB(const IHtmlPage* page, bool selection) {
  if (!page) return E_INVALIDARG;
  errorText_.clear();
  return CatchFailure(
      [&]() -> HRESULT {
        std::string title = page->Title();
        if (title.empty()) title = HostOf(page->Location());
        const std::string url = page->Location();
        const CComPtr<ISharedSettings> settings = Settings();
        const CComPtr<IUserTable> database = FindCaptureDatabase(settings.Get());
        if (!database) return Fail(kNoDatabaseText);

        CNetSaveDlg dialog(Owner());
        dialog.m_title = title;
        dialog.m_folder = RememberedFolder(settings.Get(), database.Get(), kNetSaveFolder, kDefaultSaveFolder);
        if (dialog.ShowModal() != wxID_OK) return S_FALSE;
        // Folder and title are read back from the dialog because the user may have changed both;
        // the values set before ShowModal were only proposals.
        const CComPtr<ILIFolder> folder = dialog.m_folder;
        title = dialog.m_title;

        std::vector<std::uint8_t> pack;
        if (!Pack(*page, selection, pack)) return S_FALSE;  // stopped: nothing stored
        StoreClip(database.Get(), folder.Get(), title, url, std::move(pack));
        // Reached only after the commit, so a cancelled or failed capture does not change the
        // remembered folder. A failure from here on is reported, but the clip stays stored.
        std::int32_t folderId = 0;
        ThrowIfFailed(folder->GetId(&folderId), ILIFolder::kIID);
        ThrowIfFailed(settings->SetValue(kNetSaveFolder, Variant(static_cast<std::uint32_t>(folderId))),
                      ISharedSettings::kIID);
        TellProgramRecordsStored(folderId, true);
        return S_OK;
      },
      [&](const std::string& text, int clause) { return Caught("CMenuIE::AppendToDB", text, clause); });
}

HRESULT CMenuIE::SaveContent(const IHtmlPage* page) {
  if (!page) return E_INVALIDARG;
  return CatchFailure([&] { return ImportText(page->SelectionText(), kNoSelectionText); },
                      [&](const std::string& text, int clause) { return Caught("CMenuIE::SaveContent", text, clause); });
}

HRESULT CMenuIE::SaveAllContent(const IHtmlPage* page) {
  if (!page) return E_INVALIDARG;
  return CatchFailure(
      [&] { return ImportText(page->InnerText(), kNoContentText); },
      [&](const std::string& text, int clause) { return Caught("CMenuIE::SaveAllContent", text, clause); });
}

// Shared by both text commands, which differ in the text and in the message for an empty one. The
// text goes to an import task as a UTF-16 stream, while the filter is looked up with the original
// UTF-8 string.
HRESULT CMenuIE::ImportText(const std::string& text, const char* emptyText) {
  errorText_.clear();
  if (text.empty()) return Fail(emptyText);
  const CComPtr<ISharedSettings> settings = Settings();
  const CComPtr<IUserTable> database = FindCaptureDatabase(settings.Get());
  if (!database) return Fail(kNoDatabaseText);

  // The stream opens with the little-endian byte-order mark, and each code unit follows low byte
  // first: "A" gives FF FE 41 00. A character outside the basic plane takes two units, so four
  // bytes.
  std::vector<std::uint8_t> bytes{0xFF, 0xFE};
  for (const char16_t c : Platform::Utf8ToUtf16(text)) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  // Has to come before the stream is created, because the bytes are moved out of the vector there.
  KeepTextCopy(bytes);

  CComPtr<IImportManage> manage;
  ThrowIfFailed(CreateInstance(CLSID_ImportManage, &manage), IImportManage::kIID);
  std::string programFolder;
  ThrowIfFailed(settings->GetProgramFolder(&programFolder), ISharedSettings::kIID);
  ThrowIfFailed(manage->SetProgramFolder(programFolder), IImportManage::kIID);
  CComPtr<IPlugin> filter;
  ThrowIfFailed(manage->FindImportFilter(text, &filter), IImportManage::kIID);
  // No matching filter is not a failure here: the task is then created with an empty variant in
  // place of an importer.
  const Variant importer = filter ? Variant::Dispatch(CComPtr<IUnknown>(static_cast<IUnknown*>(filter.Get()))) : Variant();
  CComPtr<IPluginTask> task;
  ThrowIfFailed(manage->CreateTask(importer, database.Get(), &task), IImportManage::kIID);
  ThrowIfFailed(task->SetMode(1), IPluginTask::kIID);
  // The folder is a proposal from the last import; the one the task reports after its run is what
  // gets remembered.
  const CComPtr<ILIFolder> folder = RememberedFolder(settings.Get(), database.Get(), kNetImportFolder, kDefaultImportFolder);
  ThrowIfFailed(task->SetTargetFolder(folder.Get()), IPluginTask::kIID);
  ThrowIfFailed(task->PutValue("__FS_Type", Variant(std::int32_t{3})), IPluginTask::kIID);
  const CComPtr<IUnknown> stream(CMemoryStream::Create(std::move(bytes)).Get());
  ThrowIfFailed(task->PutValue("__FS_Object", Variant(stream)), IPluginTask::kIID);
  ThrowIfFailed(task->RunWithWindow(-1, Platform::MessageWindow::FromWindow(Owner()), 1), IPluginTask::kIID);
  // Remembering is optional: if the task names no target folder, the setting keeps its old value
  // and the import still counts as done.
  CComPtr<ILIFolder> target;
  std::int32_t id = 0;
  if (task->GetTargetFolder(&target) == S_OK && target && SUCCEEDED(target->GetId(&id)))
    ThrowIfFailed(settings->SetValue(kNetImportFolder, Variant(static_cast<std::uint32_t>(id))), ISharedSettings::kIID);
  // The main program is told only when at least one record came in. Unlike after a clip, it just
  // refreshes the folder and does not switch its view.
  std::int32_t imported = 0;
  if (SUCCEEDED(task->GetImportedCount(&imported)) && imported > 0) TellProgramRecordsStored(id, false);
  return S_OK;
}
