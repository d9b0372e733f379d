/*
 * Puts the process's CFvManager on the session bus. A request arrives on the bus thread, where
 * Adaptor packs it with its pending reply into a CallQueue entry; a posted message then makes the
 * user-interface thread run the entry, call the manager and send the reply or an error.
 * OpenHandedFile skips the queue and is answered on the bus thread. Events take the opposite path:
 * SignalSink advises on the manager and emits the database events as signals. Start builds these
 * parts and Stop takes them down, in an order that still lets waiting callers be answered.
 */
#include "Folivex/core/FvManagerServer.h"

#include "FolIO/ICollections.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/FvManager.h"
#include "Folivex/core/FvManager_adaptor.h"
#include "Folivex/core/PrivateMessages.h"
#include "Folivex/core/WindowNumbers.h"
#include "Platform/DBusConnection.h"
#include "Platform/DBusError.h"
#include "Platform/WindowMessages.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <tuple>
#include <utility>

namespace {

namespace Bus = org::folivex::Folivex;

// Private to the call queue's own target: wakes the user-interface thread
// for one queued call.
constexpr UINT kRunCall = WM_USER + 1;

sdbus::Error BusError(HRESULT hr, const std::string& text)
{
    return Platform::BusError(FvManagerBus::kErrorPrefix, hr, text);
}

sdbus::Error BusError(const CComError& error) { return BusError(error.Error(), error.Text()); }

// Throws the failure of a call on the object, with the text the object left.
void Check(HRESULT hr) { ThrowIfFailed(hr, IFvManager::kIID); }

// The value of a bus variant in the automation types; the basic types only.
Variant FromBusVariant(const sdbus::Variant& value)
{
    // The signature has one letter for each basic type, and get must ask for exactly that type or
    // it throws. Arrays, structures and object paths match no branch and end in the type mismatch
    // error.
    const std::string type = value.peekValueType();
    if (type == "b")
        return Variant(value.get<bool>());
    if (type == "y")
        return Variant::Integer(VT_UI1, value.get<std::uint8_t>());
    if (type == "n")
        return Variant::Integer(VT_I2, value.get<std::int16_t>());
    if (type == "q")
        return Variant::Integer(VT_UI2, value.get<std::uint16_t>());
    if (type == "i")
        return Variant(value.get<std::int32_t>());
    if (type == "u")
        return Variant(value.get<std::uint32_t>());
    if (type == "x")
        return Variant(value.get<std::int64_t>());
    if (type == "t")
        return Variant(value.get<std::uint64_t>());
    if (type == "d")
        return Variant(value.get<double>());
    if (type == "s")
        return Variant(value.get<std::string>());
    throw CComError(DISP_E_TYPEMISMATCH, "a value of type \"" + type + "\" cannot be a page");
}

// The calls that wait for the user-interface thread, in the order they came.
class CallQueue final : public Platform::MessageTarget {
public:
    // One of the two functions is called for an entry, not both: it leaves the queue either to be
    // run or to be refused.
    struct Call {
        std::function<void()> run;
        // Answers the caller when the call will not run.
        std::function<void()> refuse;
    };

    ~CallQueue() override { RefuseAll(); }

    // From the bus thread.
    void Push(Call call)
    {
        {
            // Stored before the message is posted, so the user-interface thread cannot wake to a
            // queue that still lacks this call.
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
        }
        // Without its message nothing would wake the thread for this call. The whole queue is
        // refused, earlier calls included, and messages already posted for those find it empty.
        if (!PostMessage(GetSafeHwnd(), kRunCall, 0, 0))
            RefuseAll();
    }

