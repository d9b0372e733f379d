/*
 * Serves add-in objects on the session bus. The factory has the server create an object, which is
 * kept in objects_ under its bus path; a call on that object is checked first, its object
 * references become proxies, and the add-in object's result goes back as a reply or a thrown
 * error. Release takes two steps: a caller's Release or its departure from the bus only marks the
 * object, and Run destroys marked objects between messages. Start has to come before Run, which
 * works on the connection Start makes.
 */
#include "x64Adaptor/Adaptor86Server.h"

#include "Platform/DBusConnection.h"
#include "x64Adaptor/Adaptor86.h"
#include "x64Adaptor/BusArguments.h"
#include "x64Adaptor/WordBridge86_adaptor.h"
#include "x64Adaptor/WordBridgeBus.h"

#include <unistd.h>

#include <chrono>
#include <tuple>
#include <vector>

namespace Bus = org::folivex::WordBridge86;
using WordBridgeBus::ArgumentKind;
using WordBridgeBus::BusError;
using WordBridgeBus::ObjectRef;

namespace {

constexpr auto kCallBackTimeout = std::chrono::seconds(2);

// The answer to a call on an object that is gone.
constexpr HRESULT CO_E_OBJNOTCONNECTED = MakeHResult(0x800401FD);

// Failures leave as a thrown error, so a caller that gets a normal reply can rely on success.
// Other success codes survive as the returned number: S_FALSE reaches the caller as 1, not as 0.
std::int32_t Answer(HRESULT hr)
{
    if (FAILED(hr))
        throw BusError(hr);
    return hr;
}

// Valid only while a bus call is being handled; otherwise the result is empty, which IsOwnUser
// refuses.
std::string SenderOf(const sdbus::IObject& object)
{
    const sdbus::Message* message = object.getCurrentlyProcessedMessage();
    return message ? message->getSender() : std::string();
}

} // namespace

class CAdaptor86Server::Factory final : public sdbus::AdaptorInterfaces<Bus::Factory_adaptor> {
public:
    Factory(CAdaptor86Server& server, sdbus::IConnection& connection)
        : AdaptorInterfaces(connection, WordBridgeBus::kFactoryPath), server_(server)
    {
        // Registered last, once server_ is set, and unregistered in the destructor's body while
        // the overrides still exist, so no call meets a half-built object.
        registerAdaptor();
    }
    ~Factory() { unregisterAdaptor(); }

private:
    sdbus::ObjectPath CreateAdaptor() override
    {
        // The sender of a message is its connection's unique name, the same form the departure
        // watch reports, so the owner stored here can be matched when that connection goes.
        const std::string caller = SenderOf(getObject());
        if (!server_.IsOwnUser(caller))
            throw BusError(E_ACCESSDENIED);
        return sdbus::ObjectPath(server_.CreateAdaptor(caller));
    }

    CAdaptor86Server& server_;
};

class CAdaptor86Server::AdaptorObject final : public sdbus::AdaptorInterfaces<Bus::Adaptor86_adaptor> {
public:
    AdaptorObject(CAdaptor86Server& server, sdbus::IConnection& connection, const std::string& path,
                  std::string owner)
        : AdaptorInterfaces(connection, path), server_(server), connection_(connection), owner_(std::move(owner)),
          adaptor_(MakeComObject<CAdaptor86>())
    {
        registerAdaptor();
    }
    ~AdaptorObject() { unregisterAdaptor(); }

    const std::string& Owner() const { return owner_; }
    bool Released() const { return released_; }
    void MarkReleased() { released_ = true; }

private:
    // Every bus method calls this before anything else. The released test comes first: a marked
    // object stays registered until Run drops it, and until then it must answer as gone.
    void CheckCaller()
    {
        if (released_)
            throw BusError(CO_E_OBJNOTCONNECTED);
        if (!server_.IsOwnUser(SenderOf(getObject())))
            throw BusError(E_ACCESSDENIED);
    }

    // Turns a reference (bus name, object path) into a proxy for the add-in object. An empty name
    // skips the user check and yields null, so the add-in object is then called with a null
    // argument.
    CComPtr<IDispatch> Argument(const ObjectRef& reference, ArgumentKind kind)
    {
        const std::string& name = reference.get<0>();
        // An object of another user's connection is nobody this server talks to.
        if (!name.empty() && !server_.IsOwnUser(name))
            throw BusError(E_ACCESSDENIED);
        // An object of this server's own connection would have the server
        // call itself on its one thread: every call would wait out the
        // timeout while every other caller waits behind it.
        if (name == WordBridgeBus::kName || name == connection_.getUniqueName())
            throw BusError(E_ACCESSDENIED);
        return WordBridgeBus::ArgumentProxy(connection_, reference, kind);
    }

