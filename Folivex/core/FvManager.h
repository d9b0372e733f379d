#pragma once
// CFvManager: the automation object through which other processes reach the
// running main program (IFvManager, IAppManager), one per process.
//
// The program serves it from a singleton class object
// (RegisterFvManagerClassObject), so the system manager's own reference and
// every other creation get the same object; CFvManagerServer puts that
// object on the session bus. Its methods run on the user-interface thread
// and carry their work out by sending messages to registered windows
// (PrivateMessages.h); a window that is not registered is skipped and the
// method still succeeds. What a method needs of the windows themselves
// (raising the frame, focus, whether it takes input) comes in through
// FvManagerHooks, which the main frame sets.

#include "Folivex/core/IAppManager.h"
#include "Folivex/core/IFvManager.h"
#include "Platform/ComError.h"
#include "Platform/ComObject.h"
#include "Platform/WindowMessages.h"
#include "SRC/ComErrorInfo.h"

#include <functional>
#include <vector>

struct IUserTable;

// What the automation object asks of the windows. Each hook may be empty.
struct FvManagerHooks {
    // Restores the window when it is minimised and brings it to the front.
    // Empty: nothing happens.
    std::function<void(HWND)> activateWindow;
    // Whether the window takes input; a modal dialog or a long operation
    // disables the main frame. Empty: it does.
    std::function<bool(HWND)> isWindowEnabled;
    // Gives the window the keyboard focus. Empty: nothing happens.
    std::function<void(HWND)> setFocus;
    // Ends the application's message loop. Empty: the application object's
    // main loop is left.
    std::function<void()> quit;
};

// The connection point of _IFvManagerEvents: the sinks that advised, in the
// order they came; an unadvised sink leaves an empty place.
class CProxy_IFvManagerEvents {
public:
    // E_POINTER for a null sink or cookie.
    HRESULT Advise(_IFvManagerEvents* sink, DWORD* cookie);
    // E_INVALIDARG for a cookie that names no sink.
    HRESULT Unadvise(DWORD cookie);

    // Calls every sink with the database; the last sink's result, S_OK with
    // none. A sink may advise or unadvise while it is called.
    HRESULT Fire_OnOpenDB(IDispatch* pDatabase);
    HRESULT Fire_OnCloseDB(IDispatch* pDatabase);

private:
    template<class Call>
    HRESULT Fire(Call call);

    std::vector<CComPtr<_IFvManagerEvents>> sinks_;
};

class CFvManager final : public CComObjectRoot<IFvManager, IAppManager, ISupportErrorInfo>,
                         public CProxy_IFvManagerEvents {
public:
    CFvManager();
    ~CFvManager() override;

    // Process-wide, set by the main frame; calls read them when they run.
    static void SetHooks(FvManagerHooks hooks);

    // IFvManager
    HRESULT get_UserTable(IDispatch** pVal) override;
    HRESULT GetSelectLI(IUnknown** ppLIColl) override;
    HRESULT ActiveFolivex(std::int32_t lParam) override;
    HRESULT SelectFolder(ULONG dwFOID, ULONG dwLIID, VARIANT_BOOL bForce) override;
    HRESULT RefreshFolder(ULONG dwFOID) override;
    HRESULT AppealCome(ULONG dwLIID) override;
    HRESULT SelectLIRecord(ULONG dwLIID, VARIANT_BOOL bVal) override;
    HRESULT SelectLIRecords(const std::string& strLIIDs, ULONG dwSelLIID, VARIANT_BOOL bVal) override;
    HRESULT SelectTabPage(const Variant& vPage) override;
    HRESULT GetMainHWND(ULONG* pVal) override;
    HRESULT ActiveWord(std::int32_t lParam) override;
    HRESULT GetFactor(const std::string& bstrText, ULONG nType, std::string* pValue) override;

    // IAppManager
    HRESULT GetProcessId(std::int32_t* id) override;
    HRESULT GetMainWnd(std::int32_t* window) override;
    HRESULT GetAppPath(std::string* path) override;
    HRESULT GetAppName(std::string* name) override;
    HRESULT Quit(std::int32_t code, const std::string& reason) override;

    // ISupportErrorInfo: S_OK for IFvManager.
    HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

private:
    // SelectLIRecords once its id list has been read.
    void ShowRecords(const std::vector<std::int32_t>& ids, ULONG dwSelLIID, VARIANT_BOOL bVal);
};

// The object behind the process's FvManager reference; null for another
// object.
CFvManager* FvManagerFromUnknown(IUnknown* object);

// The events for SysManagerHooks::fireOpenDB and fireCloseDB.
void FireFvManagerOpenDB(IUnknown* fvManager, IUserTable* database);
void FireFvManagerCloseDB(IUnknown* fvManager, IUserTable* database);

// Serves FvManager in this process from one object, made on first creation
// (the application's start-up), until RevokeFvManagerClassObject (its exit).
void RegisterFvManagerClassObject();
void RevokeFvManagerClassObject();

// The number of live automation objects. While it is not 0 the program
// would stay for the clients that hold them; the main frame's close sets it
// to 0 first (ResetAutomationObjectCount), so that the program ends anyway.
long GetAutomationObjectCount();
void ResetAutomationObjectCount();

// Stores a formatted text as the last error text and publishes that same
// text to the automation client as the error info of the failing call (not
// the last error text as read back, which another thread may have replaced).
void SetComErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));
