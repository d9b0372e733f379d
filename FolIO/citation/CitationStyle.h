#pragma once
// A citation format's definition, read from its file in the "CitFormats"
// folder (the shipped one or the user's copy). One XML file per format:
//
//   <CITFORMAT ID="{GUID}" NAME="Vancouver" LISTED="true" NUMBER="%d. ">
//     <AUTHORS FORM="SURNAME_INITIALS" MAX="6" KEEP="6" SEPARATOR=", "
//              ETAL=", et al." ETAL_ZH=", 等"/>
//     <LAYOUT TYPE="{journal GUID};{...}" LANGUAGE="zh">
//       <GROUP SUFFIX=". "><FIELD NAME="Author"/></GROUP>
//       <GROUP SUFFIX="."><FIELD NAME="MagazineAB|Magazine"/>
//         <FIELD NAME="PubYear" DELIMITER=". "/> ...</GROUP>
//     </LAYOUT>
//     <LAYOUT> (any other type and language) </LAYOUT>
//   </CITFORMAT>
//
// A reference is its layout's groups in order. A FIELD gives the first of
// its columns that has a value, with PREFIX and SUFFIX around it and, when
// an earlier field of its group was written, DELIMITER before it. A GROUP
// whose fields are all empty is left out with its PREFIX and SUFFIX, so a
// missing field takes its punctuation with it. The layout of a record is
// the first that names its literature type and language, else its type,
// else its language, else the one that names neither.
//
// A FIELD may also say how its value is written (FORM) and what goes
// around it in particular cases:
//   FORM="DATE_ISO"     a full date as "2001-12-19" ("2001-12" for a month)
//   FORM="DATE_NLM"     a full date as "2001 Dec 19"
//   FORM="UPDATE_ISO"   a web page's date of update after the year, as
//                       DATE_ISO: "2020(2020-03-01)"; left out when it is
//                       no more than the year before it, and a year that
//                       opens its group is left out when the date shows
//                       it: "(2001-12-19)[2002-04-15]"
//   FORM="PAGES_FULL"   a page range written out: "349-369" for "349-69",
//                       "S49-S73" for "S49-73"
//   FORM="PAGES_SHORT"  a page range with the repeated digits left out:
//                       "1701-15", "401-6", "S49-73", "e124-30"
//   FORM="NO_PERIODS"   an abbreviation without its periods: "Med Hypotheses"
//   FORM="EDITION"      a numbered edition as "9th ed."
//   FORM="EDITION_ZH"   the same, but "9版" in a Chinese reference
//   LONE_DELIMITER      the delimiter when the field before it in the group
//                       was left out and an earlier one was written
//                       ("2020;(5)" where a volume would be "2020;12(5)")
//   EDITOR_SUFFIX, EDITORS_SUFFIX   written after the value when it comes
//                       from the editors (one name, several names): a book
//                       of editors without authors names them in the
//                       authors' place
//   ROLE_SUFFIX, ROLES_SUFFIX   written after a list of names (one name,
//                       several names) of any column: ", trans.",
//                       ", translators", ", inventor"
//   EDITOR_SUFFIX_ZH, EDITORS_SUFFIX_ZH, ROLE_SUFFIX_ZH, ROLES_SUFFIX_ZH
//                       the same in a Chinese reference (", 编", ", 译");
//                       without them a Chinese reference has the others
// A LAYOUT may name record kinds (PUBTYPE="Report;Technical Report"): it
// then fits only records whose publication types ("PubType", a
// ";"-separated list) hold one of them, and comes before the layouts that
// name none. A general record of a report or a standard gets its own form
// this way.
//
// AUTHORS may give GROUP_SEPARATOR, written between a body and the names
// before and after it ("Johnson CO, Nguyen M; GBD 2016 Stroke
// Collaborators"). Values that do not have the form's shape (a page range
// that is not two numbers, a date that is not year, month and day) stay as
// stored.
//
// KIND="FIELDS" lists every shown field of the record's literature type with
// its caption instead (the detailed output); KIND="RIS" gives the record's
// RIS text. Such formats have no LAYOUT.

#include "FolIO/citation/AuthorList.h"
#include "Platform/ComBase.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FolIO {

enum class StyleKind {
    Layout,
    Fields,
    Ris,
};

enum class ValueForm {
    AsStored,
    DateIso,
    DateNlm,
    UpdateIso,
    PagesFull,
    PagesShort,
    NoPeriods,
    Edition,
    EditionChinese,
};

// A text of a reference in its two languages, as the author list's "et
// al." is.
struct RoleWords {
    std::string one;
    std::string several;
    std::string oneChinese;
    std::string severalChinese;

    const std::string& Of(std::size_t names, bool chinese) const
    {
        return names > 1 ? (chinese ? severalChinese : several) : (chinese ? oneChinese : one);
    }
};

struct StyleField {
    // `Literature` column names, the first with a value counts.
    std::vector<std::string> columns;
    std::string prefix;
    std::string suffix;
    std::string delimiter;
    ValueForm form = ValueForm::AsStored;
    std::string loneDelimiter;
    RoleWords editor;
    RoleWords role;
};

struct StyleGroup {
    std::string prefix;
    std::string suffix;
    std::vector<StyleField> fields;
};

struct StyleLayout {
    // Literature type GUIDs; empty: every type.
    std::vector<GUID> types;
    // true: Chinese references, false: the others, nullopt: both.
    std::optional<bool> chinese;
    // Publication types of which the record must have one; empty: any.
    std::vector<std::string> pubTypes;
    std::vector<StyleGroup> groups;
};

struct CitationStyle {
    GUID id;
    std::string name;
    bool listed = false;
    StyleKind kind = StyleKind::Layout;
    // The number before each reference of a list, "%d" standing for it;
    // empty when the format does not number its references.
    std::string numbering;
    AuthorRule authors;
    std::vector<StyleLayout> layouts;
    std::filesystem::path file;

    // Null when no layout fits (a format without a catch-all layout).
    // `pubTypes` is the record's "PubType" list.
    const StyleLayout* LayoutFor(const GUID& type, bool chinese, std::string_view pubTypes = {}) const;
    // The numbering text for the n-th reference (from 1).
    std::string NumberText(int n) const;
};

// Reads a definition file. A file that cannot be read or does not define a
// format throws CComError naming the file and what is wrong with it.
CitationStyle LoadCitationStyle(const std::filesystem::path& file);

// Writes a definition file with the listed mark changed and the rest as
// it was in `file` to `target` (the same file, or the user's copy of a
// shipped one, whose folder is made); the old target stays whole when
// writing fails. False then.
bool SaveListedMark(const std::filesystem::path& file, const std::filesystem::path& target, bool listed);

} // namespace FolIO
