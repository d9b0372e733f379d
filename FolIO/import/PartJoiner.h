#pragma once
// Joining the values of repeated tags into one text: lists whose items
// appear once, paragraphs that appear once, and wrapped words.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace FolIO {

enum class Join : std::uint8_t {
    First, // one value; a different later one goes to the remark
    List,  // items joined by ";", each item once; ";" inside a value splits it
    Words, // appended after one blank (none next to Chinese text)
    Lines, // paragraphs joined by "\r\n", each paragraph once
};

// Appends `value` to `text` as the join says; false when a List or Lines
// join found it there already. It reads the whole text: for a text that
// takes many values, use a PartJoiner.
bool JoinInto(std::string& text, std::string_view value, Join join);

// JoinInto for one text that takes many values (a record with 100,000
// authors): the parts already in the text are kept in a hash set, so each
// value costs a look-up instead of a pass over the text.
class PartJoiner {
public:
    // As JoinInto. `text` is the text this joiner joined into before; since
    // then it may have grown (by other joins) or been emptied, not changed
    // otherwise.
    bool Add(std::string& text, std::string_view value, Join join);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    // Texts up to this many bytes are searched instead of kept in parts_.
    static constexpr std::size_t kReadThrough = 1024;

    // The parts of the text before `scanned_`, each ended by a separator.
    std::unordered_set<std::string, Hash, std::equal_to<>> parts_;
    std::size_t scanned_ = 0;
};

} // namespace FolIO
