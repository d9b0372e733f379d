/*
 * Builds the engine's objects at start-up, holds them for the process and switches the current
 * literature database. Init runs RunInit, whose steps depend on each other: the program folder
 * comes first because later steps build their paths from it, and the templates come before the
 * managers that are handed them. A step fails either by returning false after storing a text or by
 * throwing, and Init turns a CComError or std::exception into false as well. The current database
 * sits behind databaseLock_, and ReplaceDatabase swaps it between the closing and the opening
 * signals. The auto-update server is contacted on request only.
 */
#include "Folivex/core/SysManager.h"

#include "FolIO/ISharedSettings.h"
#include "FolIO/ISqlDatabase.h"
#include "Folivex/core/JournalFactorTable.h"
#include "Folivex/core/OperateConfig.h"
#include "Platform/ClassRegistry.h"
#include "Platform/ComError.h"
#include "Platform/KernelObjects.h"
#include "Platform/ProgramFolder.h"
#include "Platform/UserFolders.h"
#include "SRC/CatchSite.h"
#include "SRC/ErrorManager.h"
#include "SRC/TraceLog.h"
#include "rss/IRssManager.h"

#include <libxml/parser.h>
#include <libxslt/xsltInternals.h>

#include <memory>
#include <system_error>

namespace {

// The general literature type, whose template stands in for records of a
// type without one.
constexpr const char* kGeneralTemplate = "{041D4F77-279E-4405-0001-4388361B9CFF}";
// The auto-update server's instance name, shared with the server itself.
constexpr const char* kUpdateServerInstance = "FolAtUpd2.0";
// A start-up failure is shown to the user in a message box: longer texts
// would only say what the log says in full.
constexpr std::size_t kErrorTextLimit = 256;

// The caller passes its own __LINE__, so the log points at the step that failed and not at this
// helper.
TraceLogLocation InitLocation(int line)
{
    return TraceLogLocation{"SysManager", line, "CSysManager::Init", TraceLevel::Error};
}

// Stores a start-up failure as the last error text and logs it.
bool Fail(int line, const std::string& text)
{
    // The text goes in as an argument of "%s" because it may hold a file path, and a percent sign
    // in it would otherwise be read as a conversion.
    SetLastErrorText("%s", text.c_str());
    TraceLogPrintf(InitLocation(line), "%s", text.c_str());
    return false;
}

// An object that could not be created: the failed creation is logged as the
// expression that made it, and the text stored for the user.
bool FailCreate(int line, HRESULT hr, const char* expression, const char* text)
{
    TakeErrorInfo();
    TraceLogPrintf(InitLocation(line), "Failed(0x%08X);%s", static_cast<unsigned>(hr), expression);
    SetLastErrorText("%s", text);
    return false;
}

// Fills `target` only once the object exists; on failure `target` keeps what it held and the texts
// go to FailCreate.
template<class I>
bool Create(int line, const CLSID& clsid, CComPtr<I>& target, const char* expression, const char* text)
{
    CComPtr<I> created;
    const HRESULT hr = CreateInstance(clsid, &created);
    if (FAILED(hr))
        return FailCreate(line, hr, expression, text);
    target = created;
    return true;
}

// A component that another deliverable serves and this build does not
// install at all (its class is registered nowhere) is left out with a
// warning, so that the program starts without it; one that is installed but
// fails still stops the start.
bool IsInstalled(int line, const CLSID& clsid, const char* expression)
{
    CComPtr<IClassFactory> factory;
    const HRESULT hr =
        CClassRegistry::Instance().GetClassObject(clsid, IClassFactory::kIID, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        TakeErrorInfo();
    // Only "class not registered" counts as absent. Any other failure answers true on purpose, so
    // that the Create that follows meets the failure itself and stops the start with a text. The
    // factory fetched here is just a probe and is dropped on return.
    if (hr != REGDB_E_CLASSNOTREG)
        return true;
    TraceLogPrintf(TraceLogLocation{"SysManager", line, "CSysManager::Init", TraceLevel::Warning},
                   "Not installed;%s", expression);
    return false;
}

bool FileExists(const std::filesystem::path& path)
{
    // The overload with an error code does not throw when the path cannot be examined; such a path
    // counts as missing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The first `limit` characters of a UTF-8 text.
std::string CutToCharacters(const std::string& text, std::size_t limit)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut always
        // falls before a lead byte. With limit 2 and "a中b", 'a' makes the count 1 and the first
        // byte of 中 makes it 2, its two other bytes are skipped, and 'b' at index 4 meets the
        // limit: the result is the first 4 bytes, "a中".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == limit)
            return text.substr(0, i);
    }
    return text;
}

// Keeps the one instance in a function-local static, so it is constructed on first use, whatever
// the initialisation order of other globals.
std::unique_ptr<CSysManager>& SysManagerInstance()
{
    static std::unique_ptr<CSysManager> manager;
    return manager;
}

} // namespace

