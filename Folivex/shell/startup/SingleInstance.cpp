/*
 * Decides through a named mutex whether this process is the first of its name, and passes a window
 * handle and a file name between processes in a small shared mapping. Create comes first: it sets
 * the role and opens the mapping, without which the reads give 0 or an empty name and the writes
 * do nothing. A handover is WriteHandedFile, then PostOpenHandedFile, so that the name is in place
 * before the message asks for it. The message needs a handle stored earlier by SetWindowHandle.
 */
#include "Folivex/shell/startup/SingleInstance.h"

#include "Folivex/core/FvManagerServer.h"
#include "Folivex/core/FvManager_proxy.h"
#include "Folivex/core/PrivateMessages.h"
#include "Platform/DBusConnection.h"
#include "Platform/Process.h"
#include "Platform/TextCodec.h"

#include <algorithm>
#include <cstring>

namespace {

namespace Bus = org::folivex::Folivex;

// 1024 - 4 = 1020 bytes, room for 510 UTF-16 code units.
constexpr std::size_t kNameBytes = CSingleInstance::kMappingSize - CSingleInstance::kNameOffset;

std::string MutexName(const std::string& instance) { return instance + "__Runing__"; }
std::string MappingName(const std::string& instance) { return instance + "__Mapping__"; }
std::string StartEventName(const std::string& instance) { return instance + "__StartRuning__"; }

// The first half of a surrogate pair, which means nothing without the second half.
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// The first instance of the main program through its automation service.
class FolivexOnBus final : public IFirstInstance {
public:
    // The window number is not used: the call carries only a zero. Proxy() is called inside the
    // try, so a failed connection is swallowed like a failed call.
    void Activate(std::uint32_t) override
    {
        try {
            Proxy().callMethod("ActiveFolivex")
                .onInterface(Bus::IFvManager_proxy::INTERFACE_NAME)
                .withArguments(std::int32_t{0})
                .dontExpectReply();
        } catch (const sdbus::Error&) {
            // A first instance without its service (still starting, or its
            // bus gone) stays where it is.
        }
    }

    bool PostOpenHandedFile(std::uint32_t window) override
    {
        try {
            // Unlike Activate, this call waits for the reply, so an error from the other side
            // becomes false.
            Proxy().callMethod("OpenHandedFile").onInterface(Bus::Instance_proxy::INTERFACE_NAME).withArguments(window);
            return true;
        } catch (const sdbus::Error&) {
            return false;
        }
    }

private:
    // Connects on first use. When createProxy throws, proxy_ stays null and the next call tries
    // again with a new connection.
    sdbus::IProxy& Proxy()
    {
        if (!proxy_) {
            connection_ = std::make_unique<Platform::DBusConnection>();
            proxy_ = sdbus::createProxy(connection_->Get(), FvManagerBus::kName, FvManagerBus::kPath);
        }
        return *proxy_;
    }

    // Declared before the proxy that uses it, so that it is destroyed after it.
    std::unique_ptr<Platform::DBusConnection> connection_;
    std::unique_ptr<sdbus::IProxy> proxy_;
};

} // namespace

std::shared_ptr<IFirstInstance> ConnectFirstFolivex() { return std::make_shared<FolivexOnBus>(); }

CSingleInstance::CSingleInstance(std::string instanceName, std::shared_ptr<IFirstInstance> firstInstance)
    : name_(std::move(instanceName)), firstInstance_(std::move(firstInstance))
{
}

CSingleInstance::~CSingleInstance()
{
    mutex_.Close();
    mapping_.Close();
}