    std::int32_t RibbonOnLoad(const ObjectRef& ribbon) override
    {
        CheckCaller();
        // The temporary pointer lives to the end of the full expression, so the proxy outlasts the
        // call. An add-in object that wants the ribbon longer has to take a reference of its own.
        return Answer(adaptor_->RibbonOnLoad(Argument(ribbon, ArgumentKind::kRibbon).Get()));
    }
    std::tuple<std::int32_t, std::int32_t, std::int32_t, std::vector<std::uint8_t>>
    RibbonLoadImage(const std::string& tag) override
    {
        CheckCaller();
        CComPtr<IRibbonPicture> picture;
        const HRESULT hr = Answer(adaptor_->RibbonLoadImage(tag, &picture));
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint8_t> rgba;
        // A success without a picture is answered with width 0, height 0 and no pixels.
        if (picture) {
            picture->get_Width(&width);
            picture->get_Height(&height);
            picture->get_Pixels(&rgba);
        }
        return {hr, width, height, std::move(rgba)};
    }
    std::int32_t OnConnection(const ObjectRef& application, const std::int32_t& connectMode) override
    {
        CheckCaller();
        // The bus call carries only the application and the mode, so the last two parameters are
        // filled with null and an empty value.
        return Answer(
            adaptor_->OnConnection(Argument(application, ArgumentKind::kApplication).Get(), connectMode, nullptr, {}));
    }
    std::int32_t OnDisconnection(const std::int32_t& removeMode) override
    {
        CheckCaller();
        return Answer(adaptor_->OnDisconnection(removeMode, {}));
    }
    std::int32_t OnAddInsUpdate() override
    {
        CheckCaller();
        return Answer(adaptor_->OnAddInsUpdate({}));
    }
    std::int32_t OnStartupComplete() override
    {
        CheckCaller();
        return Answer(adaptor_->OnStartupComplete({}));
    }
    std::int32_t OnBeginShutdown() override
    {
        CheckCaller();
        return Answer(adaptor_->OnBeginShutdown({}));
    }
    std::int32_t OnButtonClicked(const ObjectRef& control) override
    {
        CheckCaller();
        return Answer(adaptor_->OnButtonClicked(Argument(control, ArgumentKind::kControl).Get()));
    }
    std::tuple<std::int32_t, std::int32_t> GetComboBoxItemCount(const ObjectRef& control) override
    {
        CheckCaller();
        std::int32_t count = 0;
        // Answer throws before the tuple is built, so a count is sent only with a success code.
        const HRESULT hr = Answer(adaptor_->GetComboBoxItemCount(Argument(control, ArgumentKind::kControl).Get(), &count));
        return {hr, count};
    }
    std::tuple<std::int32_t, std::string> GetComboBoxItemLabel(const ObjectRef& control,
                                                               const std::int32_t& index) override
    {
        CheckCaller();
        std::string label;
        const HRESULT hr =
            Answer(adaptor_->GetComboBoxItemLabel(Argument(control, ArgumentKind::kControl).Get(), index, &label));
        return {hr, label};
    }
    std::tuple<std::int32_t, std::int32_t> GetComboBoxSelectedIndex(const ObjectRef& control) override
    {
        CheckCaller();
        std::int32_t index = 0;
        const HRESULT hr =
            Answer(adaptor_->GetComboBoxSelectedIndex(Argument(control, ArgumentKind::kControl).Get(), &index));
        return {hr, index};
    }
    std::int32_t OnComboBoxSelectedChange(const ObjectRef& control, const std::string& selectedId,
                                          const std::int32_t& index) override
    {
        CheckCaller();
        return Answer(
            adaptor_->OnComboBoxSelectedChange(Argument(control, ArgumentKind::kControl).Get(), selectedId, index));
    }
    std::tuple<std::int32_t, std::string> GetCustomUI(const std::string& ribbonId) override
    {
        CheckCaller();
        std::string xml;
        const HRESULT hr = Answer(adaptor_->GetCustomUI(ribbonId, &xml));
        return {hr, xml};
    }
    void Release() override
    {
        CheckCaller();
        // The path an object is registered at is also its key in objects_, which is how the server
        // finds it again.
        server_.Release(getObjectPath());
    }

