#include "Folivex/shell/startup/FolivexAppUpdateTasks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <system_error>

#include "FolIO/IImportManage.h"
#include "FolIO/IRows.h"
#include "FolIO/ISqlDatabase.h"
#include "FolIO/ITemplates.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/ISearchSetting.h"
#include "Folivex/core/AuCfgFile.h"
#include "FolIO/DatabaseFileCheck.h"
#include "Folivex/shell/database/FileUtilities.h"
#include "Folivex/ui/ProgramFileLookup.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/FileNames.h"
#include "Platform/MemoryStream.h"
#include "Platform/PrivateProfile.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "SRC/CatchSite.h"
#include "SRC/DomDocument.h"
#include "SRC/TraceLog.h"
#include "SRC/VariantToString.h"
#include "SRC/XmlHelper.h"

namespace FolivexAppUpdateTasks {

namespace {

constexpr const char* kSwiftleafRow = "Swiftleaf";
constexpr const char* kSwiftleafIdRow = "SwiftleafAtUpdID";
constexpr const char* kUpdateTitleValue = "SwiftleafUpdateTitle";
constexpr const char* kFolGatherValue = "FolGather";
// The id the usage-statistics plug-in sends for every installation: the same
// for everyone, so it names no one.
constexpr const char* kGatherUserId = "11826064718225870612";

// The splash pictures of the editions, first found first.
constexpr const char* kSplashPictures[] = {"Private/Face/startup1.bmp", "Private/Face/Welcome.bmp",
                                           "face/Welcome.bmp"};

std::filesystem::path DefaultDatabasePath() { return Platform::DataPath("DB/Reference.fvd"); }

// The engine's open switches a file to WAL and writes into it, so the
// default database is looked at first, as every database the user opens is.
// A file the look refuses stays untouched, with a line in the trace log; one
// with a password cannot be opened without the user.
bool DefaultDatabaseMayBeOpened(const std::filesystem::path& path, const char* method) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const DatabaseFileState state = CDatabaseFileCheck::Examine(path.string());
  if (state.kind != DatabaseFileState::kUsable) {
    TraceLogPrintf(TraceLogLocation{"Folivex", __LINE__, method, TraceLevel::Warning}, "无法打开数据库%s：%s",
                   path.c_str(), state.reason.c_str());
    return false;
  }
  return state.password.empty();
}

CatchSite SiteOf(int line, const char* method, bool logOnly) {
  return CatchSite{TraceLogLocation{"Folivex", line, method, TraceLevel::Exception}, nullptr, logOnly};
}

SqlConnection ConnectionOf(IUserTable* database) {
  CComPtr<IUnknown> connection;
  ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
  return SqlConnection(connection.Get());
}

std::string SysinfoText(IUserTable* database, const char* key, int column) {
  std::string text;
  ThrowIfFailed(database->GetSysinfoText(key, column, &text), IUserTable::kIID);
  return text;
}

std::string NamedValue(IUserTable* database, const char* name) {
  std::string value;
  ThrowIfFailed(database->GetNamedValue(name, &value), IUserTable::kIID);
  return value;
}

std::string Trim(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A UPID as stored in "SwiftleafAtUpdID": a positive whole number, or
// nothing. Anything else (a database from elsewhere may hold any text) is
// not a slot's row.
std::optional<std::int64_t> SlotUpid(IUserTable* database, int slot) {
  const std::string text = SysinfoText(database, kSwiftleafIdRow, slot);
  std::int64_t upid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), upid);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || upid <= 0) return std::nullopt;
  return upid;
}

// Whether the slot names a live alert-subscription row.
std::optional<std::int64_t> SlotRow(IUserTable* database, const SqlConnection& sql, int slot) {
  if (slot < 0 || slot >= kSwiftleafSlots) return std::nullopt;
  const std::optional<std::int64_t> upid = SlotUpid(database, slot);
  if (!upid) return std::nullopt;
  const std::string count =
      sql.Scalar("SELECT count(*) FROM AutoUpdate Where UPID=? AND TYPE LIKE ?", {Variant(*upid), Variant(kSwiftleafPluginId)});
  if (count.empty() || count == "0") return std::nullopt;
  return upid;
}

std::filesystem::path FindSplashPicture() {
  std::error_code error;
  for (const char* name : kSplashPictures)
    if (const std::filesystem::path path = FindProgramFile(name); std::filesystem::is_regular_file(path, error))
      return path;
  return {};
}

void RegisterDefaultDatabase() {
  RegisterAuCfgDatabase(Platform::SettingsPath("AuCfg.xml"), DefaultDatabasePath().string());
}

using SettingValues = std::vector<std::pair<const char*, std::string>>;

