/*
 * Keeps one search's data behind a mutex and moves it to and from XML nodes. SaveTo and LoadFrom
 * define the stored form, and Save and Load wrap them for the engine. ReadSettingData and
 * WriteSettingData exchange that form with any ISearchSetting through a temporary document, so
 * they need no knowledge of its class. Saving, cloning and showing columns work on a copy taken
 * through Data(), without holding the lock; Load holds it while it fills the data in place.
 */
#include "Perioscan/NSearchSetting.h"

#include "FolIO/plugin/IPluginTask.h"
#include "FolIO/plugin/XmlNodeObject.h"
#include "Platform/ClassRegistry.h"
#include "Platform/OleDate.h"
#include "SRC/DomDocument.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace Perioscan {

namespace {

constexpr const char* kColumns = "检索策略;数据库名称;检索结果;检索时间;备注";

double NowAsOleDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 make January
    // 2024.
    const SystemTime time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec};
    return SystemTimeToOleDate(time).value_or(0);
}

int CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// Takes the text only when all of it is a number that fits the type: "12" gives 12, while "12a", "
// 12", "+12", an empty text or an overflowing value give nothing.
template<class Number>
std::optional<Number> ParseNumber(const std::string& text)
{
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return number;
}

std::string Attribute(const CDomNode& node, std::string_view name)
{
    return node.GetAttribute(name).GetWideText();
}

// An OLE date written with the shortest digits that read back the same,
// whatever the locale.
std::string FormatOleDate(double date)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, date);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool IsIntegerType(VARTYPE type)
{
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

} // namespace

CNSearchSetting::CNSearchSetting()
{
    // The struct's defaults leave these two at 0, as they depend on the moment the setting is
    // made.
    data_.endYear = CurrentYear();
    data_.searchTime = NowAsOleDate();
}

SearchSettingData CNSearchSetting::Data() const
{
    std::lock_guard lock(mutex_);
    return data_;
}

void CNSearchSetting::SetData(SearchSettingData data)
{
    std::lock_guard lock(mutex_);
    data_ = std::move(data);
}

// The element and attribute names and their nesting are what LoadFrom looks for, so the two must
// change together, and a renamed element would no longer be found in histories already saved.
void CNSearchSetting::SaveTo(CDomNode parent, const SearchSettingData& data)
{
    try {
        CDomNode item = parent.AppendElement("ITEM");
        item.SetAttributeString("NetDBID", data.netDbId);
        item.SetAttributeString("SubDBID", data.subDbId);
        CDomNode list = item.AppendElement("List");
        for (const SearchTerm& term : data.terms) {
            CDomNode entry = list.AppendElement("Item");
            entry.SetAttributeString("Logic", term.logic);
            entry.SetAttributeString("Field", term.field);
            entry.SetAttributeString("Content", term.content);
        }
        parent.AppendElement("ListExpression").SetText(data.expression);
        parent.AppendElement("ListExpressionForUser").SetText(data.expressionForUser);
        CDomNode other = parent.AppendElement("Other");
        other.SetAttributeString("name", data.name);
        other.SetAttributeString("remark", data.remark);
        other.SetAttributeString("result", std::to_string(data.resultCount));
        other.SetAttributeString("dbname", data.databaseName);
        other.SetAttributeString("year1", std::to_string(data.beginYear));
        other.SetAttributeString("year2", std::to_string(data.endYear));
        other.SetAttributeString("updid", std::to_string(data.updateId));
        other.SetAttributeString("time", FormatOleDate(data.searchTime));
    } catch (const std::exception&) {
        // What was made before the failing element stays; the save answers
        // success as the history expects.
    }
}

