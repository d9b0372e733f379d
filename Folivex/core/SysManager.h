#pragma once
// CSysManager: the main program's service object. It creates and holds the
// data engine's objects (the system data, the literature-type templates, the
// citation, import and export managers), the current literature database,
// the feed engine's manager, the process's own automation object and, on
// demand, the auto-update server; and it tells subscribed views when a
// database was opened or is about to be closed.
//
// One per process (GetSysManager), initialised once at start-up (Init),
// deleted at exit (CSysManagerHolder::Reset), which releases the engine's
// objects with the database last. Used on the user-interface thread; the
// members set by Init do not change afterwards, so worker threads may read
// them, and the current database is read through GetDatabase.
//
// Components that other parts of the program provide are created by class
// id through the class registry; the operations on them that the system
// manager needs beyond creation come in through SysManagerHooks.

#include "FolIO/ICitManager.h"
#include "FolIO/IExportManage.h"
#include "FolIO/IImportManage.h"
#include "FolIO/ISysTable.h"
#include "FolIO/ITemplates.h"
#include "FolIO/IUserTable.h"
#include "Folivex/core/Delegate.h"
#include "Platform/ComPtr.h"
#include "Platform/UserFolders.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct IOpenDatabasePrompts;

// Class ids of the components other deliverables serve; stored in their
// class registrations, so they cannot change.
namespace SysManagerClasses {
// The feed engine's manager (Rss.RssManager).
inline constexpr CLSID RssManager = GuidLiteral("{AB31FD94-2752-412B-9F40-45B5648C8B41}");
// The auto-update server's manager (FolAtUpd.UpdateManager), a server of its own process.
inline constexpr CLSID UpdateManager = GuidLiteral("{B8793AB1-2BB9-4302-8540-5CCA097010AD}");
// The main program's automation object (FvManager), one per process.
inline constexpr CLSID FvManager = GuidLiteral("{1A2E68A2-D506-4DFE-8740-F58454740CE7}");
} // namespace SysManagerClasses

// The kinds of CSysManager::AddListener.
enum SysManagerEventKind : int {
    kDatabaseOpened = 1,
    kDatabaseClosing = 2,
};

// What the system manager needs of components whose interfaces their own
// deliverables define. A hook left empty behaves as the missing component
// would: the step that needs it fails or does nothing, as noted.
struct SysManagerHooks {
    // IRssManager::Open of the feed engine's manager. Empty: opening fails,
    // and start-up recovers the feed database.
    std::function<HRESULT(IUnknown* rssManager, const std::string& path)> openFeedDatabase;
    // The automation object's events OnCloseDB and OnOpenDB. Empty: none.
    std::function<void(IUnknown* fvManager, IUserTable* database)> fireCloseDB;
    std::function<void(IUnknown* fvManager, IUserTable* database)> fireOpenDB;
    // An information box captioned "消息". Empty: nothing is shown.
    std::function<void(const std::string& text)> showMessage;
    // Whether the auto-update server runs. Empty: its instance mutex
    // ("FolAtUpd2.0__Runing__") is asked.
    std::function<bool()> isUpdateServerRunning;
    // Starts the auto-update server's program and waits up to 5000 ms until
    // it is ready. Empty: it cannot be started.
    std::function<bool(const std::filesystem::path& program)> startUpdateServer;
};

// IRssManager::Open of the feed engine's manager: the program's
// openFeedDatabase hook. E_NOINTERFACE for an object that is no feed manager.
HRESULT OpenRssFeedDatabase(IUnknown* rssManager, const std::string& path);

class CSysManager {
public:
    CSysManager();
    // A manager of another program folder than the running program's.
    explicit CSysManager(std::filesystem::path programFolder);
    virtual ~CSysManager();
    CSysManager(const CSysManager&) = delete;
    CSysManager& operator=(const CSysManager&) = delete;

    void SetHooks(SysManagerHooks hooks) { hooks_ = std::move(hooks); }

    // Start-up: loads the configuration, checks the style sheet and creates
    // the engine's objects in their order. False with the reason as the last
    // error text (also logged). `pumpSplash` lets the splash window draw
    // between the longer steps.
    bool Init(const std::function<void()>& pumpSplash = {});