CSysManager::CSysManager() = default;

// An empty path here has the same effect as the default constructor: RunInit then asks the
// platform for the folder.
CSysManager::CSysManager(std::filesystem::path programFolder) : fixedProgramFolder_(std::move(programFolder)) {}

CSysManager::~CSysManager()
{
    // The token expires before the listener lists are cleared, so a holder that checks Lifetime
    // from here on no longer tries to remove itself. The listeners are dropped without being
    // called.
    lifetime_.reset();
    closingListeners_.Clear();
    openedListeners_.Clear();
    m_pFvManager = nullptr;
    m_pUpdateManager = nullptr;
    m_pRssManager = nullptr;
    m_programFolder.clear();
    m_pCitManager = nullptr;
    m_pExportManage = nullptr;
    m_pImportManage = nullptr;
    m_pCurTemplate = nullptr;
    m_pTemplates = nullptr;
    m_pSysTable = nullptr;
    // An empty path withdraws the announcement, and this is done only if an earlier one went
    // through.
    if (announcedDatabase_)
        AnnounceOpenDatabase(std::string());
    std::lock_guard guard(databaseLock_);
    m_pUserTable = nullptr;
}

// Runs the start-up steps and turns what they throw into a false result with a stored text.
// Nothing is undone on failure: members created before the failing step stay set until the
// destructor releases them.
bool CSysManager::Init(const std::function<void()>& pumpSplash)
{
    std::string text;
    int clause = 0;
    try {
        return RunInit(pumpSplash);
    } catch (const CComError& error) {
        text = FormatComErrorText(error);
        clause = kComErrorClause;
    } catch (const std::exception& error) {
        text = FormatStdExceptionMessage(error);
        clause = kStdExceptionClause;
    }
    // Reached only after an exception, since the try block returns in the normal case. `clause`
    // tells the report which of the two handlers caught it.
    text = CutToCharacters(text, kErrorTextLimit);
    ReportCaughtFailure(CATCH_SITE_LOG_ONLY(), text, clause);
    SetLastErrorText("%s", text.c_str());
    return false;
}

// The order matters: CreateCitManager, CreateImportManage and CreateExportManage pass on
// m_pTemplates, CreateExportManage also passes on m_pCitManager, and the journal factors are
// loaded from m_pSysTable.
bool CSysManager::RunInit(const std::function<void()>& pumpSplash)
{
    const auto pump = [&] {
        if (pumpSplash)
            pumpSplash();
    };

    m_programFolder = fixedProgramFolder_.empty() ? Platform::GetProgramFolder() : fixedProgramFolder_;
    if (!GetOperateConfig().Load(Platform::UserPath(Platform::UserFolder::kSettings, "Config.xml", m_programFolder)))
        return false;
    if (!CheckStylesheet())
        return false;

    // Other processes reach this same object; the program runs without it.
    if (FAILED(CreateInstance(SysManagerClasses::FvManager, &m_pFvManager)))
        TakeErrorInfo();

    if (!LoadSystemData() || !LoadTemplates())
        return false;
    pump();
    if (!CreateCitManager())
        return false;
    ThrowIfFailed(m_pTemplates->GetTemplate(Variant(kGeneralTemplate), &m_pCurTemplate), ITemplates::kIID);
    if (!CreateImportManage())
        return false;
    pump();
    if (!CreateExportManage() || !OpenFeedDatabase())
        return false;
    pump();
    GetJournalFactorTable().Load(m_pSysTable);
    return true;
}

