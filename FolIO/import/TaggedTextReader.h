#pragma once
// The filters of the tagged text formats other than RIS:
// - Web of Science: "PT J" ... "ER" records after an "FN"/"VR" header, two-
//   letter tags followed by one blank, continuation lines indented by three
//   blanks (one author, address or cited reference per line);
// - MEDLINE (PubMed's ".nbib" and MEDLINE ".txt"): tags of up to four
//   letters padded to a dash ("PMID- ", "TI  - "), continuation lines
//   indented by six blanks, records separated by blank lines.

#include "FolIO/import/ImportReader.h"

namespace FolIO {

class TaggedTextReader final : public LineFormatReader {
public:
    enum class Format { WebOfScience, Medline };

    explicit TaggedTextReader(Format format) : format_(format) {}

protected:
    std::unique_ptr<Run> Start(ImportResult& result) const override;

private:
    Format format_;
};

} // namespace FolIO
