// The OPML loader over any file: its outlines, titles and date, or a
// reason; then the outlines as the import lists them.

#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Folivex/feedviews/OutlineRows.h"
#include "Platform/ComError.h"
#include "rss/OPML.h"

namespace {

std::string FilePath()
{
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz_opml_" + std::to_string(getpid()) + ".opml")).string();
    return path;
}

// Visits the outlines depth first. Every index below the reported count must yield an outline,
// while the results of the getters are ignored.
void Walk(IOutlineCollection* outlines, int depth)
{
    std::int32_t count = 0;
    outlines->get_Count(&count);
    // Nesting is cut off at depth 64, so a deeply nested file cannot exhaust the stack through
    // this recursion.
    for (std::int32_t i = 0; i < count && depth < 64; ++i) {
        CComPtr<IOutline> outline;
        if (FAILED(outlines->get_Item(i, &outline)))
            std::abort();
        std::string text;
        ULONG number = 0;
        outline->get_Title(&text);
        outline->get_XmlUrl(&text);
        outline->get_IntervalTime(&number);
        CComPtr<IOutlineCollection> children;
        if (SUCCEEDED(outline->get_Outlines(&children)))
            Walk(children, depth + 1);
    }
}

} // namespace

// libFuzzer calls this once before the first input. A fixed locale and time zone keep a finding
// reproducible on another machine.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    setenv("TZ", "UTC", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Mode "wb" truncates, so a shorter input keeps no tail of the previous one.
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CComPtr<IOPML> opml = MakeComObject<COPML>();
    if (FAILED(opml->Load(Variant(FilePath())))) {
        // A failed load must also leave error information behind; a bare failure code counts as a
        // bug.
        if (!TakeErrorInfo())
            std::abort();
        return 0;
    }
    Variant created;
    opml->get_Created(&created);
    CComPtr<IOutlineCollection> outlines;
    if (SUCCEEDED(opml->get_Outlines(&outlines)))
        Walk(outlines, 0);
    // The import's reading: every row named, each group before its rows,
    // a channel of another scheme always refused.
    try {
        const std::vector<OutlineRow> rows = ReadOutlineRows(opml);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const OutlineRow& row = rows[i];
            // A negative parent passes as a row without a group. Row 3 may have parent 2 but not
            // 3, and testing this first keeps the index below in range.
            if (row.info.Title.empty() || row.parent >= static_cast<int>(i) ||
                (row.parent >= 0 && !rows[static_cast<std::size_t>(row.parent)].info.IsGroup))
                std::abort();
            std::string scheme = row.info.XmlUrl.substr(0, 4);
            for (char& c : scheme)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!row.info.IsGroup && row.refusal.empty() && scheme != "http")
                std::abort();
        }
    } catch (const CComError&) {
        // A CComError is an accepted outcome. Its error information is taken here so that it does
        // not linger into the next input's check of a failed load.
        TakeErrorInfo();
    }
    return 0;
}