bool CSysManager::CheckStylesheet()
{
    // The style sheet is only compiled here, to find a broken installation
    // at start rather than at the first record shown.
    const std::filesystem::path path = m_programFolder / "Xslt" / "folivex.xslt";
    // The flags keep libxml2 off the network and stop it from printing its own messages; a failure
    // shows only as a null document.
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document)
        return Fail(__LINE__, "加载XSL“" + path.string() + "”文件错误");
    // On success the style sheet owns the document, so xsltFreeStylesheet below releases both and
    // freeing the document as well would be a double free. On failure the document still belongs
    // to this function.
    xsltStylesheetPtr stylesheet = xsltParseStylesheetDoc(document);
    if (!stylesheet) {
        xmlFreeDoc(document);
        TraceLogPrintf(InitLocation(__LINE__), "Msxml3.dll版本过低，设置XSLTemplate对象的stylesheet时发生异常。");
        SetLastErrorText("无法创建CLSID_XSLTemplate");
        return false;
    }
    xsltFreeStylesheet(stylesheet);
    return true;
}

bool CSysManager::LoadSystemData()
{
    if (!Create(__LINE__, CLSID_SysTable, m_pSysTable, "m_pSysTable.CreateInstance(__uuidof(SysTable))",
                "无法创建SysTable对象"))
        return false;
    const auto journals = m_programFolder / "Magazine.fvs";
    const auto headings = m_programFolder / "MeSH.fvs";
    // Checked ahead of the load so that the message can name the file. If both are missing, the
    // journal file is the one reported.
    for (const auto& file : {journals, headings})
        if (!FileExists(file))
            return Fail(__LINE__, file.string() + "文件未找到！");
    ThrowIfFailed(m_pSysTable->LoadDataFiles(journals.string(), headings.string()), ISysTable::kIID);
    return true;
}

bool CSysManager::LoadTemplates()
{
    if (!Create(__LINE__, CLSID_Templates, m_pTemplates, "m_pTemplates.CreateInstance(__uuidof(Templates))",
                "无法创建Templates对象"))
        return false;
    // The same UserCopy serves WriteTemplates, which saves to its `user` path.
    const auto file = TemplateFile().ForReading();
    if (!FileExists(file))
        return Fail(__LINE__, file.string() + "文件未找到！");
    ThrowIfFailed(m_pTemplates->Load(Variant(file.string())), ITemplates::kIID);
    return true;
}

// Returns true with m_pCitManager still null when the component is not installed, so users of that
// member have to allow for null.
bool CSysManager::CreateCitManager()
{
    if (!IsInstalled(__LINE__, CLSID_CitManager, "m_pCitManager.CreateInstance(CLSID_CitManager)"))
        return true;
    if (!Create(__LINE__, CLSID_CitManager, m_pCitManager, "m_pCitManager.CreateInstance(CLSID_CitManager)",
                "无法创建CitManager对象"))
        return false;
    const HRESULT hr = m_pCitManager->LoadFormats(m_programFolder.string(), m_pTemplates);
    ThrowIfFailed(hr, ICitManager::kIID);
    // A success code other than S_OK, such as S_FALSE, passes ThrowIfFailed but still stops the
    // start here.
    if (hr != S_OK)
        return Fail(__LINE__, "著录格式列表加载失败！");
    return true;
}

