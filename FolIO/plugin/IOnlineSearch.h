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

// Messages between a plug-in's windows and the host page that is their
// parent. The plug-ins are built apart from the program, so the numbers
// cannot change.
//
// Plug-in to page, posted: wParam 1 busy, 0 idle; lParam -1 the download
// failed (the page asks a search with IOnlineSearchFailure why).
constexpr UINT WM_PLUGIN_BUSY = WM_USER + 156;
// Plug-in to page, posted: the chosen records were imported through the
// search's task (wParam 0, lParam 0).
constexpr UINT WM_PLUGIN_IMPORTED = WM_USER + 157;
// Page to an update-strategy form, sent: a new auto-update task is begun
// (or was handled); the form answers 0.
constexpr UINT WM_PLUGIN_NEW_TASK = WM_USER + 158;
// Plug-in to page, sent: the folder to import into. wParam 1 folders only
// (the selected folder's id, else 0); wParam 0 also a virtual node's code.
constexpr UINT WM_PLUGIN_QUERY_FOLDER = WM_USER + 159;
// Page to its search form, sent before the page handles a key itself:
// wParam points to a PluginKey; non-zero when the form used the key.
constexpr UINT WM_PLUGIN_PRETRANSLATE = WM_USER + 160;

// The key that WM_PLUGIN_PRETRANSLATE offers: the window toolkit's key code
// and whether Ctrl, Shift and Alt were held.
struct PluginKey {
    std::int32_t keyCode = 0;
    bool control = false;
    bool shift = false;
    bool alt = false;
};

// The codes of DoSearch: the site in the low 16 bits, the page kind in the
// high 16 bits (0x10004: the Perioscan search page; 0x20001: the PubMed
// update-strategy page).
enum SearchSiteCode : std::int32_t {
    kSitePubMed = 1,
    kSiteCnki = 2,
    kSiteWanfang = 3,
    kSitePerioscan = 4,
    kSiteGoogleScholar = 5,
};
enum SearchPageKind : std::int32_t {
    kSearchPage = 1,
    kUpdateStrategyPage = 2,
};
constexpr std::int32_t MakeSearchCode(std::int32_t site, std::int32_t kind)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(kind) << 16) | (static_cast<std::uint32_t>(site) & 0xFFFF));
}

// The events of one search object, to the sinks given to
// IOnlineSearch::Advise. They are fired on the user-interface thread (the
// search form fires them from its own controls).
struct _IOnlineSearchEvents : IDispatch {
    static constexpr IID kIID = GuidLiteral("{B64DA80C-C04B-469E-A040-76E17B923F45}");

    // The user started a search in the form: `code` as MakeSearchCode,
    // `param` free for the plug-in (the host ignores it).
    virtual HRESULT DoSearch(std::int32_t code, std::int32_t param) = 0;
    // An update-strategy form finished a strategy: `kind` as the plug-in
    // says, `task` the import task that holds it.
    virtual HRESULT DoFinish(std::int32_t kind, IUnknown* task) = 0;
};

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

    // The connection point of _IOnlineSearchEvents: Advise keeps the sink
    // without adding a reference (the sink unadvises before it goes) and
    // gives the cookie that Unadvise takes. E_POINTER for a null sink or
    // cookie; Unadvise of an unknown cookie answers E_INVALIDARG.
    virtual HRESULT Advise(_IOnlineSearchEvents* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

// A search that can say why its last download failed. Optional: the page
// shows a plug-in's text when it gives one, else its own general text.
struct IOnlineSearchFailure : IUnknown {
    static constexpr IID kIID = GuidLiteral("{6EA70E19-34A9-463D-A66E-3D45BF23C5A7}");

    // The user's text of the last failure, in Chinese, naming the site and
    // the cause; empty when the search gives none.
    virtual HRESULT GetFailureText(std::string* text) = 0;
};
