/*
 * Copies the names, captions and show marks of the engine's templates into plain structures, keyed
 * by type GUID. The constructor does all the template calls, so later lookups need no engine and
 * cannot meet a failing call. Lookups go through Of to a type and then through CaptionOf to a
 * caption.
 */
#include "FolIO/citation/TemplateCaptions.h"

#include "FolIO/ITemplates.h"
#include "Platform/ComError.h"
#include "Platform/ComPtr.h"

namespace FolIO {

std::string TypeCaptions::CaptionOf(std::string_view column) const
{
    // The first match wins, and its caption is returned even when empty.
    for (const CaptionedField& field : fields)
        if (field.column == column)
            return field.caption;
    return std::string(column);
}

TemplateCaptions::TemplateCaptions(ITemplates* templates)
{
    if (!templates)
        return;
    std::int32_t count = 0;
    ThrowIfFailed(templates->GetCount(&count), ITemplates::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<ITemplate> item;
        ThrowIfFailed(templates->GetItem(Variant(i), &item), ITemplates::kIID);
        if (!item)
            continue;
        GUID id;
        TypeCaptions type;
        ThrowIfFailed(item->GetGuid(&id), ITemplate::kIID);
        ThrowIfFailed(item->GetName(&type.name), ITemplate::kIID);
        std::int32_t fieldCount = 0;
        ThrowIfFailed(item->GetFieldCount(&fieldCount), ITemplate::kIID);
        for (std::int32_t f = 0; f < fieldCount; ++f) {
            CComPtr<ITemplateField> field;
            ThrowIfFailed(item->GetField(Variant(f), &field), ITemplate::kIID);
            if (!field)
                continue;
            CaptionedField entry;
            VARIANT_BOOL show = VARIANT_FALSE;
            ThrowIfFailed(field->GetName(&entry.column), ITemplateField::kIID);
            ThrowIfFailed(field->GetCaption(&entry.caption), ITemplateField::kIID);
            ThrowIfFailed(field->GetShow(&show), ITemplateField::kIID);
            // Hidden fields are kept with the mark, so CaptionOf finds them too.
            entry.show = show != VARIANT_FALSE;
            type.fields.push_back(std::move(entry));
        }
        // If two templates share a GUID, emplace keeps the first.
        types_.emplace(id, std::move(type));
    }
}

const TypeCaptions& TemplateCaptions::Of(const GUID& type) const
{
    if (const auto found = types_.find(type); found != types_.end())
        return found->second;
    if (const auto general = types_.find(kGeneralTemplateGuid); general != types_.end())
        return general->second;
    // Returning a member keeps the reference valid as long as this object.
    return none_;
}

} // namespace FolIO
