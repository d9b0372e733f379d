/*
 * Holds one literature type: a fixed GUID, plus a name, a built-in flag and an ordered list of
 * field objects guarded by one lock. Content copies this state out as plain values, and Assign
 * replaces it from such values. The link to the owning list is weak and can be cut from either
 * side: Delete cuts it and asks the list to remove the type, Detach only cuts it. The object still
 * answers callers that hold it afterwards.
 */
#include "FolIO/Template.h"

#include "FolIO/EngineCall_p.h"
#include "FolIO/Templates.h"

#include <algorithm>

namespace FolIO {
namespace {

constexpr const char* kTemplateSource = "Template";

// Folds only ASCII letters: "Title" matches "TITLE", while the bytes of other characters must be
// identical. Names of different length never match.
bool SameColumnName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Builds new objects in the order given, which is the order GetField's positions follow.
std::vector<CComPtr<TemplateField>> MakeFields(const std::vector<TemplateContent::Field>& fields)
{
    std::vector<CComPtr<TemplateField>> result;
    result.reserve(fields.size());
    for (const auto& f : fields)
        result.push_back(MakeComObject<TemplateField>(f.name, f.caption, f.show));
    return result;
}

} // namespace

// The weak link means that a type kept by a caller does not keep the list alive.
Template::Template(const TemplateContent& content, std::weak_ptr<TemplateList> owner)
    : guid_(content.guid), name_(content.name), builtIn_(content.builtIn), fields_(MakeFields(content.fields)),
      owner_(std::move(owner))
{
}

HRESULT Template::GetFieldCount(std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    std::lock_guard guard(lock_);
    *count = static_cast<std::int32_t>(fields_.size());
    return S_OK;
}

HRESULT Template::GetField(const Variant& key, ITemplateField** field)
{
    if (!field)
        return E_POINTER;
    *field = nullptr;
    return EngineCall(kTemplateSource, [&]() -> HRESULT {
        std::lock_guard guard(lock_);
        // A string is always taken as a name, so "2" looks for a field called 2. A name that is
        // not found is S_FALSE with a null result, not an error.
        if (key.Type() == VT_BSTR) {
            const auto found = std::ranges::find_if(
                fields_, [&](const auto& f) { return SameColumnName(f->Name(), key.StringValue()); });
            if (found == fields_.end())
                return S_FALSE;
            return HandOut(*found, field);
        }
        // Positions count from zero: with three fields, 0 to 2 are valid and 3 gives
        // DISP_E_BADINDEX, as does a key that yields no integer.
        const auto position = IntegerOfVariant(key);
        if (!position || *position < 0 || *position >= static_cast<std::int64_t>(fields_.size()))
            return DISP_E_BADINDEX;
        return HandOut(fields_[static_cast<std::size_t>(*position)], field);
    });
}

HRESULT Template::GetName(std::string* name)
{
    if (!name)
        return E_POINTER;
    std::lock_guard guard(lock_);
    *name = name_;
    return S_OK;
}

HRESULT Template::SetName(const std::string& name)
{
    std::lock_guard guard(lock_);
    name_ = name;
    return S_OK;
}

HRESULT Template::GetGuid(GUID* guid)
{
    if (!guid)
        return E_POINTER;
    *guid = guid_;
    return S_OK;
}

HRESULT Template::Delete()
{
    std::shared_ptr<TemplateList> owner;
    {
        std::lock_guard guard(lock_);
        // Taking the link out makes a second Delete return S_FALSE, as does one after Detach or
        // after the list is gone. The lock is released before Remove, so the list can call back
        // into this type.
        owner = std::exchange(owner_, {}).lock();
    }
    if (!owner)
        return S_FALSE;
    owner->Remove(this);
    return S_OK;
}

// `field` may be null when the caller does not need the new object. Names are not checked for
// duplicates; a look-up by name finds the first. The field starts with its show flag off.
HRESULT Template::AddField(const std::string& name, const std::string& caption, ITemplateField** field)
{
    if (field)
        *field = nullptr;
    if (name.empty()) {
        SetErrorInfo("字段名不能为空", kTemplateSource);
        return E_INVALIDARG;
    }
    return EngineCall(kTemplateSource, [&]() -> HRESULT {
        auto added = MakeComObject<TemplateField>(name, caption, false);
        {
            std::lock_guard guard(lock_);
            fields_.push_back(added);
        }
        return field ? HandOut(added, field) : S_OK;
    });
}

HRESULT Template::RemoveAllFields()
{
    std::lock_guard guard(lock_);
    // Drops only this type's references; a field that a caller still holds lives on outside the
    // type.
    fields_.clear();
    return S_OK;
}

HRESULT Template::IsBuiltIn(VARIANT_BOOL* builtIn)
{
    if (!builtIn)
        return E_POINTER;
    std::lock_guard guard(lock_);
    *builtIn = builtIn_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The result shares nothing with the type, so it can be used without the lock while the type
// changes.
TemplateContent Template::Content() const
{
    std::lock_guard guard(lock_);
    TemplateContent content{guid_, name_, builtIn_, {}};
    content.fields.reserve(fields_.size());
    for (const auto& f : fields_)
        content.fields.push_back({f->Name(), f->Caption(), f->Show()});
    return content;
}

void Template::Assign(const TemplateContent& content)
{
    // Built before the lock is taken, so readers wait only for the swap, and a failure while
    // building leaves the type unchanged.
    auto fields = MakeFields(content.fields);
    std::lock_guard guard(lock_);
    name_ = content.name;
    builtIn_ = content.builtIn;
    fields_ = std::move(fields);
}

// Afterwards Delete returns S_FALSE without reaching the list.
void Template::Detach()
{
    std::lock_guard guard(lock_);
    owner_.reset();
}

} // namespace FolIO
