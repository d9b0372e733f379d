// RAL texts: read, and what was read written with the RAL writer and read
// again must give the same records.

#include "FolIO/import/RalFormat.h"
#include "Platform/MemoryStream.h"
#include "fuzz/import/ImportFuzzCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

namespace {

using FolIO::ImportRecord;

// The folders a record goes into, in no order; no folder path and the
// empty path both mean the import's target itself.
std::vector<std::vector<std::string>> FoldersOf(const ImportRecord& record)
{
    auto folders = record.folderPaths.empty() ? std::vector<std::vector<std::string>>(1) : record.folderPaths;
    std::sort(folders.begin(), folders.end());
    return folders;
}

// How the folders of a record written and read again compare.
enum class Folders {
    Same,
    // The writer wrote some folder names under cleaned names (names XML
    // cannot carry), so the paths differ, but no two of them may become one.
    Renamed,
    // Not compared: the writer cut paths deeper than it keeps (two may
    // become one); a read took its paths from a library's root, which the
    // written list, naming the records' folders only, may show or not; or
    // two records share an id (of two "Records" elements), whose folders
    // the written list, one entry per id, joins.
    Any,
};

bool SameRecord(const ImportRecord& a, const ImportRecord& b, Folders folders)
{
    if (a.type != b.type || a.sourceId != b.sourceId || a.fields.size() != b.fields.size() ||
        a.note.content != b.note.content || a.note.fmtContent != b.note.fmtContent ||
        a.attachments.size() != b.attachments.size())
        return false;
    if (folders == Folders::Same && FoldersOf(a) != FoldersOf(b))
        return false;
    if (folders == Folders::Renamed && FoldersOf(a).size() != FoldersOf(b).size())
        return false;
    for (std::size_t i = 0; i < a.fields.size(); ++i)
        if (a.fields[i].column != b.fields[i].column || a.fields[i].value != b.fields[i].value)
            return false;
    for (std::size_t i = 0; i < a.attachments.size(); ++i) {
        const auto& x = a.attachments[i];
        const auto& y = b.attachments[i];
        if (x.tag != y.tag || x.title != y.title || x.link != y.link || x.describe != y.describe ||
            x.hasData != y.hasData || x.data != y.data)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FolIO::ImportResult first = FolIO::RalReader().ReadText(text);
    ImportFuzz::CheckResult(first, text, true);
    if (first.Failed())
        return 0;
    auto stream = CMemoryStream::Create();
    FolIO::RalWriter writer(stream.Get(), FolIO::MakeRalPathString(first.records));
    for (const ImportRecord& record : first.records)
        writer.Write(record);
    ImportFuzz::Check(writer.Finish(), "the RAL writer finishes");
    const std::string written(stream->Bytes().begin(), stream->Bytes().end());
    const FolIO::ImportResult second = FolIO::RalReader().ReadText(written);
    ImportFuzz::Check(!second.Failed(), "written RAL reads again");
    ImportFuzz::Check(second.records.size() == first.records.size(), "written RAL keeps every record");
    const auto fromRoot = [](const FolIO::ImportResult& result) {
        return !result.rootFolders.empty() ||
               std::any_of(result.records.begin(), result.records.end(), [](const auto& r) { return r.pathsFromRoot; });
    };
    std::set<std::uint32_t> ids;
    bool sharedId = false;
    for (const ImportRecord& record : first.records)
        sharedId = sharedId || (record.sourceId != 0 && !ids.insert(record.sourceId).second);
    const Folders folders = writer.DeepFolders() > 0 || fromRoot(first) || fromRoot(second) || sharedId ? Folders::Any
                            : !writer.RenamedFolders().empty()                               ? Folders::Renamed
                                                                                             : Folders::Same;
    for (std::size_t i = 0; i < first.records.size(); ++i)
        ImportFuzz::Check(SameRecord(first.records[i], second.records[i], folders),
                          "written RAL reads as the same record");
    std::set<std::vector<std::string>> paths;
    for (const ImportRecord& record : first.records)
        paths.insert(record.folderPaths.begin(), record.folderPaths.end());
    paths.erase(std::vector<std::string>());
    if (folders != Folders::Any)
        ImportFuzz::Check(second.folders.size() == paths.size(), "written RAL keeps every folder apart");
    return 0;
}
