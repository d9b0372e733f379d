#pragma once
// The names the literature types give their fields, read once from the
// engine's templates: the detailed output lists a record's fields under the
// captions and in the order of its type, and the export style sheet shows
// the captions beside the values.

#include "Platform/ComBase.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct ITemplates;

namespace FolIO {

struct CaptionedField {
    std::string column;
    std::string caption;
    bool show = false;
};

struct TypeCaptions {
    std::string name;
    std::vector<CaptionedField> fields;

    // The field's caption, the column name when the type lacks the field.
    std::string CaptionOf(std::string_view column) const;
};

class TemplateCaptions {
public:
    TemplateCaptions() = default;
    // Reads every type of the collection; a null collection gives no types.
    // A failing template call throws CComError.
    explicit TemplateCaptions(ITemplates* templates);

    // The type of that GUID, else the general type, else an empty one.
    const TypeCaptions& Of(const GUID& type) const;

private:
    std::map<GUID, TypeCaptions> types_;
    TypeCaptions none_;
};

} // namespace FolIO
