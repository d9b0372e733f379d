#pragma once
// CNSearchSetting: one search of the periodical plug-in (the database, the
// terms, the years, the two expressions made from the terms) and what the
// search history shows of it (name, remark, hits, time). It travels with the
// engine's task, in saved strategies and in "HistoryList.xml", through
// ISearchSetting::Save and Load.

#include "FolIO/plugin/ISearchSetting.h"
#include "Platform/ComObject.h"
#include "SRC/DomNode.h"

#include <mutex>
#include <string>
#include <vector>

struct IPluginTask;

namespace Perioscan {

// The setting's class, through which the search history makes the entries
// it loads. Stored in history files and registrations: cannot change.
constexpr CLSID CLSID_NSearchSetting = GuidLiteral("{3812CA7C-61D3-47B4-B726-56B04F350756}");

struct SearchTerm {
    std::string logic; // "AND", "OR", "NOT"; empty for the first term
    std::string field; // the site's field code ("T", "K", ...)
    std::string content;

    friend bool operator==(const SearchTerm&, const SearchTerm&) = default;
};

// The plain content of a setting, what Save writes and Load reads.
struct SearchSettingData {
    std::string netDbId = "PERIOSCAN";
    std::string subDbId = "PSO_MZ";
    std::vector<SearchTerm> terms;
    int beginYear = 1989;
    int endYear = 0; // the current year when the setting is made
    std::string databaseName = "Perioscan检索";
    std::string expression;        // the site's form
    std::string expressionForUser; // the form the user reads
    std::uint32_t resultCount = 0;
    std::string name;
    std::string remark;
    double searchTime = 0; // an OLE date, local time
    std::int32_t updateId = 0;
};

class CNSearchSetting final : public CComObjectRoot<ISearchSetting> {
public:
    CNSearchSetting();

    SearchSettingData Data() const;
    void SetData(SearchSettingData data);

    HRESULT Load(IUnknown* node) override;
    HRESULT Save(IUnknown* node) override;
    HRESULT QueryFlag(std::int32_t unused, VARIANT_BOOL* flag) override;
    HRESULT GetColumns(std::string* columns) override;
    HRESULT GetColumnValue(const std::string& column, Variant* value) override;
    HRESULT SetValue(const std::string& name, const Variant* value) override;
    HRESULT Clone(ISearchSetting** copy) override;
    HRESULT get_Name(std::string* name) override;
    HRESULT put_Name(const std::string& name) override;
    HRESULT get_Remark(std::string* remark) override;
    HRESULT put_Remark(const std::string& remark) override;

    // Reads a setting from a node into `data`; the fields after the first
    // missing element stay as they were.
    static void LoadFrom(const CDomNode& node, SearchSettingData& data);
    static void SaveTo(CDomNode parent, const SearchSettingData& data);

private:
    mutable std::mutex mutex_;
    SearchSettingData data_;
};

// The content of any search setting, through its Save; and a content
// written into one through its Load.
SearchSettingData ReadSettingData(ISearchSetting* setting);
void WriteSettingData(ISearchSetting* setting, const SearchSettingData& data);

// The task's search setting; a task without one gets a new CNSearchSetting.
// Null only when the task refuses the new setting.
CComPtr<ISearchSetting> SearchSettingOf(IPluginTask* task);

} // namespace Perioscan
