#include "FolIO/export/RisExportPlugin.h"

#include "FolIO/ILIRecord.h"
#include "FolIO/citation/CitationOutput.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/RecordSnapshot.h"
#include "FolIO/export/RisWriter.h"
#include "Platform/ComError.h"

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
    return ForEachRecord(
        records, [&](const ImportRecord& record) { file.Write(WriteRisRecord(record)); },
        [&](std::int32_t done, std::int32_t count) { file.Written(done, count); });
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
