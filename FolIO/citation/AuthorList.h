#pragma once
// Author lists of references: the names of a record's author field split
// apart, each written in a citation style's name form, cut after the style's
// number of names with "et al." or, for a Chinese reference, "等".
//
// Records keep their names joined by ";" (the form the imports write); a
// Latin name comes as "Smith, John A." (RIS), "Smith JA" (MEDLINE) or "John
// Smith". Chinese names are written as they stand in every form. A body as
// author (a group of MEDLINE "CN") is kept with a comma after it, "GBD 2016
// Stroke Collaborators,": it is written whole, where the record has it.

#include <string>
#include <string_view>
#include <vector>

namespace FolIO {

enum class NameForm {
    AsIs,                 // as the record holds it
    SurnameInitials,      // "Smith JA"
    SurnameUpperInitials, // "SMITH J A"
};

struct AuthorRule {
    NameForm form = NameForm::AsIs;
    // More names than `max` (0: no limit) keep the first `keep` of them and
    // end with the "et al." text of the reference's language.
    int max = 0;
    int keep = 0;
    std::string separator = ", ";
    std::string separatorChinese = ", ";
    std::string etAl = ", et al.";
    std::string etAlChinese = ", 等";
    // Between a body and the name before or after it; empty: the
    // separator.
    std::string groupSeparator;
};

// The names of an author field: split at ";", "；" and line breaks, blanks
// trimmed, empty names left out.
std::vector<std::string> SplitAuthors(std::string_view field);

// True when the text holds a Chinese character.
bool HasChinese(std::string_view text);

// One name in a form.
std::string FormatAuthorName(std::string_view name, NameForm form);

// The list as the rule writes it; `chinese` picks the Chinese separator and
// "et al." text.
std::string FormatAuthorList(const std::vector<std::string>& names, const AuthorRule& rule, bool chinese);

} // namespace FolIO
