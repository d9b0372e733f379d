#include "FolIO/SharedSettings.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/SharedSettingsStore.h"
#include "FolIO/IUserTable.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"

#include <charconv>
#include <system_error>

namespace FolIO {
namespace {

constexpr const char* kSharedSettingsSource = "SharedSettings";

// Keys of the settings file. Programs of older and newer builds share the
// file, so the keys cannot change.
constexpr const char* kValuesKey = "Values";
constexpr const char* kOpenDatabaseKey = "OpenDatabase";
constexpr const char* kProxyKey = "Proxy";
constexpr const char* kTypeKey = "Type";
constexpr const char* kValueKey = "Value";

// The proxy setting used before anyone chose one: the system's own.
constexpr std::int32_t kDefaultProxyType = 1;

[[noreturn]] void ThrowDamaged(const SharedSettingsStore& store)
{
    throw CComError(E_FAIL, "共享设置文件已损坏：" + store.Path().string(), kSharedSettingsSource);
}

// A section of the document ("Values", "Proxy"): null while nobody wrote
// one, else an object.
const Json::Value& Section(const SharedSettingsStore& store, const Json::Value& document, const char* key)
{
    const Json::Value& section = document[key];
    if (!section.isNull() && !section.isObject())
        ThrowDamaged(store);
    return section;
}

std::string NumberText(double value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// A value as the file keeps it: its automation type and its value as text,
// so that 64-bit numbers and doubles come back exact.
Json::Value ToStored(const Variant& value)
{
    Json::Value stored(Json::objectValue);
    stored[kTypeKey] = value.Type();
    switch (value.Type()) {
    case VT_NULL:
        break;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_ERROR:
    case VT_HRESULT:
        stored[kValueKey] = std::to_string(value.IntValue());
        break;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
        stored[kValueKey] = std::to_string(value.UIntValue());
        break;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        stored[kValueKey] = NumberText(value.DoubleValue());
        break;
    case VT_BOOL:
        stored[kValueKey] = value.BoolValue() ? "true" : "false";
        break;
    case VT_BSTR:
        stored[kValueKey] = value.StringValue();
        break;
    default:
        throw CComError(DISP_E_BADVARTYPE, "共享设置不能保存这种类型的值", kSharedSettingsSource);
    }
    return stored;
}

template<class Number>
std::optional<Number> ParseNumber(const std::string& text)
{
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

std::optional<Variant> FromStored(const Json::Value& stored)
{
    if (!stored.isObject() || !stored[kTypeKey].isUInt())
        return std::nullopt;
    const auto type = static_cast<VARTYPE>(stored[kTypeKey].asUInt());
    if (type == VT_NULL)
        return Variant::Null();
    if (!stored[kValueKey].isString())
        return std::nullopt;
    const std::string text = stored[kValueKey].asString();
    switch (type) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
        if (auto n = ParseNumber<std::int64_t>(text))
            return Variant::Integer(type, *n);
        return std::nullopt;
    case VT_UI8:
        if (auto n = ParseNumber<std::uint64_t>(text))
            return Variant(*n);
        return std::nullopt;
    case VT_ERROR:
    case VT_HRESULT:
        if (auto n = ParseNumber<std::int32_t>(text))
            return type == VT_ERROR ? Variant::Error(*n) : Variant::HResult(*n);
        return std::nullopt;
    case VT_R4:
        if (auto n = ParseNumber<double>(text))
            return Variant(static_cast<float>(*n));
        return std::nullopt;
    case VT_R8:
        if (auto n = ParseNumber<double>(text))
            return Variant(*n);
        return std::nullopt;
    case VT_DATE:
        if (auto n = ParseNumber<double>(text))
            return Variant::Date(*n);
        return std::nullopt;
    case VT_BOOL:
        if (text == "true" || text == "false")
            return Variant(text == "true");
        return std::nullopt;
    case VT_BSTR:
        return Variant(text);
    default:
        return std::nullopt;
    }
}

// Opens a database file through UserTable, as the main program opens it.
CComPtr<IUnknown> OpenDatabase(const std::string& path)
{
    CComPtr<IUserTable> database;
    ThrowIfFailed(CreateInstance(CLSID_UserTable, &database), IUserTable::kIID);
    ThrowIfFailed(database->Open(path, std::string()), IUserTable::kIID);
    return CComPtr<IUnknown>(database.Get());
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The proxy settings, read and written through the same file.
class SharedProxySettings final : public CComObjectRoot<ISharedProxySettings> {
public:
    explicit SharedProxySettings(std::shared_ptr<SharedSettingsStore> store) : store_(std::move(store)) {}

    HRESULT GetType(std::int32_t* type) override { return GetNumber("Type", kDefaultProxyType, type); }
    HRESULT GetServer(std::string* server) override { return GetText("Server", server); }
    HRESULT GetPort(std::int32_t* port) override { return GetNumber("Port", 0, port); }
    HRESULT GetUserName(std::string* userName) override { return GetText("UserName", userName); }
    HRESULT GetPassword(std::string* password) override { return GetText("Password", password); }

    HRESULT SetType(std::int32_t type) override { return Set("Type", type); }
    HRESULT SetServer(const std::string& server) override { return Set("Server", server); }
    HRESULT SetPort(std::int32_t port) override { return Set("Port", port); }
    HRESULT SetUserName(const std::string& userName) override { return Set("UserName", userName); }
    HRESULT SetPassword(const std::string& password) override { return Set("Password", password); }

private:
    HRESULT GetNumber(const char* key, std::int32_t fallback, std::int32_t* out)
    {
        if (!out)
            return E_POINTER;
        return EngineCall(kSharedSettingsSource, [&] {
            const Json::Value document = store_->Read();
            const Json::Value& value = Section(*store_, document, kProxyKey)[key];
            if (!value.isNull() && !value.isInt())
                ThrowDamaged(*store_);
            *out = value.isNull() ? fallback : value.asInt();
            return S_OK;
        });
    }

    HRESULT GetText(const char* key, std::string* out)
    {
        if (!out)
            return E_POINTER;
        return EngineCall(kSharedSettingsSource, [&] {
            const Json::Value document = store_->Read();
            const Json::Value& value = Section(*store_, document, kProxyKey)[key];
            if (!value.isNull() && !value.isString())
                ThrowDamaged(*store_);
            *out = value.isNull() ? std::string() : value.asString();
            return S_OK;
        });
    }

    template<class T>
    HRESULT Set(const char* key, const T& value)
    {
        return EngineCall(kSharedSettingsSource, [&] {
            store_->Update([&](Json::Value& document) {
                Section(*store_, document, kProxyKey);
                document[kProxyKey][key] = value;
            });
            return S_OK;
        });
    }

    std::shared_ptr<SharedSettingsStore> store_;
};

} // namespace

SharedSettings::SharedSettings() : SharedSettings(std::make_shared<SharedSettingsStore>(SharedSettingsStore::DefaultPath())) {}

SharedSettings::SharedSettings(std::shared_ptr<SharedSettingsStore> store) : store_(std::move(store)) {}

HRESULT SharedSettings::GetOpenDatabase(IUnknown** database)
{
    if (!database)
        return E_POINTER;
    *database = nullptr;
    return EngineCall(kSharedSettingsSource, [&] {
        const Json::Value document = store_->Read();
        const Json::Value& path = document[kOpenDatabaseKey];
        if (!path.isNull() && !path.isString())
            ThrowDamaged(*store_);
        if (!FileExists(path.asString()))
            return S_FALSE;
        return HandOut(OpenDatabase(path.asString()), database);
    });
}

HRESULT SharedSettings::GetFallbackDatabase(IUnknown** database)
{
    if (!database)
        return E_POINTER;
    *database = nullptr;
    return EngineCall(kSharedSettingsSource, [&] {
        const std::string path = Platform::DataPath("DB\\Reference.fvd").string();
        if (!FileExists(path))
            throw CComError(STG_E_FILENOTFOUND, "文件未找到：" + path, kSharedSettingsSource);
        return HandOut(OpenDatabase(path), database);
    });
}

HRESULT SharedSettings::GetProgramFolder(std::string* folder)
{
    if (!folder)
        return E_POINTER;
    return EngineCall(kSharedSettingsSource, [&] {
        *folder = Platform::GetProgramFolder().string();
        return S_OK;
    });
}

HRESULT SharedSettings::GetValue(const std::string& name, Variant* value)
{
    if (!value)
        return E_POINTER;
    return EngineCall(kSharedSettingsSource, [&] {
        const Json::Value document = store_->Read();
        const Json::Value& values = Section(*store_, document, kValuesKey);
        if (!values.isMember(name)) {
            *value = Variant();
            return S_OK;
        }
        auto stored = FromStored(values[name]);
        if (!stored)
            ThrowDamaged(*store_);
        *value = std::move(*stored);
        return S_OK;
    });
}

HRESULT SharedSettings::SetValue(const std::string& name, const Variant& value)
{
    if (name.empty()) {
        SetErrorInfo("共享设置的名称不能为空", kSharedSettingsSource);
        return E_INVALIDARG;
    }
    return EngineCall(kSharedSettingsSource, [&] {
        if (value.IsEmpty()) {
            store_->Update([&](Json::Value& document) {
                if (!Section(*store_, document, kValuesKey).isNull())
                    document[kValuesKey].removeMember(name);
            });
        } else {
            const Json::Value stored = ToStored(value);
            store_->Update([&](Json::Value& document) {
                Section(*store_, document, kValuesKey);
                document[kValuesKey][name] = stored;
            });
        }
        return S_OK;
    });
}

HRESULT SharedSettings::GetProxySettings(ISharedProxySettings** proxy)
{
    if (!proxy)
        return E_POINTER;
    *proxy = nullptr;
    return EngineCall(kSharedSettingsSource, [&] { return HandOut(MakeComObject<SharedProxySettings>(store_), proxy); });
}

HRESULT SharedSettings::SetOpenDatabase(const std::string& path)
{
    return EngineCall(kSharedSettingsSource, [&] {
        store_->Update([&](Json::Value& document) {
            if (path.empty())
                document.removeMember(kOpenDatabaseKey);
            else
                document[kOpenDatabaseKey] = path;
        });
        return S_OK;
    });
}

} // namespace FolIO
