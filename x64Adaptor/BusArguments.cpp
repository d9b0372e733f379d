/*
 * Wraps objects that live in the caller's process as local COM objects. ArgumentProxy picks the
 * wrapper by the expected kind; each wrapper method makes one bus call through its CallerProxy,
 * and CallBack turns a bus error into an HRESULT. The wrappers borrow the server's connection, so
 * they must be gone before it closes.
 */
#include "x64Adaptor/BusArguments.h"

#include "x64Adaptor/WordBridge86_proxy.h"

#include <memory>

namespace WordBridgeBus {
namespace {

namespace Bus = org::folivex::WordBridge86;

// Being built on an existing connection, the proxy does not open one of its own. Registration
// happens here, in the final class, as sdbus-c++ expects.
template<class Interface>
class CallerProxy final : public sdbus::ProxyInterfaces<Interface> {
public:
    CallerProxy(sdbus::IConnection& connection, const ObjectRef& reference)
        : sdbus::ProxyInterfaces<Interface>(connection, reference.template get<0>(), reference.template get<1>())
    {
        this->registerProxy();
    }
    ~CallerProxy() { this->unregisterProxy(); }
};

// Only sdbus::Error is caught and translated. The getters assign their result inside the call, so
// when it throws the caller's output keeps its old value.
template<class Call>
HRESULT CallBack(Call call)
{
    try {
        call();
        return S_OK;
    } catch (const sdbus::Error& error) {
        return ResultOf(error);
    }
}

class CBusApplication final : public CComObjectRoot<IWordApplication> {
public:
    CBusApplication(sdbus::IConnection& connection, const ObjectRef& reference) : proxy_(connection, reference) {}

    HRESULT get_Version(std::string* version) override
    {
        // Checked before the bus is used, so a null output costs no round trip.
        if (!version)
            return E_POINTER;
        return CallBack([&] { *version = proxy_.Version(); });
    }

private:
    CallerProxy<Bus::Application_proxy> proxy_;
};

class CBusRibbonUI final : public CComObjectRoot<IRibbonUI> {
public:
    CBusRibbonUI(sdbus::IConnection& connection, const ObjectRef& reference) : proxy_(connection, reference) {}

    HRESULT Invalidate() override
    {
        return CallBack([&] { proxy_.Invalidate(); });
    }
    HRESULT InvalidateControl(const std::string& controlId) override
    {
        return CallBack([&] { proxy_.InvalidateControl(controlId); });
    }

private:
    CallerProxy<Bus::RibbonUI_proxy> proxy_;
};

class CBusRibbonControl final : public CComObjectRoot<IRibbonControl> {
public:
    CBusRibbonControl(sdbus::IConnection& connection, const ObjectRef& reference) : proxy_(connection, reference) {}

    HRESULT get_Id(std::string* id) override
    {
        if (!id)
            return E_POINTER;
        return CallBack([&] { *id = proxy_.Id(); });
    }
    HRESULT get_Tag(std::string* tag) override
    {
        if (!tag)
            return E_POINTER;
        return CallBack([&] { *tag = proxy_.Tag(); });
    }

private:
    CallerProxy<Bus::RibbonControl_proxy> proxy_;
};

} // namespace

// A reference holds just a name and a path, so the kind has to come from the method that received
// it; nothing here asks the remote object what it is.
CComPtr<IDispatch> ArgumentProxy(sdbus::IConnection& connection, const ObjectRef& reference, ArgumentKind kind)
{
    if (reference.get<0>().empty())
        return nullptr;
    switch (kind) {
    case ArgumentKind::kApplication:
        return MakeComObject<CBusApplication>(connection, reference);
    case ArgumentKind::kRibbon:
        return MakeComObject<CBusRibbonUI>(connection, reference);
    case ArgumentKind::kControl:
        return MakeComObject<CBusRibbonControl>(connection, reference);
    }
    // Reached only by a value outside the three kinds.
    return nullptr;
}

} // namespace WordBridgeBus