    void RefuseAll()
    {
        std::deque<Call> refused;
        {
            std::lock_guard lock(mutex_);
            refused.swap(calls_);
        }
        for (Call& call : refused)
            call.refuse();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message != kRunCall)
            return 0;
        // Each message takes one call, the oldest. Three pushes post three messages; if RefuseAll
        // emptied the queue meanwhile, the late ones end at the empty test.
        Call call;
        {
            std::lock_guard lock(mutex_);
            if (calls_.empty())
                return 0;
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        // The lock is already released: the call may take long, and the bus thread must still be
        // able to push further ones.
        call.run();
        return 0;
    }

private:
    std::mutex mutex_;
    std::deque<Call> calls_;
};

// Answers a call with what `call` returns (a tuple of the out values) or
// with its failure. The caller may have gone meanwhile: then nobody hears.
template<class... Out, class Call>
void Answer(const sdbus::Result<Out...>& result, Call& call)
{
    // Two levels, because sending can fail too. If returnResults throws, the inner handler tries
    // an error reply, sdbus::Error being a std::exception; if that throws as well, the outer
    // handler drops it.
    try {
        try {
            if constexpr (sizeof...(Out) == 0) {
                call();
                result.returnResults();
            } else {
                std::apply([&](const auto&... values) { result.returnResults(values...); }, call());
            }
        } catch (const CComError& error) {
            result.returnError(BusError(error));
        } catch (const std::exception& error) {
            result.returnError(BusError(E_FAIL, error.what()));
        }
    } catch (const sdbus::Error&) {
    }
}

// The overrides are called on the bus thread and touch manager_ only inside queued calls. Those
// calls capture this, so entries still waiting when the adaptor goes must be refused, not run;
// Stop does that.
class Adaptor final : public sdbus::AdaptorInterfaces<Bus::IFvManager_adaptor, Bus::_IFvManagerEvents_adaptor,
                                                      Bus::IAppManager_adaptor, Bus::Instance_adaptor> {
public:
    Adaptor(sdbus::IConnection& connection, CFvManager& manager, CallQueue& queue)
        : AdaptorInterfaces(connection, FvManagerBus::kPath), manager_(manager), queue_(queue)
    {
        registerAdaptor();
    }
    ~Adaptor() { unregisterAdaptor(); }

private:
    // Hands the call to the user-interface thread.
    template<class... Out, class Call>
    void Queue(sdbus::Result<Out...>&& result, Call call)
    {
        // Both functions need the reply, and std::function needs copyable contents while a Result
        // can only be moved, so they share it.
        auto shared = std::make_shared<sdbus::Result<Out...>>(std::move(result));
        queue_.Push({[shared, call]() mutable { Answer(*shared, call); },
                     [shared] {
                         try {
                             shared->returnError(BusError(E_ABORT, SystemMessageText(E_ABORT)));
                         } catch (const sdbus::Error&) {
                         }
                     }});
    }

    // --- IFvManager
    void UserTable(sdbus::Result<std::string>&& result) override
    {
        // An object pointer means nothing in another process, so the client gets the database's
        // file path instead. Without a database get_UserTable fails and the client receives that
        // error.
        Queue(std::move(result), [this] {
            CComPtr<IDispatch> database;
            Check(manager_.get_UserTable(&database));
            std::string path;
            if (const CComQIPtr<IUserTable> table(database.Get()); table)
                table->GetFilePath(&path);
            return std::tuple(path);
        });
    }
    void GetSelectLI(sdbus::Result<std::vector<std::int32_t>>&& result) override
    {
        Queue(std::move(result), [this] { return std::tuple(SelectedIds()); });
    }
    void ActiveFolivex(sdbus::Result<>&& result, std::int32_t lParam) override
    {
        Queue(std::move(result), [this, lParam] { Check(manager_.ActiveFolivex(lParam)); });
    }
    void SelectFolder(sdbus::Result<>&& result, std::uint32_t folder, std::uint32_t record, bool force) override
    {
        Queue(std::move(result),
              [this, folder, record, force] { Check(manager_.SelectFolder(folder, record, ToVariantBool(force))); });
    }
    void RefreshFolder(sdbus::Result<>&& result, std::uint32_t folder) override
    {
        Queue(std::move(result), [this, folder] { Check(manager_.RefreshFolder(folder)); });
    }
    void AppealCome(sdbus::Result<>&& result, std::uint32_t record) override
    {
        Queue(std::move(result), [this, record] { Check(manager_.AppealCome(record)); });
    }
    void SelectLIRecord(sdbus::Result<>&& result, std::uint32_t record, bool wordNotify) override
    {
        Queue(std::move(result),
              [this, record, wordNotify] { Check(manager_.SelectLIRecord(record, ToVariantBool(wordNotify))); });
    }
    void SelectLIRecords(sdbus::Result<>&& result, std::string ids, std::uint32_t current, bool wordNotify) override
    {
        Queue(std::move(result), [this, ids = std::move(ids), current, wordNotify] {
            Check(manager_.SelectLIRecords(ids, current, ToVariantBool(wordNotify)));
        });
    }
    void SelectTabPage(sdbus::Result<>&& result, sdbus::Variant page) override
    {
        // Read on the bus thread: the variant's message belongs to it.
        std::optional<Variant> value;
        try {
            value = FromBusVariant(page);
        } catch (const CComError& error) {
            // A page of an unusable type is answered at once and never queued, while result is
            // still here to answer with.
            result.returnError(BusError(error));
            return;
        }
        Queue(std::move(result), [this, value = std::move(*value)] { Check(manager_.SelectTabPage(value)); });
    }
    void GetMainHWND(sdbus::Result<std::uint32_t>&& result) override
    {
        Queue(std::move(result), [this] {
            ULONG window = 0;
            Check(manager_.GetMainHWND(&window));
            return std::tuple(static_cast<std::uint32_t>(window));
        });
    }
    void ActiveWord(sdbus::Result<>&& result, std::int32_t lParam) override
    {
        Queue(std::move(result), [this, lParam] { Check(manager_.ActiveWord(lParam)); });
    }
    void GetFactor(sdbus::Result<std::string>&& result, std::string text, std::uint32_t kind) override
    {
        Queue(std::move(result), [this, text = std::move(text), kind] {
            // GetFactor leaves the text alone when it finds nothing, so the client then receives
            // an empty string, not an error.
            std::string factor;
            Check(manager_.GetFactor(text, kind, &factor));
            return std::tuple(factor);
        });
    }

    // --- IAppManager
    void GetProcessId(sdbus::Result<std::int32_t>&& result) override
    {
        Queue(std::move(result), [this] {
            std::int32_t id = 0;
            Check(manager_.GetProcessId(&id));
            return std::tuple(id);
        });
    }
    void GetMainWnd(sdbus::Result<std::int32_t>&& result) override
    {
        Queue(std::move(result), [this] {
            std::int32_t window = 0;
            Check(manager_.GetMainWnd(&window));
            return std::tuple(window);
        });
    }
    void GetAppPath(sdbus::Result<std::string>&& result) override
    {
        Queue(std::move(result), [this] {
            std::string path;
            Check(manager_.GetAppPath(&path));
            return std::tuple(path);
        });
    }
    void GetAppName(sdbus::Result<std::string>&& result) override
    {
        Queue(std::move(result), [this] {
            std::string name;
            Check(manager_.GetAppName(&name));
            return std::tuple(name);
        });
    }
    void Quit(sdbus::Result<>&& result, std::int32_t code, std::string reason) override
    {
        Queue(std::move(result), [this, code, reason = std::move(reason)] { Check(manager_.Quit(code, reason)); });
    }

    // --- Instance
    void OpenHandedFile(const std::uint32_t& window) override
    {
        // Posting needs no user-interface thread, so a second start is
        // answered even while the first one is busy. Nothing but the main
        // frame gets the message: the caller names the window by a number.
        const HWND frame = GetRegisteredWindow(WindowNumbers::MainFrame);
        // The frame is tested before the number, so a caller that names window 0 is turned away
        // when no frame is registered.
        if (!frame || frame.Id() != window)
            throw BusError(E_INVALIDARG, "the window is not the program's main frame");
        if (!PostMessage(frame, WM_OPEN_HANDED_FILE, 0, 0))
            throw BusError(E_ABORT, SystemMessageText(E_ABORT));
    }

    // Called from inside a queued call, so on the user-interface thread. A failing collection call
    // throws and becomes the client's error, but an item that is no ILIRecord, or whose field 0
    // cannot be read, is left out. A field 0 that gives no 32-bit number adds 0.
    std::vector<std::int32_t> SelectedIds()
    {
        CComPtr<IUnknown> selected;
        Check(manager_.GetSelectLI(&selected));
        const CComQIPtr<IUnknownCollection> collection(selected.Get());
        std::vector<std::int32_t> ids;
        std::int32_t count = 0;
        if (collection)
            ThrowIfFailed(collection->get_Count(&count), IUnknownCollection::kIID);
        for (std::int32_t i = 0; i < count; ++i) {
            CComPtr<IUnknown> item;
            ThrowIfFailed(collection->get_Item(i, &item), IUnknownCollection::kIID);
            const CComQIPtr<ILIRecord> record(item.Get());
            Variant id;
            if (record && SUCCEEDED(record->GetField(Variant(0), &id)))
                ids.push_back(id.ToInt32().value_or(0));
        }
        return ids;
    }

    CFvManager& manager_;
    CallQueue& queue_;
};

// The object's events as signals, for clients in other processes.
class SignalSink final : public CComObjectRoot<_IFvManagerEvents> {
public:
    // The adaptor is not owned. A Fire under way holds its own reference to the sink, which can
    // therefore outlive the adaptor; after Detach its events do nothing.
    explicit SignalSink(Adaptor& adaptor) : adaptor_(&adaptor) {}
    void Detach() { adaptor_ = nullptr; }

