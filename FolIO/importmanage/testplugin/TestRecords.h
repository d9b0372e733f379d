#pragma once
// The test plug-in's own record, record set and search setting, shared by
// its import plug-in and its online search: the engine has to take them
// through the contract alone.

#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/ISearchSetting.h"
#include "Platform/ComObject.h"

#include <strings.h>
#include <string>
#include <utility>
#include <vector>

namespace {

class Record final : public CComObjectRoot<IIORecord> {
public:
    HRESULT GetFieldCount(std::int32_t* count) override
    {
        *count = static_cast<std::int32_t>(fields_.size());
        return S_OK;
    }
    HRESULT GetFieldName(std::int32_t index, std::string* name) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= fields_.size())
            return E_INVALIDARG;
        *name = fields_[static_cast<std::size_t>(index)].first;
        return S_OK;
    }
    HRESULT GetFieldValue(std::int32_t index, Variant* value) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= fields_.size())
            return E_INVALIDARG;
        *value = fields_[static_cast<std::size_t>(index)].second;
        return S_OK;
    }
    HRESULT GetField(const std::string& name, Variant* value) override
    {
        *value = Variant();
        for (const auto& [fieldName, fieldValue] : fields_)
            if (strcasecmp(fieldName.c_str(), name.c_str()) == 0) {
                *value = fieldValue;
                break;
            }
        return S_OK;
    }
    HRESULT PutField(const std::string& name, const Variant& value) override
    {
        std::erase_if(fields_, [&](const auto& field) { return strcasecmp(field.first.c_str(), name.c_str()) == 0; });
        return AddField(name, value);
    }
    HRESULT AddField(const std::string& name, const Variant& value) override
    {
        if (!value.IsEmpty())
            fields_.emplace_back(name, value);
        return S_OK;
    }
    HRESULT Trim() override { return S_OK; }
    HRESULT FillDefaultType() override { return S_OK; }
    HRESULT ClearFormatted() override { return S_OK; }

private:
    std::vector<std::pair<std::string, Variant>> fields_;
};

class Recordset final : public CComObjectRoot<IIORecordset> {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(records_.size()); }

    HRESULT get_Count(std::int32_t* count) override
    {
        *count = static_cast<std::int32_t>(records_.size());
        return S_OK;
    }
    HRESULT get_Item(std::int32_t index, IUnknown** record) override
    {
        if (!record)
            return E_POINTER;
        if (index < 0 || static_cast<std::size_t>(index) >= records_.size())
            return E_INVALIDARG;
        return records_[static_cast<std::size_t>(index)].CopyTo(record);
    }
    HRESULT Add(IUnknown* record) override
    {
        if (!record)
            return E_INVALIDARG;
        records_.emplace_back(record);
        return S_OK;
    }
    HRESULT Remove(const Variant&) override { return E_NOTIMPL; }
    HRESULT Clear() override
    {
        records_.clear();
        return S_OK;
    }
    HRESULT Append(IIORecordset*) override { return E_NOTIMPL; }
    HRESULT ForEach(std::int32_t) override { return S_OK; }

private:
    std::vector<CComPtr<IUnknown>> records_;
};

// The strategy is the setting's name; the remark goes with every copy (the
// online search carries the test's wish in it from a form to its searches).
class Setting final : public CComObjectRoot<ISearchSetting> {
public:
    explicit Setting(std::string name, std::string remark = {}) : name_(std::move(name)), remark_(std::move(remark)) {}

    HRESULT Load(IUnknown*) override { return S_OK; }
    HRESULT Save(IUnknown*) override { return S_OK; }
    HRESULT QueryFlag(std::int32_t, VARIANT_BOOL* flag) override
    {
        if (flag)
            *flag = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT GetColumns(std::string* columns) override
    {
        *columns = "检索策略";
        return S_OK;
    }
    HRESULT GetColumnValue(const std::string&, Variant* value) override
    {
        *value = Variant(name_);
        return S_OK;
    }
    HRESULT SetValue(const std::string&, const Variant*) override { return S_FALSE; }
    HRESULT Clone(ISearchSetting** copy) override
    {
        *copy = MakeComObject<Setting>(name_, remark_).Detach();
        return S_OK;
    }
    HRESULT get_Name(std::string* name) override
    {
        *name = name_;
        return S_OK;
    }
    HRESULT put_Name(const std::string& name) override
    {
        name_ = name;
        return S_OK;
    }
    HRESULT get_Remark(std::string* remark) override
    {
        *remark = remark_;
        return S_OK;
    }
    HRESULT put_Remark(const std::string& remark) override
    {
        remark_ = remark;
        return S_OK;
    }

private:
    std::string name_;
    std::string remark_;
};

inline CComPtr<Record> MakeRecord(std::initializer_list<std::pair<const char*, Variant>> fields)
{
    auto record = MakeComObject<Record>();
    for (const auto& [name, value] : fields)
        record->AddField(name, value);
    return record;
}

#ifndef TEST_PLUGIN_ID
#define TEST_PLUGIN_ID "{ACF716F1-F73F-465E-B090-E0C98364D936}"
#endif
constexpr GUID kTestPluginId = GuidLiteral(TEST_PLUGIN_ID);
constexpr const char* kJournalArticleText = "{041D4F77-279E-4405-0002-4388361B9CFF}";

// The three records every search finds; `title` names the first, `remark`
// goes into its "Remark".
inline std::vector<CComPtr<Record>> FixedRecords(const std::string& title, const Variant& remark)
{
    return {
        MakeRecord({{"Type", Variant(kJournalArticleText)},
                    {"Title", Variant(title.empty() ? std::string("插件题录一") : title)},
                    {"Author", Variant("张三;李四")},
                    {"Magazine", Variant("中华医学杂志")},
                    {"PubYear", Variant(2020)},
                    {"NOID", Variant("插件笔记")},
                    {"ExUrl", Variant("https://example.org/1")},
                    {"Remark", remark}}),
        MakeRecord({{"Title", Variant("插件题录二")}, {"ExAllFolder", Variant("插件\\子目录")}}),
        MakeRecord({{"title", Variant("Plugin record three")}, {"Keyword", Variant("a;b")}}),
    };
}

} // namespace