bool CSysManager::CreateImportManage()
{
    if (!IsInstalled(__LINE__, CLSID_ImportManage, "m_pImportManage.CreateInstance(__uuidof(FolIOLib::ImportManage))"))
        return true;
    if (!Create(__LINE__, CLSID_ImportManage, m_pImportManage,
                "m_pImportManage.CreateInstance(__uuidof(FolIOLib::ImportManage))", "无法创建ImportManage对象"))
        return false;
    ThrowIfFailed(m_pImportManage->SetProgramFolder(m_programFolder.string()), IImportManage::kIID);
    ThrowIfFailed(m_pImportManage->SetTemplates(m_pTemplates), IImportManage::kIID);
    return true;
}

bool CSysManager::CreateExportManage()
{
    if (!IsInstalled(__LINE__, CLSID_ExportManage, "m_pExportManage.CreateInstance(__uuidof(FolIOLib::ExportManage))"))
        return true;
    if (!Create(__LINE__, CLSID_ExportManage, m_pExportManage,
                "m_pExportManage.CreateInstance(__uuidof(FolIOLib::ExportManage))", "无法创建ExportManage对象"))
        return false;
    ThrowIfFailed(m_pExportManage->SetTemplates(m_pTemplates), IExportManage::kIID);
    // m_pCitManager is null here when the citation component is not installed; the start goes on
    // with that null handed over.
    ThrowIfFailed(m_pExportManage->SetCitManager(m_pCitManager), IExportManage::kIID);
    ThrowIfFailed(m_pExportManage->SetProgramFolder(m_programFolder.string()), IExportManage::kIID);
    return true;
}

HRESULT OpenRssFeedDatabase(IUnknown* rssManager, const std::string& path)
{
    CComQIPtr<IRssManager> manager(rssManager);
    if (!manager)
        return E_NOINTERFACE;
    return manager->Open(path);
}

HRESULT CSysManager::OpenFeed(IUnknown* rssManager, const std::filesystem::path& path) const
{
    return hooks_.openFeedDatabase ? hooks_.openFeedDatabase(rssManager, path.string()) : E_NOTIMPL;
}

bool CSysManager::OpenFeedDatabase()
{
    if (!IsInstalled(__LINE__, SysManagerClasses::RssManager, "m_pRssManager.CreateInstance(RssLib::CLSID_RssManager)"))
        return true;
    if (!Create(__LINE__, SysManagerClasses::RssManager, m_pRssManager,
                "m_pRssManager.CreateInstance(RssLib::CLSID_RssManager)", "无法创建RssManager对象"))
        return false;
    const auto feedDatabase = Platform::UserPath(Platform::UserFolder::kData, "DB/RssTab.fvr", m_programFolder);
    // A failed open does not end the start by itself; it leads to the recovery, which decides the
    // result.
    if (SUCCEEDED(OpenFeed(m_pRssManager, feedDatabase)))
        return true;
    TakeErrorInfo();
    return RecoverFeedDatabase(feedDatabase);
}

// Replaces the feed database with the empty one shipped in the program folder and opens that.
// Without the shipped file it returns true and m_pRssManager remains the object whose open failed.
bool CSysManager::RecoverFeedDatabase(const std::filesystem::path& feedDatabase)
{
    if (hooks_.showMessage)
        hooks_.showMessage("RSS数据库文件已损坏或被转移，将自动新建空白RSS数据库文件");
    const auto emptyTemplate = m_programFolder / "NewRssTab.fvr";
    if (!FileExists(emptyTemplate))
        return true;
    std::filesystem::create_directories(feedDatabase.parent_path());
    // Overwrites the file that could not be opened, and no copy of it is kept here. This call and
    // the one above throw on failure, which ends in Init's std::exception handler.
    std::filesystem::copy_file(emptyTemplate, feedDatabase, std::filesystem::copy_options::overwrite_existing);

    // A second manager object is opened on the new file, and the member is replaced only after
    // that succeeded.
    CComPtr<IUnknown> rssManager;
    if (!Create(__LINE__, SysManagerClasses::RssManager, rssManager,
                "pRssManager.CreateInstance(RssLib::CLSID_RssManager)", "无法创建RssManager对象"))
        return false;
    ThrowIfFailed(OpenFeed(rssManager, feedDatabase));
    m_pRssManager = rssManager;
    return true;
}

