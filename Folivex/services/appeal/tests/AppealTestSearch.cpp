// The search object of the request input's test plug-in: the engine's test
// plug-in built with this file in place of its search windows, under the
// ids of the PubMed and CNKI plug-ins. It has no windows; it only stores
// records through its task, as the request input asks the site plug-ins to:
//   ImportFromText  one record per PubMed id of the comma-joined list
//                   ("Article <id>", AccessNum the id); a list holding
//                   anything but ids fails with a text of its own.
//   UpdateFromUrl   one record named after the link's last path segment;
//                   a segment "empty" stores nothing, "broken" fails with
//                   a text of its own.

#include "FolIO/importmanage/testplugin/TestOnlineSearch.h"
#include "FolIO/importmanage/testplugin/TestRecords.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Platform/ComError.h"

#include <string_view>

namespace {

CComPtr<Record> PubMedRecord(const std::string& id)
{
    return MakeRecord({{"Type", Variant(kJournalArticleText)},
                       {"Title", Variant("Article " + id)},
                       {"Author", Variant("Smith J;Lee K")},
                       {"Magazine", Variant("J Test Med")},
                       {"PubYear", Variant(2020)},
                       {"Vol", Variant("12")},
                       {"Issue", Variant("3")},
                       {"PageNum", Variant("45-50")},
                       {"AccessNum", Variant(id)}});
}

CComPtr<Record> LinkRecord(const std::string& name)
{
    return MakeRecord({{"Type", Variant(kJournalArticleText)},
                       {"Title", Variant("链接题录 " + name)},
                       {"Author", Variant("张三;李四")},
                       {"Magazine", Variant("中华医学杂志")},
                       {"PubYear", Variant(2012)},
                       {"Vol", Variant("5")},
                       {"Issue", Variant("7")},
                       {"PageNum", Variant("100-102")}});
}

class AppealSearch final : public CComObjectRoot<IOnlineSearch> {
public:
    HRESULT GetPluginInfo(std::int32_t* kind, GUID* id) override
    {
        if (kind)
            *kind = 2;
        if (id)
            *id = kTestPluginId;
        return S_OK;
    }
    HRESULT get_SearchHWND(HWND* window) override { return NoWindow(window); }
    HRESULT get_ResultHWND(HWND* window) override { return NoWindow(window); }
    HRESULT CreateSearchWindow(HWND, VARIANT_BOOL, VARIANT_BOOL, HWND*) override { return E_NOTIMPL; }
    HRESULT CreateResultWindow(HWND, VARIANT_BOOL, VARIANT_BOOL, HWND*) override { return E_NOTIMPL; }
    HRESULT putref_Setting(IUnknown* task) override
    {
        task_ = CComQIPtr<IPluginTask>(task);
        return S_OK;
    }
    HRESULT Cancel() override { return S_OK; }
    HRESULT Destroy() override
    {
        task_ = nullptr;
        return S_OK;
    }
    HRESULT get_Setting(IUnknown** task) override
    {
        if (!task)
            return E_POINTER;
        *task = nullptr;
        return task_ ? task_->QueryInterface(IUnknown::kIID, reinterpret_cast<void**>(task)) : S_OK;
    }
    HRESULT Search() override { return E_NOTIMPL; }
    HRESULT ImportChosen() override { return E_NOTIMPL; }
    HRESULT UpdateRecords() override { return E_NOTIMPL; }
    HRESULT ImportFromText(const std::string& text) override
    {
        if (!task_)
            return E_UNEXPECTED;
        auto records = MakeComObject<Recordset>();
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string id(rest.substr(0, comma));
            if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
                SetErrorInfo("PubMed检索失败：" + id + "不是PMID");
                return E_INVALIDARG;
            }
            records->Add(PubMedRecord(id).Get());
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return task_->ImportRecords(records.Get());
    }
    HRESULT UpdateFromUrl(const std::string& url) override
    {
        if (!task_)
            return E_UNEXPECTED;
        const std::string name = url.substr(url.find_last_of('/') + 1);
        if (name == "broken") {
            SetErrorInfo("题录页面无法读取");
            return E_FAIL;
        }
        auto records = MakeComObject<Recordset>();
        if (name != "empty")
            records->Add(LinkRecord(name).Get());
        return task_->ImportRecords(records.Get());
    }
    HRESULT ImportSelected(HWND, const std::string&) override { return E_NOTIMPL; }
    HRESULT Advise(_IOnlineSearchEvents* sink, DWORD* cookie) override { return sink && cookie ? E_NOTIMPL : E_POINTER; }
    HRESULT Unadvise(DWORD) override { return E_INVALIDARG; }

private:
    static HRESULT NoWindow(HWND* window)
    {
        if (!window)
            return E_POINTER;
        *window = HWND();
        return S_OK;
    }

    CComPtr<IPluginTask> task_;
};

} // namespace

IOnlineSearch* NewTestOnlineSearch()
{
    return MakeComObject<AppealSearch>().Detach();
}
