#pragma once
// Turns a record into the pieces of its reference in a citation format:
// field values (with their column and caption) and the punctuation between
// them. The pieces keep the fields apart, so the same reference can become
// plain text, HTML, or the record document that the export style sheet
// renders field by field.

#include "FolIO/citation/CitationStyle.h"
#include "FolIO/citation/TemplateCaptions.h"
#include "FolIO/import/ImportRecord.h"

#include <string>
#include <vector>

namespace FolIO {

struct CitationPiece {
    // The `Literature` column the text comes from; empty for punctuation
    // and other text of the format.
    std::string column;
    std::string caption;
    std::string text;
};

struct RenderedRecord {
    std::uint32_t id = 0;
    std::string type;
    std::string typeName;
    std::vector<CitationPiece> pieces;
};

class CitationRenderer {
public:
    CitationRenderer(const CitationStyle& style, const TemplateCaptions& captions)
        : style_(style), captions_(captions) {}

    RenderedRecord Render(const ImportRecord& record) const;

private:
    void RenderLayout(const ImportRecord& record, const TypeCaptions& type, RenderedRecord& out) const;
    void RenderFields(const ImportRecord& record, const TypeCaptions& type, RenderedRecord& out) const;
    std::string ValueOf(const ImportRecord& record, const TypeCaptions& type, std::string_view column, bool chinese,
                        bool oneLine) const;

    const CitationStyle& style_;
    const TemplateCaptions& captions_;
};

} // namespace FolIO
