#include "FolIO/export/RisExportPlugin.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/citation/CitationOutput.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/RecordSnapshot.h"
#include "FolIO/export/RisWriter.h"
#include "Platform/ComError.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace FolIO {

namespace {

// RIS lists a record's links, so the attachments are read as well.
const SnapshotOptions kWithAttachments{true, false};

// `each` gets each record; `done` hears how many were handled of how many.
template<class Each, class Done>
std::int32_t ForEachRecord(ILIRecordCollection* records, Each&& each, Done&& done)
{
    std::int32_t count = 0, written = 0;
    ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<ILIRecord> record;
        ThrowIfFailed(records->GetItem(i, &record), ILIRecordCollection::kIID);
        if (record) {
            each(SnapshotRecord(record.Get(), kWithAttachments));
            ++written;
        }
        done(i + 1, count);
    }
    return written;
}

} // namespace

RisExportPlugin::RisExportPlugin() : ExportPlugin(kRisExportId, "RIS格式", "RIS文本文件（*.ris）") {}

std::string RisExportPlugin::RecordText(ILIRecord* record)
{
    return WriteRisRecord(SnapshotRecord(record, kWithAttachments));
}

std::int32_t RisExportPlugin::WriteFile(ExportFile& file, ILIRecordCollection* records)
{
    // How many records of each RIS type went without a column, by the type
    // and the column, in the order first met.
    std::vector<std::pair<std::pair<std::string_view, std::string_view>, std::int32_t>> leftOut;
    const std::int32_t written = ForEachRecord(
        records,
        [&](const ImportRecord& record) {
            std::vector<std::string_view> columns;
            file.Write(WriteRisRecord(record, &columns));
            for (const std::string_view column : columns) {
                const std::pair key{RisTypeOf(record.type), column};
                const auto it = std::ranges::find(leftOut, key, [](const auto& entry) { return entry.first; });
                if (it == leftOut.end())
                    leftOut.push_back({key, 1});
                else
                    ++it->second;
            }
        },
        [&](std::int32_t done, std::int32_t count) { file.Written(done, count); });
    for (const auto& [key, count] : leftOut)
        AddNote("RIS格式的“" + std::string(key.first) + "”记录不能携带字段“" + std::string(key.second) + "”，" +
                std::to_string(count) + "条题录的这个字段没有导出");
    return written;
}

std::string RisExportPlugin::Page(ILIRecordCollection* records)
{
    CitationStyle style;
    style.name = "RIS格式";
    style.kind = StyleKind::Ris;
    std::vector<RenderedRecord> rendered;
    ForEachRecord(records, [&](const ImportRecord& record) {
        rendered.push_back({record.sourceId, record.type, {}, {{{}, {}, WriteRisRecord(record)}}});
    }, [](std::int32_t, std::int32_t) {});
    return ReferencesHtml(style, rendered, false, true);
}

} // namespace FolIO
