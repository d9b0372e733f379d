#pragma once
// SharedSettings: values that every program of the system sees alike, the
// main program, the auto-update server and the web page capture, whichever
// process reads or writes them: named values, the database the main program
// has open, and the proxy settings of the HTTP client.
//
// The values live in one file per user; every read picks up what another
// process wrote, and writes from several processes at once are serialised,
// so none is lost.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_SharedSettings = GuidLiteral("{87EE7790-CE7D-4343-9740-12C825291925}");

struct ISharedProxySettings : IUnknown {
    static constexpr IID kIID = GuidLiteral("{471F9EB5-CC0D-41CD-8E40-E9CDF75DC3FF}");

    // 0 direct connection, 1 the system's setting (the default), 2 the server below.
    virtual HRESULT GetType(std::int32_t* type) = 0;
    virtual HRESULT GetServer(std::string* server) = 0;
    virtual HRESULT GetPort(std::int32_t* port) = 0;
    virtual HRESULT GetUserName(std::string* userName) = 0;
    virtual HRESULT GetPassword(std::string* password) = 0;

    virtual HRESULT SetType(std::int32_t type) = 0;
    virtual HRESULT SetServer(const std::string& server) = 0;
    virtual HRESULT SetPort(std::int32_t port) = 0;
    virtual HRESULT SetUserName(const std::string& userName) = 0;
    virtual HRESULT SetPassword(const std::string& password) = 0;
};

struct ISharedSettings : IUnknown {
    static constexpr IID kIID = GuidLiteral("{7934D9FA-511E-4C08-B640-65F7BE75EE6C}");

    // The database the main program has open, opened here through UserTable
    // (ask it for IUserTable); S_FALSE and null when none is open or its file
    // is gone.
    virtual HRESULT GetOpenDatabase(IUnknown** database) = 0;
    // The program folder's "DB/Reference.fvd", for a caller that finds no
    // open database.
    virtual HRESULT GetFallbackDatabase(IUnknown** database) = 0;
    virtual HRESULT GetProgramFolder(std::string* folder) = 0;
    // VT_EMPTY for a name never written. Values keep their automation type.
    virtual HRESULT GetValue(const std::string& name, Variant* value) = 0;
    // Numbers, dates, booleans and texts; objects and arrays are refused
    // with DISP_E_BADVARTYPE.
    virtual HRESULT SetValue(const std::string& name, const Variant& value) = 0;
    virtual HRESULT GetProxySettings(ISharedProxySettings** proxy) = 0;
    // The main program names the database it made current; an empty path
    // says none is open.
    virtual HRESULT SetOpenDatabase(const std::string& path) = 0;
};
