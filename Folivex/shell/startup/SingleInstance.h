#pragma once
// CSingleInstance: the named objects that keep a program to one instance per
// user, carry a file name from a second start to the first one and tell a
// starter that a freshly started program is ready. All are named after the
// instance name ("Folivex4.0", and "FolAtUpd2.0" for the auto-update server):
//
//   "<name>__Runing__"       mutex, held by the first instance for its life
//   "<name>__Mapping__"      1024 bytes of shared memory, zero-filled when made
//   "<name>__StartRuning__"  event, made by a starter that waits for readiness
//
// Layout of the mapping, read by other builds of the programs as well:
//   offset 0, 4 bytes     the first instance's main frame handle (a 32-bit
//                         number, little-endian), 0 until the frame exists
//   offset 4, 1020 bytes  the handed file name, UTF-16LE with a terminating
//                         zero; a name whose zero does not fit arrives cut
//                         to 510 code units
//
// The first instance's window lives in another process, where a handle
// cannot be posted to: a second instance reaches it through the first
// instance's automation service (IFirstInstance).
//
// A crashed first instance lets go of its objects with its process, so the
// next start becomes the first one.

#include "Platform/KernelObjects.h"
#include "Platform/WindowMessages.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The auto-update server's instance name.
inline constexpr const char* kUpdateServerInstance = "FolAtUpd2.0";

// How a second instance reaches the first instance's main frame.
class IFirstInstance {
public:
    virtual ~IFirstInstance() = default;
    // Restores the frame when it is minimised and brings it to the front,
    // without waiting for it.
    virtual void Activate(std::uint32_t window) = 0;
    // Posts WM_OPEN_HANDED_FILE to the frame; false when it did not arrive.
    virtual bool PostOpenHandedFile(std::uint32_t window) = 0;
};

// The first instance of the main program on the session bus (its
// automation service), reached when first needed.
std::shared_ptr<IFirstInstance> ConnectFirstFolivex();

class CSingleInstance {
public:
    // The mapping's size and where the handed name starts in it.
    static constexpr std::size_t kMappingSize = 1024;
    static constexpr std::size_t kNameOffset = 4;

    explicit CSingleInstance(std::string instanceName, std::shared_ptr<IFirstInstance> firstInstance = {});
    // Closes the mutex, then the mapping.
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // True when this process is the first instance: it holds the mutex and a
    // zero-filled mapping (or none, when the mapping cannot be made). False
    // when another instance runs: the mapping is opened for a file name and,
    // with `activate`, the first instance's frame comes to the front.
    bool Create(bool activate);
    bool IsFirstInstance() const { return first_; }

    // Sets the start event when a starter waits for it.
    void SignalStarted();

    // Copies a file name behind the window handle; nothing without a mapping.
    void WriteHandedFile(const std::string& fileName);
    // The name stored behind the window handle; empty without a mapping.
    std::string ReadHandedFile() const;

    // The first instance's main frame, written when the frame exists.
    void SetWindowHandle(HWND window);
    std::uint32_t GetWindowHandle() const;

    // Posts WM_OPEN_HANDED_FILE to the window whose handle stands in the
    // mapping: in this process when it is the first instance, else through
    // the first instance. False when there is no window to post to or the
    // post did not arrive.
    bool PostOpenHandedFile();

private:
    bool HasView() const;

    std::string name_;
    std::shared_ptr<IFirstInstance> firstInstance_;
    Platform::CNamedMutex mutex_;
    Platform::CFileMapping mapping_;
    bool first_ = false;
};

// True when an instance of that name runs (its mutex exists).
bool IsInstanceRunning(const std::string& instanceName);

// Starts the program with its arguments (no shell) and waits until it sets
// the start event of the instance name; true when it did within the
// time-out. A program that never reports keeps running.
bool StartInstanceAndWait(const std::string& instanceName, const std::filesystem::path& program,
                          const std::vector<std::string>& arguments, std::chrono::milliseconds timeout);
