#pragma once
// The plug-in contract of the data engine.
//
// Import filters and search plug-ins are all IPlugin objects, known by their
// id. The engine's own filters read files and texts; search plug-ins live in
// ".ipm" libraries of the program's plug-in folder, whose only export,
// GetPlugins (IPluginCollection.h), hands their plug-ins to the engine. A
// search plug-in also answers IImportPlugin (it runs searches for import
// tasks) and IOnlineSearchSupport (its search windows, IOnlineSearch.h).
//
// A plug-in runs in the caller's process on the caller's thread. Flags are
// VARIANT_BOOLs written through a pointer; a null pointer is E_POINTER
// unless a method says otherwise.

#include "Platform/ComBase.h"
#include "Platform/IStream.h"
#include "Platform/Variant.h"

#include <cstdint>
#include <string>

struct IPluginTask;
struct IIORecordset;

struct IPlugin : IDispatch {
    static constexpr IID kIID = GuidLiteral("{4D48A9D2-C200-473F-AA40-0D52DF401438}");

    virtual HRESULT get_Name(std::string* name) = 0;
    // The id callers select the plug-in by.
    virtual HRESULT get_ID(GUID* id) = 0;
    virtual HRESULT get_Description(std::string* description) = 0;
    // The engine tells a loaded plug-in the folder of its library (where it
    // keeps its own files) with a non-zero `flag`. A zero flag or a null
    // folder is E_INVALIDARG and keeps the old folder.
    virtual HRESULT SetPath(std::int32_t flag, const char* folder) = 0;
};

// The slots a plug-in answers with fixed values (GetFlag1 to GetFlag5,
// NotImplemented1 to NotImplemented3, Accept, QueryObject) belong to the
// contract's layout; the engine does not call them.
struct IImportPlugin : IPlugin {
    static constexpr IID kIID = GuidLiteral("{A964D8E5-ADBC-49CE-BD40-B7F53774AEDC}");

    virtual HRESULT GetFlag1(VARIANT_BOOL* flag) = 0;
    virtual HRESULT NotImplemented1(const Variant& a, const Variant& b, const Variant& c, const Variant& d) = 0;
    virtual HRESULT GetFlag2(VARIANT_BOOL* flag) = 0;
    virtual HRESULT NotImplemented2(const Variant& a, const Variant& b) = 0;
    virtual HRESULT GetFlag3(VARIANT_BOOL* flag) = 0;
    virtual HRESULT GetFlag4(VARIANT_BOOL* flag) = 0;
    virtual HRESULT NotImplemented3(const Variant& a) = 0;
    // The literature type of the records the plug-in finds (a template
    // GUID); the first argument is not read.
    virtual HRESULT get_TypeID(std::int32_t unused, GUID* type) = 0;
    virtual HRESULT GetFlag5(VARIANT_BOOL* flag) = 0;
    // Reads a saved search strategy from the stream into the task's search
    // setting, and writes the task's setting into the stream: a saved task
    // carries the plug-in's part through these two.
    virtual HRESULT LoadPolicy(IStream* stream, IPluginTask* task) = 0;
    virtual HRESULT SavePolicy(IStream* stream, IPluginTask* task) = 0;
    // Searches with the task's setting without the user, at most `limit`
    // records (-1: no bound). The found records come back through
    // GetSelectedRecordset or the task's ImportRecords.
    virtual HRESULT SearchWithSetting(IPluginTask* task, std::int32_t limit) = 0;
    virtual HRESULT Accept(const Variant& a, const Variant& b, const Variant& c, const Variant& d, const Variant& e,
                           const Variant& f, const Variant& g) = 0;
    // The records chosen in the task's last search, handed over once: a
    // second call gives an empty set. The second argument is not read.
    virtual HRESULT GetSelectedRecordset(IPluginTask* task, std::int32_t unused, IIORecordset** records) = 0;
    virtual HRESULT QueryObject(const Variant& a, const Variant& b, const Variant& c, IUnknown** object) = 0;
};
