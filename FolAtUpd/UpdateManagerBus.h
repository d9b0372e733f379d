#pragma once
// Where the auto-update server's manager stands on the user's session bus
// (UpdateManager.xml), for the server and its clients.

#include <cstddef>

namespace UpdateManagerBus {
// The server runs once per user, so its name on the user's bus is fixed.
inline constexpr const char* kName = "org.folivex.FolAtUpd";
inline constexpr const char* kPath = "/org/folivex/FolAtUpd/UpdateManager";
// A failed call answers kErrorPrefix followed by the result code in eight
// upper-case hex digits ("...Error.H80070057").
inline constexpr const char* kErrorPrefix = "org.folivex.FolAtUpd.Error.H";
// The largest search strategy a client may store in a task.
inline constexpr std::size_t kMaxPolicyBytes = 1u << 20;
}  // namespace UpdateManagerBus
