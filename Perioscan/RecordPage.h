#pragma once
// A record page of the periodical site: the page of one article, which the
// record update reads for the article's record (ReadRecordPage).
//
// The page's "div" of class "contains" holds the title in its first "h1"
// and the author text in its first "strong": the authors, two no-break
// spaces and the authors' institution ("不详" at its end and the text "无"
// stand for nothing). The "div" of class "detailinfo" holds the table of
// class "datainfo" whose text the engine's record-page filter reads.

#include "FolIO/plugin/IIORecordset.h"
#include "FolIO/plugin/IPluginTask.h"
#include "Platform/ComPtr.h"

#include <optional>
#include <string>
#include <string_view>

namespace Perioscan {

struct RecordPageParts {
    std::string title;
    std::string authors;
    std::string address;
    std::string detail;
};

// The parts of a page read as UTF-8; nothing for a page that does not parse
// or has no title.
std::optional<RecordPageParts> ParseRecordPage(std::string_view page);

// The page's record: the detail text read by the record-page filter through
// the task's engine, when it gives exactly one record, with the page's
// title, authors, address and the journal-article type set. Null otherwise.
CComPtr<IIORecord> ReadRecordPage(IPluginTask* task, std::string_view page);

} // namespace Perioscan