void CSysManager::ReplaceDatabase(const CComPtr<IUserTable>& database)
{
    // This extra reference keeps the old database alive through the closing signals and the swap.
    // While the closing listeners run, GetDatabase still returns the old one.
    CComPtr<IUserTable> old = GetDatabase();
    if (old) {
        if (m_pFvManager && hooks_.fireCloseDB)
            hooks_.fireCloseDB(m_pFvManager, old);
        closingListeners_.Invoke(old.Get());
    }
    {
        // The lock covers the swap alone. std::mutex is not recursive, so a listener calling
        // GetDatabase while it was held would deadlock.
        std::lock_guard guard(databaseLock_);
        m_pUserTable = database;
    }
    // Gives up this function's reference outside the lock and before the new database is
    // signalled; if it was the last one, the old database goes now.
    old = nullptr;

    std::string path;
    if (database && SUCCEEDED(database->GetFilePath(&path)))
        AnnounceOpenDatabase(path);
    else
        TakeErrorInfo();

    if (m_pFvManager && hooks_.fireOpenDB)
        hooks_.fireOpenDB(m_pFvManager, database);
    // A null `database` comes this far too, so the listeners and the fireOpenDB hook must accept
    // null.
    openedListeners_.Invoke(database.Get());
}

void CSysManager::AnnounceOpenDatabase(const std::string& path)
{
    // The other programs of the system find the main program's database
    // here; without the shared settings they do without it.
    CComPtr<ISharedSettings> settings;
    if (FAILED(CreateInstance(CLSID_SharedSettings, &settings)) || FAILED(settings->SetOpenDatabase(path))) {
        TakeErrorInfo();
        return;
    }
    // Set only after the settings took the path; a failure above leaves the flag as it was. The
    // destructor uses it to decide whether there is something to withdraw.
    announcedDatabase_ = !path.empty();
}

// Copies the pointer under the lock, so the caller owns a reference and can go on using the
// database even if ReplaceDatabase swaps it meanwhile.
CComPtr<IUserTable> CSysManager::GetDatabase() const
{
    std::lock_guard guard(databaseLock_);
    return m_pUserTable;
}

std::string CSysManager::GetDatabaseFileName() const
{
    const CComPtr<IUserTable> database = GetDatabase();
    if (!database)
        return std::string();
    CComPtr<IUnknown> connection;
    ThrowIfFailed(database->GetConnection(&connection), IUserTable::kIID);
    CComPtr<ISqlDatabase> sql;
    const HRESULT hr = connection ? connection->QueryInterface(&sql) : E_POINTER;
    // E_NOINTERFACE is let through here and becomes E_POINTER below, so a connection without
    // ISqlDatabase is reported the same way as a null connection. Other failures are thrown with
    // their own code.
    if (FAILED(hr) && hr != E_NOINTERFACE)
        ThrowIfFailed(hr, ISqlDatabase::kIID);
    if (!sql)
        ThrowIfFailed(E_POINTER, ISqlDatabase::kIID);
    std::string fileName;
    ThrowIfFailed(sql->GetFileName(&fileName), ISqlDatabase::kIID);
    return fileName;
}

// `kind` must be the one given to AddListener, because it selects the list that is searched.
bool CSysManager::RemoveListener(int kind, const Acf::DelegateImplBase* node)
{
    switch (kind) {
    case kDatabaseOpened:
        return openedListeners_.Remove(node);
    case kDatabaseClosing:
        return closingListeners_.Remove(node);
    default:
        return false;
    }
}

