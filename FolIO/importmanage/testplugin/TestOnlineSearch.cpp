#include "FolIO/importmanage/testplugin/TestOnlineSearch.h"

#include "FolIO/ILIFolder.h"
#include "FolIO/IUserTable.h"
#include "FolIO/importmanage/testplugin/TestRecords.h"
#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/ui/DialogParent.h"
#include "Platform/MessageWindow.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <charconv>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

constexpr const char* kSteerValue = "__TestPlugin__";
constexpr const char* kFolderValue = "__TestPlugin_Folder__";
// The result window, to itself from the slow search's thread: list now.
constexpr UINT kListRecords = WM_USER + 1;
constexpr auto kSlowAnswer = std::chrono::milliseconds(300);

std::int32_t SiteOfPlugin()
{
    static const std::pair<GUID, std::int32_t> kSites[] = {
        {GuidLiteral("{1B1599E9-53A9-49fa-923A-090C190123F1}"), kSitePubMed},
        {GuidLiteral("{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}"), kSiteCnki},
        {GuidLiteral("{B875E263-B966-4ce1-AA8F-1BF17DDF898D}"), kSiteWanfang},
        {GuidLiteral("{B875E263-B966-4ce1-AA8F-1BF17DDF898E}"), kSitePerioscan},
        {GuidLiteral("{FE125530-24A4-499F-A471-E9202C669B34}"), kSiteGoogleScholar},
    };
    for (const auto& [id, site] : kSites)
        if (id == kTestPluginId)
            return site;
    return kSitePubMed;
}

std::string TextValue(IPluginTask* task, const char* name)
{
    Variant value;
    if (task)
        task->GetValue(name, &value);
    return value.Type() == VT_BSTR ? value.StringValue() : std::string();
}

CComPtr<ISearchSetting> SettingOf(IPluginTask* task)
{
    CComPtr<IUnknown> held;
    if (task)
        task->GetSearchSetting(&held);
    return CComQIPtr<ISearchSetting>(held.Get());
}

// The window of this process whose handle is `handle`, or null.
wxWindow* WindowOf(HWND handle)
{
    wxWindow* window = handle ? FolIO::DialogParent(handle) : nullptr;
    return window && Platform::MessageWindow::FromWindow(window) == handle ? window : nullptr;
}

// The steering values for a task the host made itself (the browser search's
// imports), which the test cannot give values.
constexpr const char* kSteerEnvironment = "FOLIVEX_TEST_PLUGIN_STEER";
constexpr const char* kFolderEnvironment = "FOLIVEX_TEST_PLUGIN_FOLDER";

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Steers what the plug-in makes before any task exists: the host's tests
// set FOLIVEX_TEST_PLUGIN_MAKE to "<site>:nosearch" (no search object) or
// "<site>:nowindow" (a search form that is no window) for one site's build.
bool MakeSteer(const char* what)
{
    const char* steer = std::getenv("FOLIVEX_TEST_PLUGIN_MAKE");
    return steer && std::string(steer) == std::to_string(SiteOfPlugin()) + ":" + what;
}

class OnlineSearch;

class SearchForm final : public wxPanel {
public:
    SearchForm(wxWindow* parent, OnlineSearch* search, bool updateTask);
    // The strategy of the task the form was given.
    void ShowStrategy();

private:
    void KeepStrategy();

    OnlineSearch* search_;
    bool updateTask_;
    wxTextCtrl* strategy_;
    Platform::MessageWindow messages_{this, [this](UINT message, WPARAM, LPARAM) -> LRESULT {
                                          if (message == WM_PLUGIN_NEW_TASK)
                                              strategy_->ChangeValue(wxString());
                                          return 0;
                                      }};
};

class ResultWindow final : public wxPanel {
public:
    ResultWindow(wxWindow* parent, OnlineSearch* search);
    void List();
    HWND Page() const { return Platform::MessageWindow::FromWindow(GetParent()); }

private:
    void Import();

    OnlineSearch* search_;
    wxCheckListBox* list_;
    std::vector<CComPtr<Record>> records_;
    Platform::MessageWindow messages_{this, [this](UINT message, WPARAM, LPARAM) -> LRESULT {
                                          if (message == kListRecords)
                                              List();
                                          return 0;
                                      }};
};

class OnlineSearch final : public CComObjectRoot<IOnlineSearch, IOnlineSearchFailure> {
public:
    HRESULT GetFailureText(std::string* text) override
    {
        if (!text)
            return E_POINTER;
        *text = Steer() == "fail-why" ? kFailureText : "";
        return S_OK;
    }

    ~OnlineSearch() override
    {
        StopWorker();
        DestroyWindows();
    }

    IPluginTask* Task() const { return task_.Get(); }

    std::string Steer() const
    {
        std::string steer;
        if (const CComPtr<ISearchSetting> setting = SettingOf(task_.Get()))
            setting->get_Remark(&steer);
        if (steer.empty())
            steer = TextValue(task_.Get(), kSteerValue);
        return steer.empty() ? EnvironmentValue(kSteerEnvironment) : steer;
    }