// Makes a task of the plug-in through a private import manager, fills its
// search setting and stores it as a new AutoUpdate row. The row's UPID, or
// nothing when the engine did not store it.
std::optional<std::string> AppendTaskRow(IUserTable* database, const char* pluginId, const std::string& title,
                                         const SettingValues& values) {
  const std::string programFolder = Platform::GetProgramFolder().string();
  CComPtr<ITemplates> templates;
  ThrowIfFailed(CreateInstance(CLSID_Templates, &templates), ITemplates::kIID);
  ThrowIfFailed(templates->Load(Variant(Platform::UserCopyOf("Template.xml").ForReading().string())), ITemplates::kIID);
  CComPtr<IImportManage> manage;
  ThrowIfFailed(CreateInstance(CLSID_ImportManage, &manage), IImportManage::kIID);
  ThrowIfFailed(manage->SetProgramFolder(programFolder), IImportManage::kIID);
  ThrowIfFailed(manage->SetTemplates(templates.Get()), IImportManage::kIID);

  CComPtr<IPluginTask> task;
  ThrowIfFailed(manage->CreateTask(Variant(pluginId), database, &task), IImportManage::kIID);
  CComPtr<IUnknown> held;
  ThrowIfFailed(task->GetSearchSetting(&held), IPluginTask::kIID);
  if (const CComQIPtr<ISearchSetting> setting(held.Get()); setting) {
    for (const auto& [name, value] : values) {
      const Variant text(value);
      ThrowIfFailed(setting->SetValue(name, &text), ISearchSetting::kIID);
    }
  }
  const CComPtr<CMemoryStream> stream = CMemoryStream::Create();
  ThrowIfFailed(task->SavePolicy(stream.Get()), IPluginTask::kIID);

  CComPtr<IAutoUpdateRow> row;
  ThrowIfFailed(database->NewAutoUpdateRow(&row), IUserTable::kIID);
  ThrowIfFailed(row->PutField(1, Variant(pluginId)), IAutoUpdateRow::kIID);
  ThrowIfFailed(row->PutField(2, Variant(title)), IAutoUpdateRow::kIID);
  ThrowIfFailed(row->PutField(5, Variant::Integer(VT_INT, 1)), IAutoUpdateRow::kIID);
  ThrowIfFailed(row->PutField(6, Variant(stream->Bytes())), IAutoUpdateRow::kIID);
  if (row->Save() != S_OK) return std::nullopt;
  Variant upid;
  ThrowIfFailed(row->GetField(0, &upid), IAutoUpdateRow::kIID);
  return VariantToString(upid);
}

}  // namespace

std::vector<std::string> ReadSwiftleafList(IUserTable* database) {
  std::vector<std::string> list;
  for (int slot = 0; slot < kSwiftleafSlots; ++slot) {
    std::string url = SysinfoText(database, kSwiftleafRow, slot);
    if (url.empty()) break;
    list.push_back(std::move(url));
  }
  return list;
}

int SyncSwiftleafSubscriptions(IUserTable* database) {
  if (!database) return 0;
  std::vector<std::string> list = ReadSwiftleafList(database);
  const std::filesystem::path configPath = Platform::ProgramPath("SwiftleafConfig.xml");
  std::error_code error;
  if (!std::filesystem::is_regular_file(configPath, error)) return 0;
  CDomDocument config;
  if (!config.Load(configPath)) return 0;
  const std::filesystem::path picture = FindSplashPicture();
  if (picture.empty()) return 0;
  const std::string md5 = Upper(GetFileMD5(picture.string()));
  if (md5.empty()) return 0;
  const std::string edition = "/config/versionList/version[@versionMd5=" + XPathLiteral(md5) + "]";
  // A URL that cannot stand in an XML file (a control character) is listed
  // in no configuration.
  const auto listedNode = [&](const std::string& folderUrl) {
    if (!IsXmlText(folderUrl)) return CDomNode();
    return config.SelectSingleNode(edition + "/swiftleaf[@folderUrl=" + XPathLiteral(folderUrl) + "]");
  };

  // Deleting a slot moves the later ones down, so the next entry takes the
  // same position; a slot that could not be deleted keeps its place, and
  // the list is read again so that positions stay slots.
  for (std::size_t i = 0; i < list.size();) {
    if (!listedNode(list[i]).IsNull()) {
      ++i;
    } else if (DelSwiftleafTask(database, static_cast<int>(i)) == 1) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      list = ReadSwiftleafList(database);
      ++i;
    }
  }

  const std::string titled = NamedValue(database, kUpdateTitleValue);
  if (titled.empty() || titled == "0") {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (const CDomNode node = listedNode(list[i]); !node.IsNull())
        ModifySwiftleafTitle(database, static_cast<int>(i), node.GetAttribute("caption").GetWideText());
    ThrowIfFailed(database->SetNamedValue(kUpdateTitleValue, "1"), IUserTable::kIID);
  }

  bool appended = false;
  const CDomNodeList offered =
      config.SelectNodes("/config/versionList/version[@versionMd5=" + XPathLiteral(md5) + " and @append='true']/swiftleaf");
  for (long i = 0; i < offered.GetLength() && list.size() < static_cast<std::size_t>(kSwiftleafSlots); ++i) {
    const CDomNode node = offered.GetItem(i);
    const std::string folderUrl = Trim(node.GetAttribute("folderUrl").GetWideText());
    if (std::find(list.begin(), list.end(), folderUrl) != list.end()) continue;
    const int result = AppendSwiftleafTask(database, node.GetAttribute("swiftleafId").GetWideText(),
                                           node.GetAttribute("caption").GetWideText(), folderUrl,
                                           Trim(node.GetAttribute("fileUrl").GetWideText()), static_cast<int>(list.size()));
    if (result == 1) {
      list.push_back(folderUrl);
      appended = true;
    } else {
      list = ReadSwiftleafList(database);
    }
  }
  if (appended) RegisterDefaultDatabase();
  return 1;
}