    // Makes an opened and tested database current: the closing of the old
    // one is signalled (OnCloseDB, then the closing listeners), the old one
    // is released, the new one becomes current and its opening is signalled
    // (OnOpenDB, then the opened listeners). The other programs of the
    // system learn its path through the shared settings.
    void ReplaceDatabase(const CComPtr<IUserTable>& database);
    // Opens the database file and, once the record editor and the background
    // tasks let the old one go and its password and schema version are
    // settled, makes it current (SysManagerOpen.cpp). 1 opened; -1 refused
    // or cancelled; -2 when the user chose not to open it at the upgrade
    // question (nothing else is to be opened in its place); 0 when the
    // engine failed, with nothing shown and the current database kept.
    int OpenDatabase(const std::string& path);
    // The dialogs OpenDatabase asks through; without them a database that
    // needs a password or an upgrade question is refused.
    void SetOpenDatabasePrompts(IOpenDatabasePrompts* prompts) { openPrompts_ = prompts; }
    IOpenDatabasePrompts* GetOpenDatabasePrompts() const { return openPrompts_; }
    // The current database; null before the first one was opened.
    CComPtr<IUserTable> GetDatabase() const;
    // The current database's file as its connection reports it; empty
    // without a database.
    std::string GetDatabaseFileName() const;

    // Returns the node to keep for RemoveListener; null for another kind.
    template<class T>
    Acf::DelegateImplBase* AddListener(int kind, T* object, void (T::*method)(IUserTable*));
    // False when the node is not in the list of the kind.
    bool RemoveListener(int kind, const Acf::DelegateImplBase* node);
    // Expires when the manager goes: a listener's token kept past it
    // (ListenerToken, in a window deleted after the manager at the end) has
    // nothing to remove then.
    std::weak_ptr<const void> Lifetime() const { return lifetime_; }

    // The auto-update server's manager, or null; the manager keeps the
    // reference. Without `start` only an object obtained before is given,
    // and only while the server still runs. A server that could not be
    // started leaves why in `failure`, when given.
    IUnknown* GetUpdateManager(bool start, std::string* failure = nullptr);
    bool IsUpdateServerRunning() const;

    // Write the template collection with its changes to the user's copy of
    // "Template.xml", which start-up reads in place of the shipped one once
    // it exists. ReloadTemplates drops the reason of a failure, SaveTemplates
    // logs it.
    bool ReloadTemplates();
    bool SaveTemplates();

    // The folder of the program, set by Init.
    const std::filesystem::path& GetProgramFolder() const { return m_programFolder; }

    CComPtr<ISysTable> m_pSysTable;
    CComPtr<ITemplates> m_pTemplates;
    // The general literature type's template, for records whose type has
    // none of its own.
    CComPtr<ITemplate> m_pCurTemplate;
    CComPtr<IImportManage> m_pImportManage;
    CComPtr<IExportManage> m_pExportManage;
    CComPtr<ICitManager> m_pCitManager;
    CComPtr<IUnknown> m_pRssManager;

private:
    bool RunInit(const std::function<void()>& pumpSplash);
    bool CheckStylesheet();
    bool LoadSystemData();
    bool LoadTemplates();
    std::filesystem::path ProgramFolder() const;
    Platform::UserCopy TemplateFile() const;
    HRESULT WriteTemplates() const;
    bool CreateCitManager();
    bool CreateImportManage();
    bool CreateExportManage();
    bool OpenFeedDatabase();
    bool RecoverFeedDatabase(const std::filesystem::path& feedDatabase);
    HRESULT OpenFeed(IUnknown* rssManager, const std::filesystem::path& path) const;
    void AnnounceOpenDatabase(const std::string& path);

    SysManagerHooks hooks_;
    IOpenDatabasePrompts* openPrompts_ = nullptr;
    mutable std::mutex databaseLock_;
    CComPtr<IUserTable> m_pUserTable;
    // Empty: the running program's folder.
    std::filesystem::path fixedProgramFolder_;
    std::filesystem::path m_programFolder;
    CComPtr<IUnknown> m_pUpdateManager;
    CComPtr<IUnknown> m_pFvManager;
    bool announcedDatabase_ = false;
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>();
    Acf::Delegate<void(IUserTable*)> openedListeners_;
    Acf::Delegate<void(IUserTable*)> closingListeners_;
};

// The process's system manager, created empty on first use. Never null.
CSysManager* GetSysManager();

// Owns the process's system manager; Reset deletes it (the application's
// exit does), and a later GetSysManager makes a new one.
class CSysManagerHolder {
public:
    static void Reset();
};

template<class T>
Acf::DelegateImplBase* CSysManager::AddListener(int kind, T* object, void (T::*method)(IUserTable*))
{
    switch (kind) {
    case kDatabaseOpened:
        return openedListeners_.Add(object, method);
    case kDatabaseClosing:
        return closingListeners_.Add(object, method);
    default:
        return nullptr;
    }
}
