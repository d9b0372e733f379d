#pragma once
// The filter of the periodical plug-in's exported records. The plug-in
// fetches one result page of the Chinese periodical database as text,
// decodes it and hands it over; every record it gets back is a journal
// article that its result list shows by "Title", "Author", "Magazine" and
// the year.
//
// The text holds one field per line, "【题名】value": the caption in
// lenticular brackets (blanks inside it do not count, "【题 名】" is
// "【题名】"), the value after it. Lines without a caption continue the
// field before them. A record ends at a blank line, at a line that holds
// only its serial number ("1.", "2、", "[3]"), or where a second title
// begins. Captions are the database's ("刊名", "文摘", "机构") or the
// literature type's own ("期刊", "摘要", "作者单位").

#include "FolIO/import/ImportReader.h"

namespace FolIO {

class PeriodicalTextReader final : public LineFormatReader {
protected:
    std::unique_ptr<Run> Start(ImportResult& result) const override;
};

} // namespace FolIO

namespace FolIO {

// The filter of the detail table of one record page of the periodical
// database. The table's text comes as the page's cells run together, so
// every "【caption】" begins a field, at the start of a line or not, and a
// line break inside a value is a blank; the fields are then read as the
// export text's, one record.
class PeriodicalRecordPageReader final : public ImportReader {
public:
    void ReadTextInto(std::string_view text, ImportResult& result) const override;
};

} // namespace FolIO
