/*
 * Lets the word processor use an adaptor that lives in another process, over D-Bus.
 * ConnectAdaptor86 finds or starts the server, checks whose it is, has it create an adaptor and
 * wraps that in CAdaptor86Proxy, whose interface methods become D-Bus calls. COM objects passed as
 * arguments cannot cross the bus, so they are served on the same connection under their own paths
 * and sent as references. While Call waits for an answer it also handles requests the server makes
 * of those objects.
 */
#include "x64Adaptor/Adaptor86Proxy.h"

#include "Platform/ClassRegistrationFile.h"
#include "Platform/DBusConnection.h"
#include "Platform/Process.h"
#include "x64Adaptor/WordBridge86_adaptor.h"
#include "x64Adaptor/WordBridgeBus.h"

#include <memory>
#include <optional>
#include <tuple>

#include <unistd.h>

namespace Bus = org::folivex::WordBridge86;
using namespace WordBridgeBus;

namespace {

constexpr const char* kServedPathPrefix = "/org/folivex/WordAddin64/Object";

// One passed object, served under a path of its own. Calls from anyone but
// the server are refused.
template<class Interface>
class Served : public sdbus::AdaptorInterfaces<Interface> {
public:
    // server must be the unique bus name, since Target compares it with a message's sender. This
    // code starts no event loop, so requests are handled in Call's loop, when the derived object
    // is complete.
    Served(sdbus::IConnection& connection, const std::string& path, const std::string& server, IDispatch* object)
        : sdbus::AdaptorInterfaces<Interface>(connection, path), server_(server), object_(object)
    {
        this->registerAdaptor();
    }
    ~Served() { this->unregisterAdaptor(); }

protected:
    // The handlers go through here first, so the sender is checked on every request, not once per
    // object. The object is then asked for the interface needed; if it lacks it, the request fails
    // with E_NOINTERFACE as a bus error.
    template<class Wanted>
    CComPtr<Wanted> Target()
    {
        const sdbus::Message* message = this->getObject().getCurrentlyProcessedMessage();
        if (!message || message->getSender() != server_)
            throw BusError(E_ACCESSDENIED);
        CComPtr<Wanted> wanted;
        if (FAILED(object_->QueryInterface(&wanted)) || !wanted)
            throw BusError(E_NOINTERFACE);
        return wanted;
    }
    // Turns a failed HRESULT into a thrown bus error, as these handlers have no result of their
    // own to carry it.
    static void Check(HRESULT hr)
    {
        if (FAILED(hr))
            throw BusError(hr);
    }

private:
    std::string server_;
    CComPtr<IDispatch> object_;
};

class ServedApplication final : public Served<Bus::Application_adaptor> {
public:
    using Served::Served;

private:
    std::string Version() override
    {
        std::string version;
        Check(Target<IWordApplication>()->get_Version(&version));
        return version;
    }
};

class ServedRibbon final : public Served<Bus::RibbonUI_adaptor> {
public:
    using Served::Served;

private:
    void Invalidate() override { Check(Target<IRibbonUI>()->Invalidate()); }
    void InvalidateControl(const std::string& controlId) override
    {
        Check(Target<IRibbonUI>()->InvalidateControl(controlId));
    }
};

class ServedControl final : public Served<Bus::RibbonControl_adaptor> {
public:
    using Served::Served;

private:
    std::string Id() override
    {
        std::string id;
        Check(Target<IRibbonControl>()->get_Id(&id));
        return id;
    }
    std::string Tag() override
    {
        std::string tag;
        Check(Target<IRibbonControl>()->get_Tag(&tag));
        return tag;
    }
};

class CAdaptor86Proxy final : public CComObjectRoot<IAdaptor86, IRibbonExtensibility> {
public:
    // proxy_ is built from the connection_, server_ and path_ members, not the parameters, which
    // have been moved from by then; the members must stay declared in this order.
    CAdaptor86Proxy(std::unique_ptr<Platform::DBusConnection> connection, std::string server, std::string path)
        : connection_(std::move(connection)), server_(std::move(server)), path_(std::move(path)),
          proxy_(sdbus::createProxy(connection_->Get(), server_, path_))
    {
        proxy_->finishRegistration();
    }

