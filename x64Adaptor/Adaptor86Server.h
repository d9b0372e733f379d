#pragma once
// CAdaptor86Server: WordBridge86 as a server. It takes the bus name
// "org.folivex.WordBridge86" and serves a factory that makes one CAdaptor86
// per call, each at a path of its own, for the caller that asked for it.
//
// Everything runs on the thread that calls Run, one message at a time, as
// the single-threaded apartment of the add-in object expects. Only
// connections of this user may create or call objects, and only
// connections of this user may be named as the objects passed in.
//
// The server ends when its last object is released: by the caller's
// Release, or because the caller left the bus (a word processor that
// crashed must not leave the server behind). A server that nobody asks for
// an object within kFirstObjectWait ends too.

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include <sdbus-c++/TypeTraits.h>

namespace Platform {
class DBusConnection;
}

class CAdaptor86Server {
public:
    // How long a started server waits for its first object: its starter
    // asks at once, so only a starter that went away meanwhile is late.
    static constexpr std::chrono::seconds kFirstObjectWait{10};

    CAdaptor86Server();
    ~CAdaptor86Server();
    CAdaptor86Server(const CAdaptor86Server&) = delete;
    CAdaptor86Server& operator=(const CAdaptor86Server&) = delete;

    // Connects to the session bus, publishes the factory and takes the name.
    // False when another server holds it; throws sdbus::Error without a bus.
    bool Start();
    // Serves until the server has no object left.
    void Run();

    class AdaptorObject;
    class Factory;

    // For the served objects.
    std::string CreateAdaptor(const std::string& owner);
    void Release(const std::string& path);
    bool IsOwnUser(const std::string& busName);

private:
    void ReleaseObjectsOf(const std::string& owner);
    void DropReleased();

    std::unique_ptr<Platform::DBusConnection> connection_;
    std::unique_ptr<Factory> factory_;
    std::map<std::string, std::unique_ptr<AdaptorObject>> objects_;
    std::map<std::string, bool> ownUser_;
    sdbus::Slot departureWatch_;
    unsigned nextId_ = 1;
    bool hadObject_ = false;
};
