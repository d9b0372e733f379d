#pragma once
// The texts of the browser search's imports, window-free: the record list
// handed to the CNKI plug-in, the form a Web of Science page posts, and the
// export form the program reads out of the site's first reply. Page and
// reply bytes come from outside and are read as data only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BrowserImportText {

// The text of a ticked choice: trailing "," removed ("123,456," -> "123,456").
std::string TrimTrailingCommas(std::string text);
// How many records a ticked choice names: its non-empty pieces between ","
// ("1,,2," names 2).
std::size_t ChosenCount(std::string_view choice);

// The question before an import a page's click asked for:
// "将本页选中的N条题录导入到“<folder>”？".
std::string ImportQuestion(std::size_t count, std::string_view folder);

// The CNKI record list: root `Records`, one `Record` per taken row in order.
// A row with a title link gets `id` (query key FileName), `dbcode` (DbCode),
// `dbname` (DbName) and `href` (the link up to its first "?", empty without
// one); keys ignore case. A row without a link (nullopt) gets a bare
// `Record`. The XML text of the root element.
std::string CnkiRecordsXml(const std::vector<std::optional<std::string>>& rowLinks);

// A posted form's name=value pairs: segments at "&" (empty ones dropped), each
// cut at "=" into name and value (empty segments skipped, only the first two
// kept); a later name replaces an earlier one; values stay as posted.
std::map<std::string, std::string> ParsePostedForm(std::string_view form);

// The export form in the site's first reply: the inputs of the first `td`
// whose class is "NEWpersContainer", in document order, as
// "id=<value as a form value>&...", without the trailing "&". Empty when the
// reply does not parse or has no such cell.
std::string PersContainerFormText(std::string_view html);

// The record ids of an import's result text ("12,13"): segments at ",", empty
// ones dropped, each read as a decimal number; a segment that is no number
// names no record and is left out.
std::vector<std::int32_t> ResultIds(std::string_view resultText);

}  // namespace BrowserImportText
