#pragma once
// PerioscanPlugin: the periodical search plug-in as the data engine sees
// it. It answers IImportPlugin (and IPlugin with the same pointer) for the
// engine's tasks, IOnlineSearchSupport for the search windows, keeps saved
// strategies in the task's search setting and owns the plug-in's search
// history ("HistoryList.xml" in the plug-in folder).

#include "FolIO/ISearchHistory.h"
#include "FolIO/plugin/IOnlineSearch.h"
#include "FolIO/plugin/IPlugin.h"
#include "Platform/ComObject.h"

#include <mutex>
#include <string>

namespace Perioscan {

// The id the main program selects this plug-in by.
constexpr GUID kPerioscanPluginId = GuidLiteral("{B875E263-B966-4CE1-AA8F-1BF17DDF898E}");
constexpr GUID kJournalArticleType = GuidLiteral("{041D4F77-279E-4405-0002-4388361B9CFF}");
inline constexpr const char* kPerioscanPluginName = "Perioscan检索导入插件";
// The kind of this plug-in's entries in the search history.
inline constexpr const char* kHistoryKind = "PSO_SEARCH";
inline constexpr const char* kHistoryFile = "HistoryList.xml";

class PerioscanPlugin final : public CComObjectRoot<IImportPlugin, IOnlineSearchSupport> {
public:
    ~PerioscanPlugin();

    // The plug-in folder as SetPath left it.
    std::string Folder() const;
    // The history component, made and loaded on first need; null before
    // SetPath named the plug-in folder or when it cannot be made (the
    // search then works without history).
    CComPtr<ISearchHistory> SearchHistory();

    HRESULT get_Name(std::string* name) override;
    HRESULT get_ID(GUID* id) override;
    HRESULT get_Description(std::string* description) override;
    HRESULT SetPath(std::int32_t flag, const char* folder) override;
    HRESULT GetFlag1(VARIANT_BOOL* flag) override;
    HRESULT NotImplemented1(const Variant&, const Variant&, const Variant&, const Variant&) override;
    HRESULT GetFlag2(VARIANT_BOOL* flag) override;
    HRESULT NotImplemented2(const Variant&, const Variant&) override;
    HRESULT GetFlag3(VARIANT_BOOL* flag) override;
    HRESULT GetFlag4(VARIANT_BOOL* flag) override;
    HRESULT NotImplemented3(const Variant&) override;
    HRESULT get_TypeID(std::int32_t unused, GUID* type) override;
    HRESULT GetFlag5(VARIANT_BOOL* flag) override;
    HRESULT LoadPolicy(IStream* stream, IPluginTask* task) override;
    HRESULT SavePolicy(IStream* stream, IPluginTask* task) override;
    HRESULT SearchWithSetting(IPluginTask* task, std::int32_t limit) override;
    HRESULT Accept(const Variant&, const Variant&, const Variant&, const Variant&, const Variant&, const Variant&,
                   const Variant&) override;
    HRESULT GetSelectedRecordset(IPluginTask* task, std::int32_t unused, IIORecordset** records) override;
    HRESULT QueryObject(const Variant&, const Variant&, const Variant&, IUnknown** object) override;

    HRESULT get_SupportOnlineSearch(VARIANT_BOOL* supported) override;
    HRESULT CreateOnlineSearch(IOnlineSearch** search) override;
    HRESULT CreateOnlineSearchEx(const Variant& option, IOnlineSearch** search) override;

protected:
    HRESULT QueryOtherInterface(const IID& iid, void** object) override;

private:
    mutable std::mutex mutex_;
    std::string folder_;
    CComPtr<ISearchHistory> history_;
};

} // namespace Perioscan