// Reads in the order SaveTo writes. A node with ITEM but no ListExpression, for example, still
// gives the databases and terms, while both expressions and the fields of Other keep their earlier
// values.
void CNSearchSetting::LoadFrom(const CDomNode& node, SearchSettingData& data)
{
    if (!node)
        return;
    const CDomNode item = node.GetChildElement("ITEM");
    if (!item)
        return;
    data.netDbId = Attribute(item, "NetDBID");
    data.subDbId = Attribute(item, "SubDBID");
    // Cleared before List is looked for, so an ITEM without one ends with no terms instead of the
    // earlier ones.
    data.terms.clear();
    if (const CDomNode list = item.GetChildElement("List"))
        for (const CDomNode& entry : list.GetChildElements("Item"))
            data.terms.push_back({Attribute(entry, "Logic"), Attribute(entry, "Field"), Attribute(entry, "Content")});

    const CDomNode expression = node.GetChildElement("ListExpression");
    if (!expression)
        return;
    data.expression = expression.GetText().GetWideText();
    const CDomNode expressionForUser = node.GetChildElement("ListExpressionForUser");
    if (!expressionForUser)
        return;
    data.expressionForUser = expressionForUser.GetText().GetWideText();

    CDomNode other = node.GetChildElement("Other");
    if (!other)
        return;
    data.name = Attribute(other, "name");
    data.remark = Attribute(other, "remark");
    data.resultCount = ParseNumber<std::uint32_t>(Attribute(other, "result")).value_or(0);
    data.databaseName = Attribute(other, "dbname");
    // A year that is unreadable or not positive keeps the earlier one, which in a new
    // CNSearchSetting is 1989 here and the current year for endYear.
    if (const auto year = ParseNumber<int>(Attribute(other, "year1")); year && *year > 0)
        data.beginYear = *year;
    if (const auto year = ParseNumber<int>(Attribute(other, "year2")); year && *year > 0)
        data.endYear = *year;
    data.updateId = ParseNumber<std::int32_t>(Attribute(other, "updid")).value_or(0);
    const auto time = ParseNumber<double>(Attribute(other, "time"));
    // The range check also turns away a NaN, which from_chars can read from "nan", since both
    // comparisons are then false.
    data.searchTime = time && *time >= kMinOleDate && *time <= kMaxOleDate ? *time : 0;
    // Puts the year in use back into the node, so a year2 of "0" is replaced there too. Loading
    // therefore changes the tree it reads.
    other.SetAttributeString("year2", std::to_string(data.endYear));
}

HRESULT CNSearchSetting::Load(IUnknown* node)
{
    const CDomNode parent = XmlNodeOf(node);
    if (!parent)
        return S_OK;
    // Held while LoadFrom fills data_ in place. The mutex is not recursive, so LoadFrom must not
    // come back to this setting's Data() or SetData().
    std::lock_guard lock(mutex_);
    try {
        LoadFrom(parent, data_);
    } catch (const std::exception&) {
        // The fields read before the failure stay.
    }
    return S_OK;
}

HRESULT CNSearchSetting::Save(IUnknown* node)
{
    const CDomNode parent = XmlNodeOf(node);
    if (parent)
        SaveTo(parent, Data());
    return S_OK;
}

HRESULT CNSearchSetting::QueryFlag(std::int32_t, VARIANT_BOOL* flag)
{
    if (flag)
        *flag = VARIANT_FALSE;
    return S_OK;
}

HRESULT CNSearchSetting::GetColumns(std::string* columns)
{
    if (!columns)
        return E_POINTER;
    *columns = kColumns;
    return S_OK;
}

// Answers for the names in kColumns and also for "名称" and "UpdateID", which that list leaves out.
// An unknown name gives an empty text and S_OK.
HRESULT CNSearchSetting::GetColumnValue(const std::string& column, Variant* value)
{
    if (!value)
        return E_FAIL;
    const SearchSettingData data = Data();
    if (column == "名称")
        *value = Variant(data.name);
    else if (column == "备注")
        *value = Variant(data.remark);
    else if (column == "检索策略")
        *value = Variant(data.expressionForUser);
    else if (column == "数据库名称")
        *value = Variant(data.databaseName);
    else if (column == "检索时间") {
        // A date that cannot be converted is shown as day 0 of the OLE calendar, 30 December 1899.
        const SystemTime time = OleDateToSystemTime(data.searchTime).value_or(SystemTime{1899, 12, 30});
        char text[64];
        std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                      time.minute, time.second);
        *value = Variant(std::string(text));
    } else if (column == "检索结果")
        *value = Variant(std::to_string(data.resultCount) + "条");
    else if (column == "UpdateID")
        *value = Variant(data.updateId);
    else
        *value = Variant(std::string());
    return S_OK;
}

