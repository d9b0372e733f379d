/*
 * Sends a command in two steps: the shared memory yields a handle, and the handle yields a D-Bus
 * proxy that carries the call. Send picks the retry rule for the code and passes on to Call, which
 * reads the words again and asks ObjectFromLresult for a new proxy on each try. Every proxy owns
 * its connection, so nothing is kept from one try to the next. An sdbus error turns into E_FAIL,
 * which Call treats as a failed try.
 */
#include "SRC/WordAddinChannel.h"

#include <cstring>
#include <memory>
#include <string>

#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include "Platform/ComObject.h"
#include "Platform/DBusConnection.h"
#include "SRC/SharedMemory.h"

namespace {

// The add-in's object through a proxy of our own connection; each call is
// synchronous, as the senders expect.
class CFvCall4Proxy final : public CComObjectRoot<IFvCall4> {
 public:
  CFvCall4Proxy(std::unique_ptr<Platform::DBusConnection> connection, const std::string& busName)
      : connection_(std::move(connection)),
        proxy_(sdbus::createProxy(connection_->Get(), busName, WordAddinChannel::kObjectPath)) {}

  HRESULT CallCommand(std::int32_t code, const Variant& value) override {
    sdbus::Variant argument;
    // Only VT_UI4 and VT_I4 cross the bus, each as a variant of its own 32-bit type; other types
    // are refused before a message is sent.
    switch (value.Type()) {
      case VT_UI4:
        argument = sdbus::Variant(static_cast<std::uint32_t>(value.UIntValue()));
        break;
      case VT_I4:
        argument = sdbus::Variant(static_cast<std::int32_t>(value.IntValue()));
        break;
      default:
        return E_INVALIDARG;
    }
    try {
      std::int32_t result = E_FAIL;
      proxy_->callMethod("CallCommand")
          .onInterface(WordAddinChannel::kInterface)
          .withArguments(code, argument)
          .storeResultsTo(result);
      // This is the add-in's own answer, so a failing one costs Call a try just as a bus error
      // does.
      return static_cast<HRESULT>(result);
    } catch (const sdbus::Error&) {
      return E_FAIL;
    }
  }

 private:
  // Must stay declared before proxy_: members are built in this order and destroyed in reverse,
  // and the proxy needs the connection at both ends.
  std::unique_ptr<Platform::DBusConnection> connection_;
  std::unique_ptr<sdbus::IProxy> proxy_;
};

// Whether the connection that owns the name belongs to the process and to
// this user.
bool IsServedBy(Platform::DBusConnection& connection, const std::string& busName, std::uint32_t pid) {
  // The bus daemon is asked, so the owner of the name does not supply these answers itself.
  auto bus = sdbus::createProxy(connection.Get(), "org.freedesktop.DBus", "/org/freedesktop/DBus");
  std::uint32_t ownerPid = 0;
  std::uint32_t ownerUid = 0;
  bus->callMethod("GetConnectionUnixProcessID")
      .onInterface("org.freedesktop.DBus")
      .withArguments(busName)
      .storeResultsTo(ownerPid);
  bus->callMethod("GetConnectionUnixUser").onInterface("org.freedesktop.DBus").withArguments(busName).storeResultsTo(
      ownerUid);
  return ownerPid == pid && ownerUid == static_cast<std::uint32_t>(getuid());
}

}  // namespace

HRESULT ObjectFromLresult(std::int32_t handle, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IFvCall4::kIID && iid != IUnknown::kIID) return E_NOINTERFACE;
  // Words::Usable lets a negative handle through; it stops here, before the cast to an unsigned
  // process id.
  if (handle <= 0) return E_INVALIDARG;
  try {
    auto connection = std::make_unique<Platform::DBusConnection>();
    const std::string busName = WordAddinChannel::kBusNamePrefix + std::to_string(handle);
    if (!connection->HasOwner(busName) || !IsServedBy(*connection, busName, static_cast<std::uint32_t>(handle)))
      return E_FAIL;
    CComPtr<IFvCall4> proxy = MakeComObject<CFvCall4Proxy>(std::move(connection), busName);
    *object = proxy.Detach();
    return S_OK;
  } catch (const sdbus::Error&) {
    return E_FAIL;
  }
}

namespace WordAddinChannel {

std::optional<Words> ReadWords(const unsigned char* view, std::size_t size) {
  if (!view || size < 12) return std::nullopt;
  Words words;
  std::memcpy(&words.validity, view, 4);
  std::memcpy(&words.count, view + 4, 4);
  std::memcpy(&words.handle, view + 8, 4);
  return words;
}

bool IsOpen() {
  CSharedMemory memory(kName);
  return memory.Open(false);
}

CallResult Call(std::int32_t code, const Variant& value, bool retry) {
  CSharedMemory memory(kName);
  if (!memory.Open(false)) return CallResult::kNoChannel;
  const std::optional<Words> first = ReadWords(memory.View(), memory.Size());
  // Read once, so a count rewritten later does not change the loop: with retry, 3 gives up to
  // three tries and 0 gives none, hence kFailed.
  const int tries = retry && first ? first->count : 1;
  for (int i = 0; i < tries; ++i) {
    // The add-in may rewrite its words between tries.
    const std::optional<Words> words = ReadWords(memory.View(), memory.Size());
    if (!words || !words->Usable()) continue;
    CComPtr<IFvCall4> object;
    if (FAILED(ObjectFromLresult(words->handle, IFvCall4::kIID, reinterpret_cast<void**>(&object))) || !object)
      continue;
    if (SUCCEEDED(object->CallCommand(code, value))) return CallResult::kDone;
  }
  return CallResult::kFailed;
}

bool RetriesCode(std::int32_t code) { return code == kFormatsChanged || code == kTypesChanged; }

CallResult Send(std::int32_t code, const Variant& value) { return Call(code, value, RetriesCode(code)); }

}  // namespace WordAddinChannel