bool CSingleInstance::Create(bool activate)
{
    // A mutex that cannot be made at all does not keep the program from
    // running: it runs as the first instance, without the mark.
    if (mutex_.Create(MutexName(name_)) && mutex_.AlreadyExisted()) {
        // A second instance keeps no hold on the mutex, whose existence is what marks a running
        // first instance.
        mutex_.Close();
        // Opening stands first in the condition, so the mapping is there for WriteHandedFile even
        // when activate is false.
        if (mapping_.Open(MappingName(name_)) && activate && HasView()) {
            const std::uint32_t window = GetWindowHandle();
            if (window != 0 && firstInstance_)
                firstInstance_->Activate(window);
        }
        first_ = false;
        return false;
    }
    // Zeroes mean no window yet and an empty name to the readers.
    if (mapping_.Create(MappingName(name_), kMappingSize) && HasView())
        std::memset(mapping_.Data(), 0, kMappingSize);
    first_ = true;
    return true;
}

void CSingleInstance::SignalStarted()
{
    // Opened, not created: without a waiting starter nothing happens.
    Platform::CNamedEvent started;
    if (started.Open(StartEventName(name_)))
        started.Set();
}

bool CSingleInstance::HasView() const { return mapping_.Data() && mapping_.Size() >= kMappingSize; }

void CSingleInstance::WriteHandedFile(const std::string& fileName)
{
    if (!HasView())
        return;
    const std::u16string units = Platform::Utf8ToUtf16(fileName);
    // The terminating zero goes with the name when it fits.
    const std::size_t bytes = std::min((units.size() + 1) * 2, kNameBytes);
    unsigned char* target = mapping_.Data() + kNameOffset;
    for (std::size_t i = 0; i < bytes / 2; ++i) {
        const char16_t unit = i < units.size() ? units[i] : u'\0';
        target[2 * i] = static_cast<unsigned char>(unit & 0xFF);
        target[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
}

std::string CSingleInstance::ReadHandedFile() const
{
    if (!HasView())
        return {};
    const unsigned char* source = mapping_.Data() + kNameOffset;
    std::u16string units;
    // The bound ends the loop for a name that fills the space and has no terminating zero.
    for (std::size_t i = 0; i < kNameBytes / 2; ++i) {
        const char16_t unit = static_cast<char16_t>(source[2 * i] | (source[2 * i + 1] << 8));
        if (unit == u'\0')
            break;
        units.push_back(unit);
    }
    // A name cut at the end of the mapping may end in half a character.
    if (!units.empty() && IsHighSurrogate(units.back()))
        units.pop_back();
    return Platform::Utf16ToUtf8(units);
}

void CSingleInstance::SetWindowHandle(HWND window)
{
    if (!HasView())
        return;
    // Stored low byte first whatever the machine's order: 0x01020304 becomes 04 03 02 01.
    const auto value = static_cast<std::uint32_t>(window.Id());
    for (std::size_t i = 0; i < 4; ++i)
        mapping_.Data()[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t CSingleInstance::GetWindowHandle() const
{
    if (!HasView())
        return 0;
    std::uint32_t value = 0;
    // Widened before the shift: a top byte of 0x80 or more would otherwise reach the sign bit of
    // an int.
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(mapping_.Data()[i]) << (8 * i);
    return value;
}

bool CSingleInstance::PostOpenHandedFile()
{
    const std::uint32_t window = GetWindowHandle();
    if (window == 0)
        return false;
    // The handle can be posted to directly only in the process that owns the window.
    if (first_)
        return PostMessage(HWND(window), WM_OPEN_HANDED_FILE, 0, 0);
    return firstInstance_ && firstInstance_->PostOpenHandedFile(window);
}

bool IsInstanceRunning(const std::string& instanceName)
{
    // Opened, not created, so that asking does not itself take the name.
    Platform::CNamedMutex mutex;
    return mutex.Open(MutexName(instanceName));
}

bool StartInstanceAndWait(const std::string& instanceName, const std::filesystem::path& program,
                          const std::vector<std::string>& arguments, std::chrono::milliseconds timeout)
{
    Platform::CNamedEvent started;
    // The event must exist before the program starts, or a quick one would find nothing to set in
    // SignalStarted.
    if (!started.Create(StartEventName(instanceName)))
        return false;
    Platform::CProcess process;
    if (!process.Start(program, arguments))
        return false;
    return started.Wait(timeout);
}