// UpdateID is stored when its Variant holds an integer type, BeginUpdate and EndUpdate are
// accepted without effect, and other names give S_FALSE, which still counts as success for
// SUCCEEDED().
HRESULT CNSearchSetting::SetValue(const std::string& name, const Variant* value)
{
    if (!value)
        return E_INVALIDARG;
    if (name == "UpdateID") {
        if (!IsIntegerType(value->Type()))
            return E_INVALIDARG;
        std::lock_guard lock(mutex_);
        data_.updateId = static_cast<std::int32_t>(value->IntValue());
        return S_OK;
    }
    if (name == "BeginUpdate" || name == "EndUpdate")
        return S_OK;
    return S_FALSE;
}

// Copies by way of XML, so a new field reaches the copy only once SaveTo and LoadFrom both carry
// it. The caller receives the reference and must release it.
HRESULT CNSearchSetting::Clone(ISearchSetting** copy)
{
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    CDomDocument document;
    document.Create();
    CDomNode root = document.CreateRoot("ROOT");
    SaveTo(root, Data());
    CComPtr<ISearchSetting> made;
    // When the registered class cannot make an object, one is made directly, so cloning does not
    // depend on the registration.
    if (FAILED(CreateInstance(CLSID_NSearchSetting, &made)) || !made)
        made = CComPtr<ISearchSetting>(MakeComObject<CNSearchSetting>().Get());
    made->Load(MakeComObject<CXmlNodeObject>(root).Get());
    *copy = made.Detach();
    return S_OK;
}

HRESULT CNSearchSetting::get_Name(std::string* name)
{
    if (name)
        *name = Data().name;
    return S_OK;
}

HRESULT CNSearchSetting::put_Name(const std::string& name)
{
    std::lock_guard lock(mutex_);
    data_.name = name;
    return S_OK;
}

HRESULT CNSearchSetting::get_Remark(std::string* remark)
{
    if (!remark)
        return E_POINTER;
    *remark = Data().remark;
    return S_OK;
}

HRESULT CNSearchSetting::put_Remark(const std::string& remark)
{
    std::lock_guard lock(mutex_);
    data_.remark = remark;
    return S_OK;
}

// For a null setting or a failed document the struct's defaults come back, with endYear 0, as only
// the CNSearchSetting constructor puts the current year there.
SearchSettingData ReadSettingData(ISearchSetting* setting)
{
    SearchSettingData data;
    CDomDocument document;
    if (!setting || !document.Create())
        return data;
    const CDomNode node = document.CreateRoot("Root");
    setting->Save(MakeComObject<CXmlNodeObject>(node).Get());
    try {
        CNSearchSetting::LoadFrom(node, data);
    } catch (const std::exception&) {
        // What was read before the failure stays.
    }
    return data;
}

// The setting's own Load decides what it takes over: a CNSearchSetting keeps its year when data
// holds 0 for it.
void WriteSettingData(ISearchSetting* setting, const SearchSettingData& data)
{
    CDomDocument document;
    if (!setting || !document.Create())
        return;
    const CDomNode node = document.CreateRoot("Root");
    CNSearchSetting::SaveTo(node, data);
    setting->Load(MakeComObject<CXmlNodeObject>(node).Get());
}

CComPtr<ISearchSetting> SearchSettingOf(IPluginTask* task)
{
    if (!task)
        return {};
    CComPtr<IUnknown> held;
    task->GetSearchSetting(&held);
    // A held object that is no ISearchSetting counts as none, and a new setting is offered to the
    // task.
    if (const CComQIPtr<ISearchSetting> setting(held.Get()); setting)
        return CComPtr<ISearchSetting>(setting.Get());
    const CComPtr<ISearchSetting> made(MakeComObject<CNSearchSetting>().Get());
    if (FAILED(task->SetSearchSetting(made.Get())))
        return {};
    return made;
}

} // namespace Perioscan