int AppendSwiftleafTask(IUserTable* database, const std::string& swiftleafId, const std::string& caption,
                        const std::string& folderUrl, const std::string& fileUrl, int slot) {
  if (!database || slot < 0 || slot >= kSwiftleafSlots) return 0;
  return CatchAtSite(
      SiteOf(__LINE__, "CFolivexApp::AppendSwiftleafTask", true),
      [&] {
        const SqlConnection sql = ConnectionOf(database);
        SqlTransaction transaction(sql);
        const std::optional<std::string> upid =
            AppendTaskRow(database, kSwiftleafPluginId, caption,
                          {{"VersionId", swiftleafId}, {"FolderUrl", folderUrl}, {"FileUrl", fileUrl}, {"LastTime", ""}});
        if (!upid) return 0;
        ThrowIfFailed(database->SetSysinfoText(kSwiftleafRow, slot, folderUrl), IUserTable::kIID);
        ThrowIfFailed(database->SetSysinfoText(kSwiftleafIdRow, slot, *upid), IUserTable::kIID);
        ThrowIfFailed(database->SetNamedValue(kUpdateTitleValue, "1"), IUserTable::kIID);
        transaction.Commit();
        return 1;
      },
      0);
}

int ModifySwiftleafTitle(IUserTable* database, int slot, const std::string& title) {
  if (!database || title.empty()) return 0;
  return CatchAtSite(
      SiteOf(__LINE__, "CFolivexApp::ModifySwiftleafTitle", false),
      [&] {
        const SqlConnection sql = ConnectionOf(database);
        const std::optional<std::int64_t> upid = SlotRow(database, sql, slot);
        if (!upid) return 0;
        sql.Execute("Update AutoUpdate SET Title=? WHERE UPID=?", {Variant(title), Variant(*upid)});
        return 1;
      },
      0);
}

int DelSwiftleafTask(IUserTable* database, int slot) {
  if (!database) return 0;
  return CatchAtSite(
      SiteOf(__LINE__, "CFolivexApp::DelSwiftleafTask", false),
      [&] {
        const SqlConnection sql = ConnectionOf(database);
        const std::optional<std::int64_t> upid = SlotRow(database, sql, slot);
        if (!upid) return 0;
        SqlTransaction transaction(sql);
        sql.Execute("DELETE FROM AutoUpdate Where UPID=?", {Variant(*upid)});
        for (int column = slot; column < kSwiftleafSlots - 1; ++column) {
          for (const char* key : {kSwiftleafRow, kSwiftleafIdRow})
            ThrowIfFailed(database->SetSysinfoText(key, column, SysinfoText(database, key, column + 1)),
                          IUserTable::kIID);
        }
        for (const char* key : {kSwiftleafRow, kSwiftleafIdRow})
          ThrowIfFailed(database->SetSysinfoText(key, kSwiftleafSlots - 1, ""), IUserTable::kIID);
        transaction.Commit();
        return 1;
      },
      0);
}

int AppendFolGatherTask(IUserTable* database, const std::string& versionId, const std::string& serverUrl,
                        const std::string& literatureReadUrl, const std::string& searchHistoryUrl,
                        const std::string& fullReferUrl) {
  if (!database) return 0;
  return CatchAtSite(
      SiteOf(__LINE__, "CFolivexApp::AppendFolGatherTask", true),
      [&] {
        const SqlConnection sql = ConnectionOf(database);
        SqlTransaction transaction(sql);
        const std::optional<std::string> upid =
            AppendTaskRow(database, kFolGatherPluginId, "使用统计",
                          {{"VersionId", versionId},
                           {"LastTime", ""},
                           {"ServerUrl", serverUrl},
                           {"LiteratureReadUrl", literatureReadUrl},
                           {"SearchHistoryUrl", searchHistoryUrl},
                           {"FullReferUrl", fullReferUrl}});
        if (!upid) return 0;
        ThrowIfFailed(database->SetNamedValue(kFolGatherValue, "1"), IUserTable::kIID);
        transaction.Commit();
        return 1;
      },
      0);
}