    HRESULT OnOpenDB(IDispatch* pDatabase) override { return Emit(pDatabase, &Adaptor::emitOnOpenDB); }
    HRESULT OnCloseDB(IDispatch* pDatabase) override { return Emit(pDatabase, &Adaptor::emitOnCloseDB); }

private:
    // The member pointer picks the signal, so both events share the lookup of the path. A database
    // that is no IUserTable is signalled with an empty path.
    HRESULT Emit(IDispatch* database, void (Bus::_IFvManagerEvents_adaptor::*emit)(const std::string&))
    {
        if (!adaptor_)
            return S_OK;
        std::string path;
        if (const CComQIPtr<IUserTable> table(database); table)
            table->GetFilePath(&path);
        try {
            (adaptor_->*emit)(path);
        } catch (const sdbus::Error& error) {
            // An exception passing through the manager's Fire would keep later sinks from being
            // called, so it becomes a result and error info.
            SetErrorInfo(error.getMessage(), error.getName());
            return E_FAIL;
        }
        return S_OK;
    }

    Adaptor* adaptor_;
};

} // namespace

// Members are destroyed in reverse order, so the adaptor goes before the connection and the queue
// it refers to. The counted reference keeps alive the object that manager points to.
struct CFvManagerServer::Impl {
    CComPtr<IFvManager> reference;
    CFvManager* manager = nullptr;
    CallQueue queue;
    std::unique_ptr<Platform::DBusConnection> connection;
    std::unique_ptr<Adaptor> adaptor;
    CComPtr<SignalSink> sink;
    DWORD cookie = 0;