bool CSysManager::IsUpdateServerRunning() const
{
    if (hooks_.isUpdateServerRunning)
        return hooks_.isUpdateServerRunning();
    Platform::CNamedMutex instance;
    // "Runing" is part of the mutex name; correcting the spelling here alone would ask for a
    // different mutex.
    return instance.Open(std::string(kUpdateServerInstance) + "__Runing__");
}

// The result is a borrowed pointer: a later call that finds the server stopped releases the object
// behind it, so a caller that keeps it longer needs its own reference.
IUnknown* CSysManager::GetUpdateManager(bool start, std::string* failure)
{
    const bool running = IsUpdateServerRunning();
    // An object of a server that has ended is of no more use; dropping it makes the next request
    // with `start` connect anew.
    if (!running)
        m_pUpdateManager = nullptr;
    if (!start || m_pUpdateManager)
        return m_pUpdateManager.Get();

    const auto program = m_programFolder / "FolAtUpd";
    // The connection's own cause when the server ran but did not answer.
    std::string cause;
    // A server already running is not started again, as the hook is asked only when `running` is
    // false.
    if (running || (hooks_.startUpdateServer && hooks_.startUpdateServer(program))) {
        CComPtr<IUnknown> manager;
        if (SUCCEEDED(CreateInstance(SysManagerClasses::UpdateManager, &manager)) && manager) {
            m_pUpdateManager = manager;
            return m_pUpdateManager.Get();
        }
        cause = TakeErrorInfo().value_or(ErrorInfo{}).description;
        if (cause.empty())
            cause = "自动更新程序没有应答";
    }
    // The bracketed cause appears only if the server ran but gave no object. If it could not be
    // started, `cause` is empty and the text ends with the program's path.
    if (failure)
        *failure = "无法运行自动更新程序：" + program.string() + (cause.empty() ? "" : "（" + cause + "）");
    return nullptr;
}

std::filesystem::path CSysManager::ProgramFolder() const
{
    // Before Init (windows shown on their own, as in tests) the program
    // folder is where the process says it is, never the current folder.
    if (!m_programFolder.empty())
        return m_programFolder;
    return fixedProgramFolder_.empty() ? Platform::GetProgramFolder() : fixedProgramFolder_;
}

Platform::UserCopy CSysManager::TemplateFile() const
{
    return Platform::UserCopyOf("Template.xml", ProgramFolder());
}

HRESULT CSysManager::WriteTemplates() const
{
    // Without a loaded collection there is nothing to save, and an existing user's copy stays
    // untouched.
    if (!m_pTemplates)
        return E_POINTER;
    const std::filesystem::path target = TemplateFile().user;
    std::error_code error;
    // The error is not looked at: if the folder could not be made, the Save below is left to
    // report the failure.
    std::filesystem::create_directories(target.parent_path(), error);
    return m_pTemplates->Save(Variant(target.string()));
}

// Writes the collection and reads nothing back, despite its name. ThrowIfFailed turns a failure
// code into an exception, so codes and thrown file errors both end as false.
bool CSysManager::ReloadTemplates()
{
    try {
        ThrowIfFailed(WriteTemplates(), ITemplates::kIID);
        return true;
    } catch (const CComError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool CSysManager::SaveTemplates()
{
    return CatchAtSite(
        CATCH_SITE_LOG_ONLY(),
        [&] {
            ThrowIfFailed(WriteTemplates(), ITemplates::kIID);
            return true;
        },
        false);
}

// The check and the creation are not locked, so the first call has to be made before worker
// threads use the manager.
CSysManager* GetSysManager()
{
    auto& manager = SysManagerInstance();
    if (!manager)
        manager = std::make_unique<CSysManager>();
    return manager.get();
}

// unique_ptr clears its pointer before deleting the object, so a GetSysManager call made while the
// destructor runs would create a second manager.
void CSysManagerHolder::Reset() { SysManagerInstance().reset(); }
