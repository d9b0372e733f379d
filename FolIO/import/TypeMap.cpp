/*
 * Picks a literature type for an imported record from the type words its source gives. The RIS
 * lookup searches two constant tables in turn and may answer with nothing, while the Web of
 * Science and MEDLINE lookups are chains of tests whose order decides and which end in a default.
 * Both chains search ";"-joined lists through HasPublicationType, and names are compared whole by
 * SameText. The returned views point at string literals, so they never dangle.
 */
#include "FolIO/import/TypeMap.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace FolIO {

namespace {

// Works on bytes, so a Chinese name matches by its UTF-8 bytes. The casts are needed because
// std::tolower has undefined behaviour for a negative char.
bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

using Entry = std::pair<std::string_view, std::string_view>;

// The RIS types with a closer literature type; the other RIS types (reports,
// maps, data, grants, ...) are general records.
constexpr Entry kRisTypes[] = {
    {"JOUR", kJournalArticleType},
    {"JFULL", kJournalArticleType},
    {"EJOUR", kJournalArticleType},
    {"ABST", kJournalArticleType},
    {"INPR", kJournalArticleType},
    {"MGZN", kJournalArticleType},
    {"Journal Article", kJournalArticleType},
    {"Magazine Article", kJournalArticleType},
    {"期刊", kJournalArticleType},
    {"期刊文章", kJournalArticleType},
    {"BOOK", kBookType},
    {"EBOOK", kBookType},
    {"EDBOOK", kBookType},
    {"Book", kBookType},
    {"Edited Book", kBookType},
    {"图书", kBookType},
    {"专著", kBookType},
    {"CHAP", kBookChapterType},
    {"ECHAP", kBookChapterType},
    {"Book Section", kBookChapterType},
    {"图书章节", kBookChapterType},
    {"THES", kThesisType},
    {"Thesis", kThesisType},
    {"学位论文", kThesisType},
    {"CONF", kConferencePaperType},
    {"CPAPER", kConferencePaperType},
    {"Conference Paper", kConferencePaperType},
    {"Conference Proceedings", kConferencePaperType},
    {"会议论文", kConferencePaperType},
    {"PAT", kPatentType},
    {"Patent", kPatentType},
    {"专利", kPatentType},
    {"NEWS", kNewspaperArticleType},
    {"Newspaper Article", kNewspaperArticleType},
    {"报纸", kNewspaperArticleType},
    {"报纸文章", kNewspaperArticleType},
    {"ELEC", kWebPageType},
    {"WEB", kWebPageType},
    {"BLOG", kWebPageType},
    {"ICOMM", kWebPageType},
    {"Web Page", kWebPageType},
    {"Electronic Source", kWebPageType},
    {"网页", kWebPageType},
    {"GEN", kGeneralType},
    {"Generic", kGeneralType},
    {"通用", kGeneralType},
};

// RIS types that are known and have no closer literature type.
constexpr std::string_view kGeneralRisTypes[] = {
    "ADVS", "AGGR",  "ANCIENT", "ART",   "BILL",  "CASE",  "CHART", "CLSWK", "COMP",  "CTLG",
    "DATA", "DBASE", "DICT",    "ENCYC", "EQUA",  "FIGURE", "GOVDOC", "GRANT", "GRNT", "HEAR", "INTV", "LEGAL",
    "MANSCPT", "MAP", "MPCT",   "MULTI", "MUSIC", "PAMP",  "PCOMM", "POD", "PRESS", "RPRT", "SER",   "SLIDE", "SOUND",
    "STAND", "STAT", "UNBILL", "UNPB", "UNPD", "VIDEO", "Report", "Unpublished Work", "Manuscript",
};

} // namespace

// Compares whole items, so "Book Chapter" does not count as "Book". An empty list holds nothing,
// not even an empty type.
bool HasPublicationType(std::string_view publicationTypes, std::string_view type)
{
    while (!publicationTypes.empty()) {
        const std::size_t end = std::min(publicationTypes.find(';'), publicationTypes.size());
        std::string_view item = publicationTypes.substr(0, end);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        if (SameText(item, type))
            return true;
        // Steps over the item and its ";". In "Book; Patent" the first pass removes 4 + 1
        // characters; the second finds end = 7 in " Patent", and min holds the step at 7, since
        // remove_prefix past the end is undefined.
        publicationTypes.remove_prefix(std::min(end + 1, publicationTypes.size()));
    }
    return false;
}

// An empty answer stays distinct from the general type, so a caller can tell an unknown name from
// a known one. The name is not trimmed here: "JOUR " with its blank finds nothing.
std::string_view LiteratureTypeOfRis(std::string_view referenceType)
{
    for (const auto& [name, type] : kRisTypes)
        if (SameText(name, referenceType))
            return type;
    for (std::string_view name : kGeneralRisTypes)
        if (SameText(name, referenceType))
            return kGeneralType;
    return {};
}

// The document types go first and overrule the publication type: "J" with "Article; Proceedings
// Paper" is a conference paper.
std::string_view LiteratureTypeOfWebOfScience(std::string_view publicationType, std::string_view documentTypes)
{
    if (HasPublicationType(documentTypes, "Proceedings Paper"))
        return kConferencePaperType;
    if (HasPublicationType(documentTypes, "Book Chapter"))
        return kBookChapterType;
    if (SameText(publicationType, "J"))
        return kJournalArticleType;
    if (SameText(publicationType, "B"))
        return kBookType;
    if (SameText(publicationType, "P"))
        return kPatentType;
    // "S" has no test of its own, so a series record lands here unless its document types decided.
    return kGeneralType;
}

// The first test that holds wins, whatever the order in the list: "Journal Article;Technical
// Report" becomes general. "Journal Article" itself is never looked for; it falls through to the
// default, as an empty list does.
std::string_view LiteratureTypeOfMedline(std::string_view publicationTypes)
{
    if (HasPublicationType(publicationTypes, "Book Chapter"))
        return kBookChapterType;
    if (HasPublicationType(publicationTypes, "Book"))
        return kBookType;
    if (HasPublicationType(publicationTypes, "Congress") ||
        HasPublicationType(publicationTypes, "Clinical Conference") ||
        HasPublicationType(publicationTypes, "Consensus Development Conference") ||
        HasPublicationType(publicationTypes, "Consensus Development Conference, NIH"))
        return kConferencePaperType;
    if (HasPublicationType(publicationTypes, "Newspaper Article"))
        return kNewspaperArticleType;
    if (HasPublicationType(publicationTypes, "Patent"))
        return kPatentType;
    if (HasPublicationType(publicationTypes, "Technical Report") || HasPublicationType(publicationTypes, "Dataset"))
        return kGeneralType;
    return kJournalArticleType;
}

} // namespace FolIO
