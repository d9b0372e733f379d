/*
 * Puts the same joins through PartJoiner and JoinInto, each building its own copy of one text, and
 * requires equal return values and equal texts after each step. JoinInto is the yardstick during
 * the steps; the expected string then checks the final text of both.
 */
#include "FolIO/import/PartJoiner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FolIO::Join;
using FolIO::JoinInto;
using FolIO::PartJoiner;

struct Step {
    Join join;
    const char* value; // null: the text is emptied
};

// The joiner gives what JoinInto gives, step by step, however the joins
// of one text mix.
TEST(PartJoinerTest, JoinsAsJoinIntoDoes)
{
    // In the case grown by words, List a and Words b make the single item "a b". The next List a
    // is therefore new and gives "a b;a", while List "a b" is already there and adds nothing.
    const struct {
        const char* label;
        std::vector<Step> steps;
        const char* expected;
    } cases[] = {
        {"list items once", {{Join::List, "a"}, {Join::List, "b"}, {Join::List, "a"}, {Join::List, "c"}, {Join::List, "b"}},
         "a;b;c"},
        {"paragraphs once", {{Join::Lines, "p1"}, {Join::Lines, "p2"}, {Join::Lines, "p1"}}, "p1\r\np2"},
        {"a paragraph of two lines holds both",
         {{Join::Lines, "x\r\ny"}, {Join::Lines, "x"}, {Join::Lines, "y"}, {Join::Lines, "x\r\ny"}}, "x\r\ny\r\nx\r\ny"},
        {"the last item grown by words", {{Join::List, "a"}, {Join::Words, "b"}, {Join::List, "a"}, {Join::List, "a b"}},
         "a b;a"},
        {"words and Chinese", {{Join::Words, "Heart"}, {Join::Words, "valves"}, {Join::Words, "心脏"}, {Join::Words, "瓣膜"}},
         "Heart valves心脏瓣膜"},
        {"emptied text takes an item again", {{Join::List, "a"}, {Join::List, "b"}, {Join::List, nullptr}, {Join::List, "a"}},
         "a"},
        {"empty values change nothing", {{Join::List, ""}, {Join::List, "a"}, {Join::Lines, ""}}, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string plain;
        std::string joined;
        // One joiner takes List and Words, the other Lines, yet both add to the same text.
        PartJoiner list;
        PartJoiner lines;
        for (const Step& step : c.steps) {
            if (!step.value) {
                // The joiners are not told of the clearing. They must notice it from the text, or
                // the next "a" would be dropped as a repeat.
                plain.clear();
                joined.clear();
                continue;
            }
            PartJoiner& joiner = step.join == Join::Lines ? lines : list;
            EXPECT_EQ(joiner.Add(joined, step.value, step.join), JoinInto(plain, step.value, step.join)) << step.value;
            EXPECT_EQ(joined, plain);
        }
        EXPECT_EQ(joined, c.expected);
    }
}

} // namespace