    // Works at any stage, also twice in a row or after a Start that got only half-way: a part that
    // is not there is passed over.
    void Stop()
    {
        if (sink) {
            manager->Unadvise(cookie);
            sink->Detach();
            sink = nullptr;
        }
        // Waits for a call the bus thread is handling; none comes after.
        adaptor.reset();
        // The waiting callers get E_ABORT while the connection can still carry it, and the calls
        // that captured the destroyed adaptor are dropped.
        queue.RefuseAll();
        connection.reset();
    }
};

CFvManagerServer::CFvManagerServer(CComPtr<IFvManager> manager) : impl_(std::make_unique<Impl>())
{
    // When this check throws, the destructor does not run, so its Stop never meets a null manager.
    impl_->manager = FvManagerFromUnknown(manager.Get());
    if (!impl_->manager)
        throw CComError(E_NOINTERFACE, "the automation server serves only the program's own FvManager");
    impl_->reference = std::move(manager);
}

CFvManagerServer::~CFvManagerServer() { impl_->Stop(); }

bool CFvManagerServer::Start()
{
    Impl& impl = *impl_;
    impl.Stop();
    impl.connection = std::make_unique<Platform::DBusConnection>();
    // Exported before the name is requested, so a client that sees the name also finds the object.
    impl.adaptor = std::make_unique<Adaptor>(impl.connection->Get(), *impl.manager, impl.queue);
    if (!impl.connection->RequestName(FvManagerBus::kName)) {
        // Without the name clients could not find the object, so everything built so far is undone
        // and Start may be tried again.
        impl.Stop();
        return false;
    }
    impl.sink = MakeComObject<SignalSink>(*impl.adaptor);
    impl.manager->Advise(impl.sink.Get(), &impl.cookie);
    // Starting the loop last means that it handles no request until the other parts, the sink
    // included, are in place.
    impl.connection->StartEventLoop();
    return true;
}
