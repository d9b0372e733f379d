#pragma once
// The start-up steps that prepare the default database "DB/Reference.fvd"
// for the auto-update server, and the usage-statistics run at close.
//
// Alert subscriptions: the maker's literature-alert service publishes, per
// edition of the program, the subscriptions in "SwiftleafConfig.xml"; an
// edition is known by the MD5 of its splash picture. The database keeps at
// most five subscriptions as slots 0-4: column n of the Sysinfo rows
// "Swiftleaf" (folder URL) and "SwiftleafAtUpdID" (the UPID of its
// AutoUpdate row); slots are dense, the list ends at the first empty one.
// Each start deletes the subscriptions the edition no longer lists, retitles
// them once ("SwiftleafUpdateTitle") and appends those the edition marks
// append="true". Usage statistics: one AutoUpdate row of its plug-in, made
// once ("FolGather"). Whenever a row is made the database is listed in the
// server's "AuCfg.xml".
//
// Both task kinds are rows the server runs through plug-ins of the data
// engine; without a plug-in no row is made and the failure is logged only,
// so an installation without them starts quietly.
//
// Results are 1 (done) and 0 (nothing done or failed), as the start-up
// expects. Values read from the database or the file are bound, never
// spliced into SQL or XPath.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FolIO/IUserTable.h"
#include "Folivex/core/IUpdateManager.h"
#include "Platform/ComPtr.h"

namespace FolivexAppUpdateTasks {

// Plug-in ids of the two task kinds: the rows' TYPE, fixed by the plug-ins.
inline constexpr const char* kSwiftleafPluginId = "{C5996F0F-CE99-4902-B82B-1D30A1797FA1}";
inline constexpr const char* kFolGatherPluginId = "{44FD7DC7-181A-455c-8EB1-B38612B22AD0}";
// The Sysinfo rows have five text columns.
inline constexpr int kSwiftleafSlots = 5;

// The subscriptions in slot order (folder URLs).
std::vector<std::string> ReadSwiftleafList(IUserTable* database);

int SyncSwiftleafSubscriptions(IUserTable* database);
int AppendSwiftleafTask(IUserTable* database, const std::string& swiftleafId, const std::string& caption,
                        const std::string& folderUrl, const std::string& fileUrl, int slot);
int ModifySwiftleafTitle(IUserTable* database, int slot, const std::string& title);
int DelSwiftleafTask(IUserTable* database, int slot);
int AppendFolGatherTask(IUserTable* database, const std::string& versionId, const std::string& serverUrl,
                        const std::string& literatureReadUrl, const std::string& searchHistoryUrl,
                        const std::string& fullReferUrl);
int RegisterFolGatherTask(IUserTable* database);

// The start-up step: opens the default database with an object of its own
// (not the database the user works with) and runs the two steps above on
// it. A failure (a default database with a password, say) is logged; the
// start goes on. 0 without a
// default database or after a failure.
int PrepareDefaultDatabase();

// What the usage-statistics run at close needs of the running program.
struct GatherContext {
  // The open database; may be null.
  CComPtr<IUserTable> openDatabase;
  // The auto-update server as the online-search tree hands it out
  // (starting it); null when it cannot be had.
  std::function<CComPtr<IUpdateManager>()> getServer;
  // Where the user-id file goes: a folder only this user can write.
  std::filesystem::path userFolder;
};

// Asks the server to run the default database's stopped usage-statistics
// tasks now. 1 when it ran through or there was no such task; 0 when the
// database, the tree or the server is missing, or a call failed (logged).
int StartGatherTask(const GatherContext& context);

}  // namespace FolivexAppUpdateTasks
