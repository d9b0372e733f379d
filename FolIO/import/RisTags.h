#pragma once
// The RIS tags, one table for the RIS filter and the RIS export: where the
// filter puts each tag's value, and so which tag each column goes out as
// (the first rule that fills it), so that whatever the export writes the
// filter reads back into the same column.
//
// A patent gives some tags other meanings: its SN (or M1 when SN is empty)
// is its number and CY its country, the columns its type shows ("专利号"
// AccessNum and "国别" City); an accession number beside them is another
// number, kept in the remark.

#include "FolIO/import/RecordBuilder.h"

#include <span>
#include <string_view>

namespace FolIO {

// The tag whose whole value is remark text: the export writes the remark's
// lines that are not the kept "TAG: value" of a tag of no column so.
inline constexpr std::string_view kRisRemarkTag = "RM";

class RisTags {
public:
    // The tags of a record of the literature type (a template GUID text).
    static RisTags Of(std::string_view literatureType);

    // The rule of a tag, null for a tag of no rule (kept in the remark).
    const TagRule* Find(std::string_view tag) const;

    // Each rule in the order the export writes them: the common ones, each
    // in the type's own meaning where it has one, then the type's own tags.
    template <typename Each>
    void ForEach(Each&& each) const
    {
        for (const TagRule& rule : common_) {
            const TagRule* own = FindRule(own_.data(), own_.data() + own_.size(), rule.tag);
            each(own ? *own : rule);
        }
        for (const TagRule& rule : own_)
            if (!FindRule(common_.data(), common_.data() + common_.size(), rule.tag))
                each(rule);
    }

private:
    RisTags(std::span<const TagRule> common, std::span<const TagRule> own) : common_(common), own_(own) {}

    std::span<const TagRule> common_;
    std::span<const TagRule> own_;
};

} // namespace FolIO
