// An author field as a record holds it, written in every name form and cut
// the way the shipped formats cut it, bodies where the record has them.

#include "FolIO/citation/AuthorList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view field(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = FolIO::SplitAuthors(field);
    for (const FolIO::NameForm form :
         {FolIO::NameForm::AsIs, FolIO::NameForm::SurnameInitials, FolIO::NameForm::SurnameUpperInitials}) {
        for (const std::string& name : names) {
            const std::string text = FolIO::FormatAuthorName(name, form);
            // A name is never written longer than twice its own text: the
            // initials are spaced out, nothing is added.
            if (text.size() > 2 * name.size() + 8)
                std::abort();
        }
        FolIO::AuthorRule rule;
        rule.form = form;
        rule.max = 3;
        rule.keep = 3;
        rule.groupSeparator = "; ";
        (void)FolIO::FormatAuthorList(names, rule, false);
        (void)FolIO::FormatAuthorList(names, rule, true);
    }
    return 0;
}