    CAdaptor86Server& server_;
    sdbus::IConnection& connection_;
    std::string owner_;
    // Destroyed after the destructor's body has unregistered the object, so no bus call can arrive
    // once the add-in object is let go.
    CComPtr<CAdaptor86> adaptor_;
    // Set once and never cleared: a marked object cannot come back into use.
    bool released_ = false;
};

CAdaptor86Server::CAdaptor86Server() = default;

CAdaptor86Server::~CAdaptor86Server()
{
    // The objects (and the add-in objects they hold) go before the
    // connection their proxies use.
    objects_.clear();
    factory_.reset();
    // The match belongs to the connection, so its slot has to be let go first.
    departureWatch_.reset();
    connection_.reset();
}

bool CAdaptor86Server::Start()
{
    connection_ = std::make_unique<Platform::DBusConnection>();
    sdbus::IConnection& connection = connection_->Get();
    // The server serves its callers one at a time: a caller that does not
    // answer a call back to its objects holds the others up this long at
    // most, not the bus's default of 25 seconds.
    connection.setMethodCallTimeout(kCallBackTimeout);
    departureWatch_ = connection.addMatch(
        "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged'",
        [this](sdbus::Message& message) {
            std::string name, oldOwner, newOwner;
            message >> name >> oldOwner >> newOwner;
            // An empty new owner means the name is gone. For a unique name that is the connection
            // itself leaving: (":1.42", ":1.42", "") releases the objects of ":1.42". A well-known
            // name that loses its owner is ignored, since its connection may live on.
            if (!name.empty() && name.front() == ':' && newOwner.empty())
                ReleaseObjectsOf(name);
        });
    factory_ = std::make_unique<Factory>(*this, connection);
    // The name is taken last: whoever sees it on the bus finds the factory already registered and
    // departures already watched.
    return connection_->RequestName(WordBridgeBus::kName);
}

void CAdaptor86Server::Run()
{
    // The deadline counts only until the first object exists. With none created, the loop ends at
    // the first pass after 10 seconds; once hadObject_ is set, waiting has no limit and an empty
    // map ends the loop.
    const auto firstDeadline = std::chrono::steady_clock::now() + kFirstObjectWait;
    for (;;) {
        WordBridgeBus::ServeOnce(connection_->Get(), hadObject_ ? std::nullopt : std::optional(firstDeadline));
        DropReleased();
        if (objects_.empty() && (hadObject_ || std::chrono::steady_clock::now() >= firstDeadline))
            return;
    }
}

std::string CAdaptor86Server::CreateAdaptor(const std::string& owner)
{
    // The number only goes up, so the first object gets the prefix plus 1, the next plus 2, and a
    // late call to a dropped object's path does not land on its successor.
    const std::string path = WordBridgeBus::kAdaptorPathPrefix + std::to_string(nextId_++);
    objects_.emplace(path, std::make_unique<AdaptorObject>(*this, connection_->Get(), path, owner));
    hadObject_ = true;
    return path;
}

void CAdaptor86Server::Release(const std::string& path)
{
    // Dropped once the message that asked is handled: an object does not
    // end inside its own call.
    if (auto it = objects_.find(path); it != objects_.end())
        it->second->MarkReleased();
}

// Only marks, because this runs inside a message handler; Run drops the objects afterwards.
void CAdaptor86Server::ReleaseObjectsOf(const std::string& owner)
{
    for (auto& [path, object] : objects_)
        if (object->Owner() == owner)
            object->MarkReleased();
    // A departed unique name is not used again, so its entry would only make the cache grow.
    ownUser_.erase(owner);
}

void CAdaptor86Server::DropReleased()
{
    // Marked objects are moved here and destroyed when the function returns, after the loop.
    // Whatever their destructors set off therefore cannot disturb the map while it is being
    // walked.
    std::vector<std::unique_ptr<AdaptorObject>> dropped;
    for (auto it = objects_.begin(); it != objects_.end();) {
        if (it->second->Released()) {
            dropped.push_back(std::move(it->second));
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
}

// Compares the user behind a bus name with the server's own user id. An empty name, or a lookup
// that yields no user, counts as not own.
bool CAdaptor86Server::IsOwnUser(const std::string& busName)
{
    if (busName.empty())
        return false;
    if (auto it = ownUser_.find(busName); it != ownUser_.end())
        return it->second;
    const auto user = WordBridgeBus::UserOf(connection_->Get(), busName);
    const bool own = user && *user == static_cast<std::uint32_t>(::getuid());
    // Unique names are never given out twice, so the answer holds for the
    // connection's life; well-known names can change hands and are asked
    // each time.
    if (busName.front() == ':')
        ownUser_[busName] = own;
    return own;
}