int RegisterFolGatherTask(IUserTable* database) {
  if (!database) return 0;
  if (!NamedValue(database, kFolGatherValue).empty()) return 1;
  // Listed only once the row exists: a server with nothing to run for the
  // database need not serve it.
  if (AppendFolGatherTask(database, "", "", "", "", "") == 1) RegisterDefaultDatabase();
  return 1;
}

int PrepareDefaultDatabase() {
  const std::filesystem::path path = DefaultDatabasePath();
  if (!DefaultDatabaseMayBeOpened(path, "CFolivexApp::Init")) return 0;
  return CatchAtSite(
      SiteOf(__LINE__, "CFolivexApp::Init", true),
      [&] {
        CComPtr<IUserTable> database;
        ThrowIfFailed(CreateInstance(CLSID_UserTable, &database), IUserTable::kIID);
        ThrowIfFailed(database->Open(path.string(), ""), IUserTable::kIID);
        SyncSwiftleafSubscriptions(database.Get());
        RegisterFolGatherTask(database.Get());
        return 1;
      },
      0);
}

int StartGatherTask(const GatherContext& context) {
  return CatchAtSite(
      SiteOf(__LINE__, "CFolivexApp::StartGatherTask", true),
      [&] {
        const std::filesystem::path defaultPath = DefaultDatabasePath();
        CComPtr<IUserTable> database;
        if (context.openDatabase) {
          std::string openPath;
          ThrowIfFailed(ConnectionOf(context.openDatabase.Get())->GetFileName(&openPath), ISqlDatabase::kIID);
          if (Platform::SameFileName(openPath, defaultPath.string())) database = context.openDatabase;
        }
        if (!database) {
          if (!DefaultDatabaseMayBeOpened(defaultPath, "CFolivexApp::StartGatherTask")) return 0;
          ThrowIfFailed(CreateInstance(CLSID_UserTable, &database), IUserTable::kIID);
          ThrowIfFailed(database->Open(defaultPath.string(), ""), IUserTable::kIID);
        }

        std::set<std::int64_t> upids;
        ConnectionOf(database.Get())
            .ForEach("SELECT UPID FROM AutoUpdate Where TYPE LIKE ?", {Variant(kFolGatherPluginId)},
                     [&upids](int, const char* const* values, const int*) {
                       if (values[0]) upids.insert(std::strtoll(values[0], nullptr, 10));
                       return 1;
                     });
        if (upids.empty()) return 1;

        // The file is the plug-in's to read; whether it could be written is
        // the plug-in's concern too.
        if (!context.userFolder.empty())
          WritePrivateProfileString("Folivex", "UserID", kGatherUserId,
                                    context.userFolder / "Folivex_UserID.ini");
        const CComPtr<IUpdateManager> server = context.getServer ? context.getServer() : nullptr;
        if (!server) return 0;
        CComPtr<IUpdateDB> served;
        ThrowIfFailed(server->FindDB(defaultPath.string(), &served), IUpdateManager::kIID);
        if (!served) ThrowIfFailed(server->AddDB(defaultPath.string(), &served), IUpdateManager::kIID);
        if (!served) return 0;
        CComPtr<IUpdateTaskCollection> tasks;
        ThrowIfFailed(served->get_UpdateTasks(&tasks), IUpdateDB::kIID);
        std::int32_t count = 0;
        ThrowIfFailed(tasks->get_Count(&count), IUpdateTaskCollection::kIID);
        for (std::int32_t i = 0; i < count; ++i) {
          CComPtr<IUpdateTask> task;
          ThrowIfFailed(tasks->get_Item(i, &task), IUpdateTaskCollection::kIID);
          std::int32_t id = 0;
          TaskRunState state = emTRSStopped;
          ThrowIfFailed(task->get_ID(&id), IUpdateTask::kIID);
          ThrowIfFailed(task->get_RunState(&state), IUpdateTask::kIID);
          if (!upids.contains(id) || state != emTRSStopped) continue;
          IUpdateTask* const start[] = {task.Get()};
          ThrowIfFailed(server->UpdateTasks(start, 1), IUpdateManager::kIID);
        }
        return 1;
      },
      0);
}

}  // namespace FolivexAppUpdateTasks
