#pragma once
// The windows side of a search plug-in: the host asks the plug-in object
// (the IPlugin that IImportManage::GetPlugin or IPluginTask::GetPlugin gives)
// for IOnlineSearchSupport and makes one IOnlineSearch per search. The
// search takes an import task as its setting, shows its search form and
// result list inside the host's page and imports the chosen records through
// the task. Window arguments are handles of the program's window layer.

#include "Platform/ComBase.h"
#include "Platform/Variant.h"
#include "Platform/WindowMessages.h"

#include <cstdint>
#include <string>

struct IOnlineSearch;

struct IOnlineSearchSupport : IUnknown {
    static constexpr IID kIID = GuidLiteral("{028BEBAA-A611-41C5-9740-C9BCCC8CBDDA}");

    virtual HRESULT get_SupportOnlineSearch(VARIANT_BOOL* supported) = 0;
    // A new search object; null when none could be made.
    virtual HRESULT CreateOnlineSearch(IOnlineSearch** search) = 0;
    virtual HRESULT CreateOnlineSearchEx(const Variant& option, IOnlineSearch** search) = 0;
};

struct IOnlineSearch : IDispatch {
    static constexpr IID kIID = GuidLiteral("{6B44B5F1-9024-47A6-AE40-F003DC5BE739}");

    // The plug-in's kind code and id; either pointer may be null.
    virtual HRESULT GetPluginInfo(std::int32_t* kind, GUID* id) = 0;
    virtual HRESULT get_SearchHWND(HWND* window) = 0;
    virtual HRESULT get_ResultHWND(HWND* window) = 0;
    // The search form, made once as a child of `parent`: `hide` keeps it
    // hidden, `updateTask` makes the form of an update-strategy page.
    virtual HRESULT CreateSearchWindow(HWND parent, VARIANT_BOOL hide, VARIANT_BOOL updateTask, HWND* window) = 0;
    // The result list, made once; `reduced` for an update-strategy page.
    virtual HRESULT CreateResultWindow(HWND parent, VARIANT_BOOL hide, VARIANT_BOOL reduced, HWND* window) = 0;
    // The import task that is the search's setting (IPluginTask).
    virtual HRESULT putref_Setting(IUnknown* task) = 0;
    // Stops the running search.
    virtual HRESULT Cancel() = 0;
    // Ends the search and its windows.
    virtual HRESULT Destroy() = 0;
    virtual HRESULT get_Setting(IUnknown** task) = 0;
    // Starts the search and returns at once.
    virtual HRESULT Search() = 0;
    virtual HRESULT ImportChosen() = 0;
    virtual HRESULT UpdateRecords() = 0;
    // Imports the records a text names (an id list, a result page) through
    // the task into its target folder.
    virtual HRESULT ImportFromText(const std::string& text) = 0;
    virtual HRESULT UpdateFromUrl(const std::string& url) = 0;
    // Lets the user choose the task's target folder and remembers it in the
    // database under `key`; S_OK when chosen, S_FALSE when cancelled.
    virtual HRESULT ImportSelected(HWND parent, const std::string& key) = 0;
};