    ~CAdaptor86Proxy() override
    {
        try {
            proxy_->callMethod("Release").onInterface(kAdaptorInterface);
        } catch (const sdbus::Error&) {
            // The server is gone already, and the object with it.
        }
        // The served objects and the proxy use the connection, so they go before it.
        application_.reset();
        ribbon_.reset();
        proxy_.reset();
    }

    HRESULT RibbonOnLoad(IDispatch* ribbon) override
    {
        // The new ribbon is served before the call so that the add-in can use it during the call.
        // An earlier one stays served until the assignment below.
        auto served = Serve<ServedRibbon>(ribbon);
        const HRESULT hr = Call("RibbonOnLoad", std::tuple<>(), Reference(served.get()));
        // The add-in may keep the ribbon until it is disconnected.
        ribbon_ = std::move(served);
        return hr;
    }
    HRESULT RibbonLoadImage(const std::string& bstrTag, IRibbonPicture** pImage) override
    {
        if (!pImage)
            return E_POINTER;
        *pImage = nullptr;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint8_t> rgba;
        // Pixels are accepted only at four bytes each: 16 by 16 must bring 1024 bytes. Otherwise
        // *pImage stays null although hr may be a success, so callers must test both.
        const HRESULT hr = Call("RibbonLoadImage", std::tie(width, height, rgba), bstrTag);
        if (SUCCEEDED(hr) && width > 0 && height > 0 &&
            rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
            *pImage = MakeComObject<CRibbonPicture>(width, height, std::move(rgba)).Detach();
        return hr;
    }
    // The third and fourth arguments are not sent; the server gets only the application and the
    // mode.
    HRESULT OnConnection(IDispatch* Application, std::int32_t ConnectMode, IDispatch*,
                         const WordBridge::CustomArray&) override
    {
        auto served = Serve<ServedApplication>(Application);
        const HRESULT hr = Call("OnConnection", std::tuple<>(), Reference(served.get()), ConnectMode);
        application_ = std::move(served);
        return hr;
    }
    HRESULT OnDisconnection(std::int32_t RemoveMode, const WordBridge::CustomArray&) override
    {
        // The call comes first, so the add-in can still ask the application and the ribbon while
        // it disconnects.
        const HRESULT hr = Call("OnDisconnection", std::tuple<>(), RemoveMode);
        application_.reset();
        ribbon_.reset();
        return hr;
    }
    HRESULT OnAddInsUpdate(const WordBridge::CustomArray&) override
    {
        return Call("OnAddInsUpdate", std::tuple<>());
    }
    HRESULT OnStartupComplete(const WordBridge::CustomArray&) override
    {
        return Call("OnStartupComplete", std::tuple<>());
    }
    HRESULT OnBeginShutdown(const WordBridge::CustomArray&) override
    {
        return Call("OnBeginShutdown", std::tuple<>());
    }
    HRESULT OnButtonClicked(IDispatch* pControl) override
    {
        // The control is served only until this method returns; a reference the add-in keeps
        // longer leads nowhere.
        auto control = Serve<ServedControl>(pControl);
        return Call("OnButtonClicked", std::tuple<>(), Reference(control.get()));
    }
    HRESULT GetComboBoxItemCount(IDispatch* pControl, std::int32_t* pCount) override
    {
        if (!pCount)
            return E_POINTER;
        auto control = Serve<ServedControl>(pControl);
        // std::tie passes a reference to the caller's variable, hence the null check before it.
        return Call("GetComboBoxItemCount", std::tie(*pCount), Reference(control.get()));
    }
    HRESULT GetComboBoxItemLabel(IDispatch* pControl, std::int32_t nIndex, std::string* pLabel) override
    {
        if (!pLabel)
            return E_POINTER;
        auto control = Serve<ServedControl>(pControl);
        return Call("GetComboBoxItemLabel", std::tie(*pLabel), Reference(control.get()), nIndex);
    }
    HRESULT GetComboBoxSelectedIndex(IDispatch* pControl, std::int32_t* pIndex) override
    {
        if (!pIndex)
            return E_POINTER;
        auto control = Serve<ServedControl>(pControl);
        return Call("GetComboBoxSelectedIndex", std::tie(*pIndex), Reference(control.get()));
    }
    HRESULT OnComboBoxSelectedChange(IDispatch* pControl, const std::string& selectedId, std::int32_t nIndex) override
    {
        auto control = Serve<ServedControl>(pControl);
        return Call("OnComboBoxSelectedChange", std::tuple<>(), Reference(control.get()), selectedId, nIndex);
    }
    HRESULT GetCustomUI(const std::string& RibbonID, std::string* RibbonXml) override
    {
        if (!RibbonXml)
            return E_POINTER;
        return Call("GetCustomUI", std::tie(*RibbonXml), RibbonID);
    }

private:
    template<class Object>
    std::unique_ptr<Object> Serve(IDispatch* object)
    {
        if (!object)
            return nullptr;
        // The counter gives each object a fresh path, Object1 then Object2, so an old ribbon and
        // its successor can be served side by side.
        const std::string path = kServedPathPrefix + std::to_string(nextObject_++);
        return std::make_unique<Object>(connection_->Get(), path, server_, object);
    }

    template<class Object>
    ObjectRef Reference(const Object* served) const
    {
        if (!served)
            return NoObject();
        return ObjectRef(connection_->Get().getUniqueName(), sdbus::ObjectPath(served->getObjectPath()));
    }

    // Sends the call and serves the connection until its answer comes; the
    // out values land in `outs` on success.
    template<class... Out, class... In>
    HRESULT Call(const char* method, std::tuple<Out&...> outs, const In&... in)
    {
        // Empty until the reply handler runs. The call is asynchronous because the add-in may ask
        // back before it answers: during OnButtonClicked the server may call Id on the served
        // control, ServeOnce handles that, and the loop goes on until the reply sets answer.
        std::optional<HRESULT> answer;
        try {
            auto pending = proxy_->callMethodAsync(method)
                               .onInterface(kAdaptorInterface)
                               .withArguments(in...)
                               .uponReplyInvoke([&](const sdbus::Error* error, std::int32_t hr, Out... values) {
                                   if (error) {
                                       answer = ResultOf(*error);
                                       return;
                                   }
                                   // Assigning to a tuple of references writes through to the
                                   // caller's variables. It happens for any reply that is not a
                                   // bus error, even if hr is a failure.
                                   outs = std::tie(values...);
                                   answer = hr;
                               });
            while (!answer)
                ServeOnce(connection_->Get());
        } catch (const sdbus::Error& error) {
            return ResultOf(error);
        }
        return *answer;
    }

    std::unique_ptr<Platform::DBusConnection> connection_;
    std::string server_;
    std::string path_;
    std::unique_ptr<sdbus::IProxy> proxy_;
    std::unique_ptr<ServedApplication> application_;
    std::unique_ptr<ServedRibbon> ribbon_;
    unsigned nextObject_ = 1;
};

// Gives the unique name behind a well-known one. With no owner the bus answers with an error,
// thrown here as sdbus::Error and caught in ConnectAdaptor86.
std::string OwnerOf(sdbus::IConnection& connection, const std::string& name)
{
    auto bus = sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::string owner;
    bus->callMethod("GetNameOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owner);
    return owner;
}

} // namespace

// Returns null when no local server is registered, when it cannot be started or does not appear in
// time, when it is another user's, or on a D-Bus error.
CComPtr<IAdaptor86> ConnectAdaptor86()
{
    const auto entry = FindClassEntry(WordBridge::CLSID_Adaptor86);
    if (!entry || entry->localServer.empty())
        return nullptr;
    try {
        auto connection = std::make_unique<Platform::DBusConnection>();
        if (!connection->HasOwner(kName)) {
            Platform::CProcess server;
            if (!server.Start(entry->localServer, {}) || !WaitForName(connection->Get(), kName, kStartWait))
                return nullptr;
        }
        // From here on the unique name is used, so the user check, the factory call and later
        // calls all concern the same connection, even if kName passes to another program.
        const std::string server = OwnerOf(connection->Get(), kName);
        // The server must be this user's: another user's program holding the
        // name would otherwise get the word processor's calls.
        const auto user = UserOf(connection->Get(), server);
        if (!user || *user != static_cast<std::uint32_t>(::getuid()))
            return nullptr;
        auto factory = sdbus::createProxy(connection->Get(), server, kFactoryPath);
        sdbus::ObjectPath path;
        factory->callMethod("CreateAdaptor").onInterface("org.folivex.WordBridge86.Factory").storeResultsTo(path);
        factory.reset();
        return MakeComObject<CAdaptor86Proxy>(std::move(connection), server, path);
    } catch (const sdbus::Error&) {
        return nullptr;
    }
}
