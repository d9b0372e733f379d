#pragma once
// The literature types that imported records get: the built-in templates
// of "Template.xml" (their GUIDs are stored in every record's `Type`, so
// they cannot change), and the reference types of the tagged formats that
// lead to them. A reference type that names no closer literature type gives
// the general type, which shows every field.

#include <string_view>

namespace FolIO {

constexpr std::string_view kGeneralType = "{041D4F77-279E-4405-0001-4388361B9CFF}";
constexpr std::string_view kJournalArticleType = "{041D4F77-279E-4405-0002-4388361B9CFF}";
constexpr std::string_view kBookType = "{041D4F77-279E-4405-0003-4388361B9CFF}";
constexpr std::string_view kBookChapterType = "{041D4F77-279E-4405-0004-4388361B9CFF}";
constexpr std::string_view kThesisType = "{041D4F77-279E-4405-0005-4388361B9CFF}";
constexpr std::string_view kConferencePaperType = "{041D4F77-279E-4405-0006-4388361B9CFF}";
constexpr std::string_view kPatentType = "{041D4F77-279E-4405-0007-4388361B9CFF}";
constexpr std::string_view kNewspaperArticleType = "{041D4F77-279E-4405-0008-4388361B9CFF}";
constexpr std::string_view kWebPageType = "{041D4F77-279E-4406-0000-4388361B9CFF}";

// True when the publication types ("Journal Article;Technical Report", as
// a record's `PubType` joins them) hold the type; letter case and blanks
// around the items are ignored.
bool HasPublicationType(std::string_view publicationTypes, std::string_view type);

// A RIS reference type ("JOUR", "CHAP"; also the long names some programs
// write, "Journal Article", and the Chinese type names of Chinese exports,
// "期刊"), letter case ignored. Empty for a type the map does not know.
std::string_view LiteratureTypeOfRis(std::string_view referenceType);

// A Web of Science record from its publication type ("J" journal, "B" book,
// "S" series, "P" patent) and its document types ("Article",
// "Proceedings Paper", "Book Chapter", ...; joined by ";").
std::string_view LiteratureTypeOfWebOfScience(std::string_view publicationType, std::string_view documentTypes);

// A MEDLINE record from its publication types ("Journal Article", "Book",
// "Congress", ...; joined by ";"): MEDLINE records are journal articles
// unless a type says otherwise.
std::string_view LiteratureTypeOfMedline(std::string_view publicationTypes);

} // namespace FolIO
