#include "FolIO/import/ImportRecord.h"

#include <algorithm>

namespace FolIO {

std::string_view ImportRecord::Get(std::string_view column) const
{
    const ImportField* field = Find(column);
    return field ? std::string_view(field->value) : std::string_view();
}

ImportField* ImportRecord::Find(std::string_view column)
{
    auto it = std::find_if(fields.begin(), fields.end(), [&](const ImportField& f) { return f.column == column; });
    return it == fields.end() ? nullptr : &*it;
}

const ImportField* ImportRecord::Find(std::string_view column) const
{
    return const_cast<ImportRecord*>(this)->Find(column);
}

void ImportRecord::Set(std::string_view column, std::string value)
{
    ImportField* field = Find(column);
    if (value.empty()) {
        if (field)
            fields.erase(fields.begin() + (field - fields.data()));
        return;
    }
    if (field)
        field->value = std::move(value);
    else
        fields.push_back({column, std::move(value)});
}

} // namespace FolIO