    // The strategy is to be stored: as a task of its own (update-strategy
    // form) or added to the auto-updates (search form, high word 1).
    void FireDoFinish(bool updateTask)
    {
        const std::int32_t code = SiteOfPlugin() | (updateTask ? 0 : 1 << 16);
        const std::map<DWORD, _IOnlineSearchEvents*> sinks = sinks_;
        for (const auto& [cookie, sink] : sinks)
            if (sinks_.count(cookie))
                sink->DoFinish(code, task_.Get());
    }

    void FireDoSearch(bool updateTask)
    {
        const std::map<DWORD, _IOnlineSearchEvents*> sinks = sinks_;
        for (const auto& [cookie, sink] : sinks)
            if (sinks_.count(cookie))
                sink->DoSearch(MakeSearchCode(SiteOfPlugin(), updateTask ? kUpdateStrategyPage : kSearchPage), 0);
    }

    HRESULT GetPluginInfo(std::int32_t* kind, GUID* id) override
    {
        if (kind)
            *kind = 2;
        if (id)
            *id = kTestPluginId;
        return S_OK;
    }
    HRESULT get_SearchHWND(HWND* window) override
    {
        *window = form_ ? Platform::MessageWindow::FromWindow(form_.get()) : HWND();
        return S_OK;
    }
    HRESULT get_ResultHWND(HWND* window) override
    {
        *window = result_ ? Platform::MessageWindow::FromWindow(result_.get()) : HWND();
        return S_OK;
    }
    HRESULT CreateSearchWindow(HWND parent, VARIANT_BOOL hide, VARIANT_BOOL updateTask, HWND* window) override
    {
        if (MakeSteer("nowindow")) {
            *window = HWND();
            return S_OK;
        }
        if (!form_) {
            wxWindow* host = WindowOf(parent);
            if (!host)
                return E_INVALIDARG;
            form_ = new SearchForm(host, this, updateTask != VARIANT_FALSE);
            form_->Show(hide == VARIANT_FALSE);
        }
        return get_SearchHWND(window);
    }
    HRESULT CreateResultWindow(HWND parent, VARIANT_BOOL hide, VARIANT_BOOL, HWND* window) override
    {
        if (Steer() == "nowindow")
            return E_FAIL;
        if (!result_) {
            wxWindow* host = WindowOf(parent);
            if (!host)
                return E_INVALIDARG;
            result_ = new ResultWindow(host, this);
            result_->Show(hide == VARIANT_FALSE);
        }
        return get_ResultHWND(window);
    }
    HRESULT putref_Setting(IUnknown* task) override
    {
        task_ = CComQIPtr<IPluginTask>(task);
        if (task_ && !SettingOf(task_.Get()))
            task_->SetSearchSetting(MakeComObject<Setting>("").Get());
        if (form_)
            form_->ShowStrategy();
        return task ? S_FALSE : S_OK;
    }
    HRESULT Cancel() override
    {
        StopWorker();
        return S_OK;
    }
    HRESULT Destroy() override
    {
        StopWorker();
        DestroyWindows();
        return S_OK;
    }
    HRESULT get_Setting(IUnknown** task) override
    {
        if (!task)
            return E_POINTER;
        *task = nullptr;
        return task_ ? task_->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(task)) : S_OK;
    }
    HRESULT Search() override
    {
        if (!result_ || !task_)
            return E_UNEXPECTED;
        StopWorker();
        const HWND page = result_->Page();
        PostMessage(page, WM_PLUGIN_BUSY, 1, 0);
        const std::string steer = Steer();
        if (steer == "fail" || steer == "fail-why")
            PostMessage(page, WM_PLUGIN_BUSY, 0, -1);
        else if (steer == "slow")
            StartWorker(Platform::MessageWindow::FromWindow(result_.get()));
        else
            result_->List();
        return S_OK;
    }
    HRESULT ImportChosen() override { return E_NOTIMPL; }
    HRESULT UpdateRecords() override { return E_NOTIMPL; }
    HRESULT ImportFromText(const std::string& text) override
    {
        if (!task_)
            return E_UNEXPECTED;
        auto records = MakeComObject<Recordset>();
        if (Steer() != "empty")
            for (const CComPtr<Record>& record : FixedRecords("", Variant(text)))
                records->Add(record.Get());
        return task_->ImportRecords(records.Get());
    }
    HRESULT UpdateFromUrl(const std::string&) override { return S_FALSE; }
    HRESULT ImportSelected(HWND, const std::string& key) override
    {
        if (!task_)
            return E_UNEXPECTED;
        std::string chosen = TextValue(task_.Get(), kFolderValue);
        if (chosen.empty())
            chosen = EnvironmentValue(kFolderEnvironment);
        std::int32_t id = 0;
        if (std::from_chars(chosen.data(), chosen.data() + chosen.size(), id).ec != std::errc() || id <= 0)
            return S_FALSE;
        CComPtr<IUserTable> database;
        task_->GetDatabase(&database);
        CComPtr<ILIFolder> folder;
        if (!database || FAILED(database->GetFolder(id, &folder)) || !folder)
            return E_INVALIDARG;
        if (const HRESULT hr = task_->SetTargetFolder(folder.Get()); FAILED(hr))
            return hr;
        if (!key.empty())
            database->SetNamedValue(key, chosen);
        return S_OK;
    }
    HRESULT Advise(_IOnlineSearchEvents* sink, DWORD* cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        *cookie = ++lastCookie_;
        sinks_[*cookie] = sink;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override { return sinks_.erase(cookie) ? S_OK : E_INVALIDARG; }

private:
    void StartWorker(HWND window)
    {
        stop_ = false;
        worker_ = std::thread([this, window] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, kSlowAnswer, [this] { return stop_; }))
                PostMessage(window, kListRecords, 0, 0);
        });
    }
    void StopWorker()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable())
            worker_.join();
    }
    void DestroyWindows()
    {
        if (form_)
            form_->Destroy();
        if (result_)
            result_->Destroy();
    }

    CComPtr<IPluginTask> task_;
    wxWeakRef<SearchForm> form_;
    wxWeakRef<ResultWindow> result_;
    std::map<DWORD, _IOnlineSearchEvents*> sinks_;
    DWORD lastCookie_ = 0;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

