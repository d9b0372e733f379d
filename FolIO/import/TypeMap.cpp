#include "FolIO/import/TypeMap.h"

#include <cctype>
#include <utility>

namespace FolIO {

namespace {

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool HasItem(std::string_view list, std::string_view item)
{
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        if (SameText(list.substr(0, end), item))
            return true;
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return false;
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

std::string_view LiteratureTypeOfWebOfScience(std::string_view publicationType, std::string_view documentTypes)
{
    if (HasItem(documentTypes, "Proceedings Paper"))
        return kConferencePaperType;
    if (HasItem(documentTypes, "Book Chapter"))
        return kBookChapterType;
    if (SameText(publicationType, "J"))
        return kJournalArticleType;
    if (SameText(publicationType, "B"))
        return kBookType;
    if (SameText(publicationType, "P"))
        return kPatentType;
    return kGeneralType;
}

std::string_view LiteratureTypeOfMedline(std::string_view publicationTypes)
{
    if (HasItem(publicationTypes, "Book Chapter"))
        return kBookChapterType;
    if (HasItem(publicationTypes, "Book"))
        return kBookType;
    if (HasItem(publicationTypes, "Congress") || HasItem(publicationTypes, "Clinical Conference") ||
        HasItem(publicationTypes, "Consensus Development Conference") ||
        HasItem(publicationTypes, "Consensus Development Conference, NIH"))
        return kConferencePaperType;
    if (HasItem(publicationTypes, "Newspaper Article"))
        return kNewspaperArticleType;
    if (HasItem(publicationTypes, "Patent"))
        return kPatentType;
    if (HasItem(publicationTypes, "Technical Report") || HasItem(publicationTypes, "Dataset"))
        return kGeneralType;
    return kJournalArticleType;
}

} // namespace FolIO
