#pragma once
// ImportManage: imports through the import filters and the search plug-ins.
//
// It knows the engine's import filters (RIS, RAL, MEDLINE, Web of Science,
// the periodical plug-in's texts, documents) and the search plug-ins of the
// ".ipm" libraries in "<program folder>/Plugins", loaded on first need; a
// library that cannot be loaded is logged and left out. Both kinds are
// IPlugin objects known by their id (FolIO/plugin/IPlugin.h). Each import
// or plug-in search runs as an import task (FolIO/plugin/IPluginTask.h).

#include "Platform/ComBase.h"
#include "Platform/Variant.h"
#include "Platform/WindowMessages.h"

#include <string>

struct ITemplates;
struct IUserTable;
struct IPlugin;
struct IPluginTask;
struct IUnknownCollection;

// Stored in the programs' class registrations: cannot change.
constexpr CLSID CLSID_ImportManage = GuidLiteral("{66EE300F-432E-4AC4-8540-550FA30E7FCB}");

struct IImportManage : IUnknown {
    static constexpr IID kIID = GuidLiteral("{E8779F6C-B822-4A89-BA40-A875A78EC8D6}");

    // The folder below which the filters and plug-ins are found.
    virtual HRESULT SetProgramFolder(const std::string& programFolder) = 0;
    // The literature types that imported records are given.
    virtual HRESULT SetTemplates(ITemplates* templates) = 0;
    // The dialog that lists the filters and plug-ins, owned by `owner`.
    virtual HRESULT ShowFilterManager(HWND owner) = 0;
    // A new task on `database` (may be null: IPluginTask::SetDatabase) for
    //   VT_BSTR     the id text of a filter or plug-in (as written, either
    //               letter case);
    //   VT_EMPTY    no filter yet: the run picks the one that reads the
    //               source;
    //   VT_UNKNOWN or VT_DISPATCH
    //               an IPlugin (as FindImportFilter gives one), or an
    //               IStream holding a task IPluginTask::SavePolicy wrote.
    // An unknown id is CLASS_E_CLASSNOTAVAILABLE; a stream that holds no
    // saved task, or another kind of value, E_INVALIDARG.
    virtual HRESULT CreateTask(const Variant& what, IUserTable* database, IPluginTask** task) = 0;
    // The filter that reads a text of this kind; S_FALSE and null when none
    // does.
    virtual HRESULT FindImportFilter(const std::string& content, IPlugin** filter) = 0;
    // The filter or plug-in of an id; S_FALSE and null when none has it.
    virtual HRESULT GetPlugin(const GUID& id, IPlugin** plugin) = 0;
    // Every filter, then every loaded plug-in, as IPlugin elements.
    virtual HRESULT GetPlugins(IUnknownCollection** plugins) = 0;
};
