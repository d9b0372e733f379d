#include "FolIO/export/RalExportPlugin.h"

#include "FolIO/AttachmentStore.h"
#include "FolIO/FolderTree.h"
#include "FolIO/ILIRecord.h"
#include "FolIO/export/ExportPluginIds.h"
#include "FolIO/export/RecordSnapshot.h"
#include "FolIO/import/RalFormat.h"
#include "Platform/ComError.h"
#include "Platform/MemoryStream.h"
#include "SRC/TraceLog.h"

#include <algorithm>

namespace FolIO {

namespace {

std::string StreamText(const CMemoryStream& stream)
{
    const auto& bytes = stream.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

void Finish(RalWriter& writer)
{
    if (!writer.Finish())
        throw CComError(STG_E_WRITEFAULT, "无法写完RAL文件");
}

} // namespace

RalExportPlugin::RalExportPlugin() : ExportPlugin(kRalExportId, "RAL格式", "RAL交换文件（*.ral），含笔记和附件") {}

std::string RalExportPlugin::RecordText(ILIRecord* record)
{
    const CComPtr<CMemoryStream> stream = CMemoryStream::Create();
    RalWriter writer(stream.Get(), {});
    writer.Write(SnapshotRecord(record, {true, false}));
    Finish(writer);
    return StreamText(*stream);
}

std::int32_t RalExportPlugin::WriteFile(ExportFile& file, ILIRecordCollection* records)
{
    return Write(file.Stream(), records, &file);
}

std::string RalExportPlugin::Page(ILIRecordCollection* records)
{
    const CComPtr<CMemoryStream> stream = CMemoryStream::Create();
    Write(stream.Get(), records);
    return StreamText(*stream);
}

std::int32_t RalExportPlugin::Write(IStream* stream, ILIRecordCollection* records, ExportFile* file)
{
    RalWriter writer(stream, Description(), [file] {
        if (file)
            file->CheckCancel();
    });
    const SnapshotOptions options{true, WithFiles()};
    // The files of full texts and other attachments that lie outside the
    // attachment folder: the export takes only the library's own copies.
    std::size_t outside = 0;
    // The file hears how far the writing is with the writer's text in it.
    const auto pushWriter = [&] {
        if (!writer.Flush())
            throw CComError(STG_E_WRITEFAULT, "无法写入RAL文件");
    };
    std::int32_t count = 0, written = 0;
    ThrowIfFailed(records->GetCount(&count), ILIRecordCollection::kIID);
    for (std::int32_t i = 0; i < count; ++i) {
        CComPtr<ILIRecord> record;
        ThrowIfFailed(records->GetItem(i, &record), ILIRecordCollection::kIID);
        if (record) {
            std::vector<std::string> unreadable;
            const ImportRecord snapshot = SnapshotRecord(record.Get(), options, &unreadable);
            if (options.files)
                outside += static_cast<std::size_t>(
                    std::count_if(snapshot.attachments.begin(), snapshot.attachments.end(), [](const auto& a) {
                        return a.Kind() != kAdjunctLink && !(a.tag & kAdjunctSaveToDB) && NamesLocalFile(a.link);
                    }));
            writer.Write(snapshot);
            for (const std::string& path : unreadable) {
                TRACE_LOG(TraceLevel::Warning, "附件文件“%s”无法读取，没有导出它的内容", path.c_str());
                AddNote("附件文件“" + path + "”无法读取，没有导出它的内容");
            }
            ++written;
        }
        if (file)
            file->Written(i + 1, count, pushWriter);
    }
    for (const auto& [name, cleaned] : writer.RenamedFolders())
        AddNote("目录名“" + VisibleFolderName(name) + "”不能写入文件，导出为“" + cleaned + "”");
    if (outside > 0)
        AddNote(std::to_string(outside) +
                "个全文或附件的文件存放在附件文件夹之外，只导出了它们的位置，没有导出文件本身（只有附件文件夹中的文件随题录导出）");
    if (const std::size_t deep = writer.DeepFolders(); deep > 0)
        AddNote(std::to_string(deep) + "个目录在第" + std::to_string(kFolderDepthLimit) +
                "层以下，文件中没有它们，其中的题录记在它们第" + std::to_string(kFolderDepthLimit) + "层的上级目录中");
    Finish(writer);
    return written;
}

} // namespace FolIO