SearchForm::SearchForm(wxWindow* parent, OnlineSearch* search, bool updateTask)
    : wxPanel(parent, wxID_ANY), search_(search), updateTask_(updateTask)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    if (updateTask)
        sizer->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("更新策略")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    strategy_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(260, -1), 0,
                               wxDefaultValidator, "Strategy");
    sizer->Add(strategy_, 1, wxALL, 4);
    auto* start = new wxButton(this, wxID_ANY, wxString::FromUTF8("检索"), wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "Search");
    sizer->Add(start, 0, wxALL, 4);
    auto* store = new wxButton(this, wxID_ANY, wxString::FromUTF8(updateTask ? "保存" : "添加到自动更新"),
                               wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               updateTask ? "Store" : "AddToUpdate");
    sizer->Add(store, 0, wxALL, 4);
    SetSizerAndFit(sizer);
    start->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        KeepStrategy();
        search_->FireDoSearch(updateTask_);
    });
    store->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        KeepStrategy();
        search_->FireDoFinish(updateTask_);
    });
}

void SearchForm::KeepStrategy()
{
    if (const CComPtr<ISearchSetting> setting = SettingOf(search_->Task())) {
        setting->put_Name(strategy_->GetValue().utf8_string());
        setting->put_Remark(TextValue(search_->Task(), kSteerValue));
    }
}

void SearchForm::ShowStrategy()
{
    std::string name;
    if (const CComPtr<ISearchSetting> setting = SettingOf(search_->Task()))
        setting->get_Name(&name);
    strategy_->ChangeValue(wxString::FromUTF8(name));
}

ResultWindow::ResultWindow(wxWindow* parent, OnlineSearch* search) : wxPanel(parent, wxID_ANY), search_(search)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(400, 120), 0, nullptr, 0, wxDefaultValidator,
                               "Records");
    sizer->Add(list_, 1, wxEXPAND | wxALL, 4);
    auto* import = new wxButton(this, wxID_ANY, wxString::FromUTF8("导入"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "Import");
    sizer->Add(import, 0, wxALL, 4);
    SetSizerAndFit(sizer);
    import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Import(); });
}

void ResultWindow::List()
{
    records_ = FixedRecords("", Variant());
    list_->Clear();
    for (const CComPtr<Record>& record : records_) {
        Variant title;
        record->GetField("Title", &title);
        list_->Append(wxString::FromUTF8(title.StringValue()));
    }
    PostMessage(Page(), WM_PLUGIN_BUSY, 0, 0);
}

void ResultWindow::Import()
{
    IPluginTask* task = search_->Task();
    if (!task)
        return;
    const HWND page = Page();
    const auto folderId = static_cast<std::int32_t>(SendMessage(page, WM_PLUGIN_QUERY_FOLDER, 1, 0));
    CComPtr<IUserTable> database;
    task->GetDatabase(&database);
    CComPtr<ILIFolder> folder;
    if (database && folderId > 0)
        database->GetFolder(folderId, &folder);
    task->SetTargetFolder(folder.Get());
    auto records = MakeComObject<Recordset>();
    if (search_->Steer() != "empty")
        for (unsigned int row = 0; row < list_->GetCount() && row < records_.size(); ++row)
            if (list_->IsChecked(row))
                records->Add(records_[row].Get());
    task->ImportRecords(records.Get());
    PostMessage(page, WM_PLUGIN_BUSY, 0, 0);
    PostMessage(page, WM_PLUGIN_IMPORTED, 0, 0);
}

} // namespace

IOnlineSearch* NewTestOnlineSearch()
{
    return MakeSteer("nosearch") ? nullptr : MakeComObject<OnlineSearch>().Detach();
}
