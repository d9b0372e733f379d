#include "FolIO/import/RisTags.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/import/TypeMap.h"
#include "Platform/Guid.h"

#include <iterator>

namespace FolIO {

namespace {

using enum Target;

// The RIS tags, with those that Web of Science and Chinese periodical sites
// write into their RIS exports, in the order the export writes them; the
// first rule of a column is the tag it goes out as, the later ones are
// other programs' spellings. Tags of no rule (reference ids, captions,
// research notes of other programs, ...) are kept in the remark.
//
// RIS has no tag for some columns of the literature types; these go out as
// tags of our own, which no other program writes: TE, EM, AI, J3, TJ, TV,
// NP, TP, CI, TU, PT, MT, FQ, TK, MH, TM, AT, RF, NR, TC and RM. They are
// stored in exported files and cannot change.
constexpr TagRule kCommonRules[] = {
    {"TY", Type},
    {"TI", Field, "Title"},
    {"T1", Field, "Title"},
    {"CT", Field, "Title"},
    {"TT", Field, "TITrans"},
    {"AU", Field, "Author", Join::List, Join::List},
    {"A1", Field, "Author", Join::List, Join::List},
    {"TA", Field, "AuthorTrans", Join::List, Join::List},
    {"A2", Field, "Editor", Join::List, Join::List},
    {"A3", Field, "Editor", Join::List, Join::List},
    {"ED", Field, "Editor", Join::List, Join::List},
    {"TE", Field, "EditorTrans", Join::List, Join::List},
    {"A4", Field, "Translator", Join::List, Join::List},
    {"AD", Field, "AuthorAddress", Join::List},
    {"EM", Field, "EMail", Join::List},
    {"AI", Field, "AuthorIntro", Join::Lines},
    {"T2", Field, "Magazine"},
    {"JF", Field, "Magazine"},
    {"JO", Field, "Magazine"},
    {"BT", Field, "Magazine"},
    {"J2", Field, "MagazineAB"},
    {"JA", Field, "MagazineAB"},
    {"JI", Field, "MagazineAB"},
    {"J9", Field, "MagazineAB"},
    {"J1", Field, "MagazineAB"},
    {"J3", Field, "MagazineAlias"},
    {"TJ", Field, "MagazineTrans"},
    {"PY", Year, "PubYear"},
    {"Y1", Year, "PubYear"},
    {"DA", Field, "PubDate"},
    {"Y2", Field, "AccessTime"},
    {"VL", Field, "Vol"},
    {"VO", Field, "Vol"},
    {"TV", Field, "TotalVol"},
    {"IS", Field, "Issue"},
    {"CP", Field, "Issue"},
    {"SP", StartPage, "PageNum"},
    {"EP", EndPage, "PageNum"},
    {"C7", ArticleNumber, "PageNum"},
    {"NP", Field, "TotalPage"},
    {"ET", Field, "Version"},
    {"CY", Field, "PubPlace"},
    {"PP", Field, "PubPlace"},
    {"PI", Field, "PubPlace"},
    {"TP", Field, "PubPlaceTrans"},
    {"CI", Field, "City"},
    {"PB", Field, "Publisher"},
    {"PU", Field, "Publisher"},
    {"TU", Field, "PublisherTrans"},
    {"SN", Field, "ISSN", Join::List},
    {"LA", Field, "Language", Join::List},
    {"M3", Field, "WorksType"},
    {"PT", Field, "PubType", Join::List},
    {"MT", Field, "CarrierType"},
    {"FQ", Field, "PubPeriod"},
    {"KW", Field, "Keyword", Join::List, Join::List},
    {"TK", Field, "KWTrans", Join::List, Join::List},
    {"MH", Field, "Theme", Join::List, Join::List},
    {"TM", Field, "ThemeTrans", Join::List, Join::List},
    {"AB", Field, "Abstract", Join::Lines},
    {"N2", Field, "Abstract", Join::Lines},
    {"AT", Field, "ABTrans", Join::Lines},
    {"FU", Field, "Fund", Join::List},
    {"RF", Field, "Refs", Join::Lines, Join::Lines},
    {"NR", Field, "RefCount"},
    {"TC", Field, "BerefCount"},
    {"DO", Doi, "DOI"},
    {"AN", Field, "AccessNum"},
    {"CN", Field, "AccessNum"},
    {"DB", Field, "DBName"},
    {"DP", Field, "DBProvider"},
    {"LB", Field, "Label"},
    {"U1", Field, "Custom1"},
    {"U2", Field, "Custom2"},
    {"U3", Field, "Custom3"},
    {"U4", Field, "Custom4"},
    {"U5", Field, "Custom5"},
    {kRisRemarkTag, Field, "Remark", Join::Lines, Join::Lines},
    {"N1", Note, {}, Join::Lines, Join::Lines},
    {"UR", Attachment, {}, Join::List, Join::List, kAdjunctLink},
    {"L2", Attachment, {}, Join::List, Join::List, kAdjunctLink},
    {"L1", Attachment, {}, Join::List, Join::List, kAdjunctFullText},
    {"L3", Attachment, {}, Join::List, Join::List, kAdjunctRelatedFile},
    {"L4", Attachment, {}, Join::List, Join::List, kAdjunctPicture},
};

// A patent's own meanings. Programs write its number in SN, some in M1
// (then SN is empty); its country in CY.
constexpr TagRule kPatentRules[] = {
    {"SN", Field, "AccessNum"},
    {"CY", Field, "City"},
    {"M1", Alternate, "AccessNum"},
    {"AN", Remark},
    {"CN", Remark},
};

} // namespace

RisTags RisTags::Of(std::string_view literatureType)
{
    if (SameGuidText(literatureType, kPatentType))
        return RisTags(kCommonRules, kPatentRules);
    return RisTags(kCommonRules, {});
}

const TagRule* RisTags::Find(std::string_view tag) const
{
    if (const TagRule* own = FindRule(own_.data(), own_.data() + own_.size(), tag))
        return own;
    return FindRule(common_.data(), common_.data() + common_.size(), tag);
}

} // namespace FolIO
