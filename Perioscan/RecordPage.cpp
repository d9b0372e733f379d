/*
 * Turns the HTML of one article page into a record in two stages. ParseRecordPage walks the tidy
 * tree and copies out the title, authors, address and detail text while the tidy document that
 * owns the nodes is still alive. ReadRecordPage passes the detail text to the import filter and
 * then puts the page's own values into the record that comes back. Only the title decides whether
 * parsing yields anything; a missing author or detail block leaves its part empty.
 */
#include "Perioscan/RecordPage.h"

#include "FolIO/import/ImportFilterIds.h"
#include "Perioscan/ImportText.h"
#include "SRC/TidyLookup.h"

#include <vector>


namespace Perioscan {

namespace {

constexpr std::string_view kNoBreakSpaces = "\xC2\xA0\xC2\xA0";
constexpr std::string_view kUnknown = "不详";
constexpr std::string_view kNone = "无";
constexpr const char* kJournalArticleTypeText = "{041D4F77-279E-4405-0002-4388361B9CFF}";

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Trims ASCII blanks and no-break spaces.
std::string TrimmedPageText(std::string_view text)
{
    // Blanks and no-break spaces may alternate, so each round removes one of either kind until
    // neither is left. A no-break space is two bytes in UTF-8 and has to go as a pair.
    for (;;) {
        if (!text.empty() && IsBlank(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        else if (text.starts_with("\xC2\xA0"))
            text.remove_prefix(2);
        else
            break;
    }
    for (;;) {
        if (!text.empty() && IsBlank(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        else if (text.ends_with("\xC2\xA0"))
            text.remove_suffix(2);
        else
            break;
    }
    return std::string(text);
}

bool HasClass(TidyNode node, std::string_view name)
{
    const TidyAttr attr = tidyAttrGetById(node, TidyAttr_CLASS);
    const ctmbstr value = attr ? tidyAttrValue(attr) : nullptr;
    // Compares the whole attribute, so an element with several classes does not match one of them.
    return value && name == value;
}

// The first element below `node` (depth first, `node` left out) of the tag,
// and of the class when one is given. An explicit stack: a page from outside
// may nest deeper than the call stack should.
TidyNode FindElement(TidyNode node, TidyTagId tag, std::string_view className = {})
{
    std::vector<TidyNode> pending;
    // Inserting at the front leaves the first child at the back, where the loop takes its next
    // node.
    for (TidyNode child = tidyGetChild(node); child; child = tidyGetNext(child))
        pending.insert(pending.begin(), child);
    while (!pending.empty()) {
        const TidyNode at = pending.back();
        pending.pop_back();
        if (tidyNodeGetId(at) == tag && (className.empty() || HasClass(at, className)))
            return at;
        std::vector<TidyNode> children;
        for (TidyNode child = tidyGetChild(at); child; child = tidyGetNext(child))
            children.push_back(child);
        // Pushed in reverse so that the first child is popped first: of children A and B, A and
        // its whole subtree are visited before B. The callers rely on this document order when
        // they take the first match.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

void SplitAuthors(std::string text, RecordPageParts& parts)
{
    text = TrimmedPageText(text);
    // Removed before the split is looked for. In a text of authors, two no-break spaces and this
    // word, the trim afterwards also drops the spaces, so the text is all authors and the address
    // stays empty.
    if (text.ends_with(kUnknown))
        text = TrimmedPageText(std::string_view(text).substr(0, text.size() - kUnknown.size()));
    if (text == kNone)
        text.clear();
    // Splits at the first pair of no-break spaces; without a pair the whole text is the authors.
    if (const std::size_t split = text.find(kNoBreakSpaces); split != std::string::npos) {
        parts.address = TrimmedPageText(std::string_view(text).substr(split + kNoBreakSpaces.size()));
        text = TrimmedPageText(std::string_view(text).substr(0, split));
    }
    parts.authors = std::move(text);
}

} // namespace

std::optional<RecordPageParts> ParseRecordPage(std::string_view page)
{
    const CTidyDocument page_doc(page);
    std::optional<RecordPageParts> found;
    const TidyDoc doc = page_doc.Doc();
    if (const TidyNode root = page_doc.Root()) {
        if (const TidyNode contains = FindElement(root, TidyTag_DIV, "contains")) {
            RecordPageParts parts;
            if (const TidyNode title = FindElement(contains, TidyTag_H1))
                parts.title = TrimmedPageText(TidyNodeGetInnerText(doc, title));
            if (!parts.title.empty()) {
                if (const TidyNode strong = FindElement(contains, TidyTag_STRONG))
                    SplitAuthors(TidyNodeGetInnerText(doc, strong), parts);
                // Searched from the root, since the detail block need not lie inside the
                // "contains" block.
                if (const TidyNode detail = FindElement(root, TidyTag_DIV, "detailinfo"))
                    if (const TidyNode table = FindElement(detail, TidyTag_TABLE, "datainfo"))
                        parts.detail = TrimmedPageText(TidyNodeGetInnerText(doc, table));
                found = std::move(parts);
            }
        }
    }
    return found;
}

CComPtr<IIORecord> ReadRecordPage(IPluginTask* task, std::string_view page)
{
    const std::optional<RecordPageParts> parts = ParseRecordPage(page);
    if (!parts)
        return {};
    CComPtr<IIORecordset> records;
    if (FAILED(ImportText(task, FolIO::kPeriodicalRecordPageFilterId, parts->detail, records)) || !records)
        return {};
    std::int32_t count = 0;
    records->get_Count(&count);
    // The page describes one article, so its title could not be matched to one of several records.
    if (count != 1)
        return {};
    CComPtr<IUnknown> item;
    records->get_Item(0, &item);
    // The query yields null when the item is missing or is not a record, which the next test
    // catches.
    const CComQIPtr<IIORecord> record(item.Get());
    if (!record)
        return {};
    // Put after the import so that the page's values come last; empty authors or an empty address
    // are put as well.
    record->PutField("Title", Variant(parts->title));
    record->PutField("Author", Variant(parts->authors));
    record->PutField("AuthorAddress", Variant(parts->address));
    record->PutField("Type", Variant(kJournalArticleTypeText));
    return CComPtr<IIORecord>(record.Get());
}

} // namespace Perioscan
